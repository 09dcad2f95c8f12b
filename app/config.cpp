// Writes a program folder's configuration keys as the main program reads
// them (scrambled where it unscrambles them), and prints them back plain.
#include <termios.h>
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <array>
#include <cstdio>

#include "core/Ajustes.h"
#include "core/Configuracao.h"
#include "core/PastaPrograma.h"
#include "core/Senha.h"
#include "platform/ProfileIni.h"

namespace {

struct Key {
  const char* option;
  const char* number;
  const char* help;
};

constexpr std::array<Key, 12> kKeys{{
    {"owner", "1", "the owner's name (splash and about windows)"},
    {"company", "2", "the company's name (ticket header)"},
    {"telephone", "3", "the company's telephone (ticket header)"},
    {"street", "4", "the company's street (ticket header)"},
    {"database", "5", "\"servidor\" (DB/ of this folder) or the folder of a shared database, ending in /"},
    {"printer", "6", "the ticket printer, or CUPOM for Cupom.txt in this folder"},
    {"header", "8", "1 prints the ticket's header block, 0 leaves it out"},
    {"background", "9", "the main window's background picture, in Imagens/"},
    {"caller-id", "13", "S switches caller identification on, N off"},
    {"company-id", "14", "the company's identifier in the hosted database"},
    {"online-copy", "15", "S copies to the hosted database at exit, N does not"},
    {"state", "16", "the state code of new clients"},
}};

// A line of the standard input, not shown as it is typed at a terminal.
QString readSecretLine() {
  termios saved{};
  const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    termios quiet = saved;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  const QString line = QTextStream(stdin).readLine();
  if (terminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return line;
}

// What the login boxes make of a text: a to z in capitals, the rest as
// typed.
QString asTheLoginBoxesTakeIt(QString text) {
  for (QChar& c : text)
    if (c >= u'a' && c <= u'z') c = QChar(char16_t(c.unicode() - 32));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);
  QCommandLineParser cli;
  cli.setApplicationDescription(
      QStringLiteral("Writes the given keys of a program folder's Configuracao/Configuracao.ini,\n"
                     "then prints every key the program reads, unscrambled."));
  cli.addHelpOption();
  const QCommandLineOption folder(QStringLiteral("folder"),
                                  QStringLiteral("the program folder (default: the folder of this command)"),
                                  QStringLiteral("folder"));
  cli.addOption(folder);
  for (const Key& k : kKeys)
    cli.addOption(
        {QString::fromLatin1(k.option), QStringLiteral("key %1: %2").arg(k.number, k.help), QStringLiteral("text")});
  const QCommandLineOption support(QStringLiteral("support-login"),
                                   QStringLiteral("replaces the support login in Configuracao/Ajustes.ini: this "
                                                  "user name, and the password read from the standard input"),
                                   QStringLiteral("user"));
  cli.addOption(support);
  cli.process(app);
  if (!cli.positionalArguments().isEmpty()) {
    err << "frumento-config: unexpected argument " << cli.positionalArguments().first() << "\n";
    return 2;
  }

  if (cli.isSet(folder)) setProgramFolder(cli.value(folder));
  const QString file = ArquivoConfiguracao();
  // A mistyped folder must not get a configuration of its own.
  if (!QFileInfo::exists(file)) {
    err << "frumento-config: " << file << " does not exist\n";
    return 1;
  }

  QString user, password;
  if (cli.isSet(support)) {
    user = asTheLoginBoxesTakeIt(cli.value(support));
    password = asTheLoginBoxesTakeIt(readSecretLine());
    // A login longer than its box could never be typed.
    if (user.isEmpty() || password.isEmpty() || user.size() > 12 || password.size() > 8) {
      err << "frumento-config: the support login needs a user name of 1 to 12 characters and a password of 1 to 8\n";
      return 1;
    }
  }

  QList<QPair<QString, QString>> values;
  for (const Key& k : kKeys) {
    const QString option = QString::fromLatin1(k.option);
    if (!cli.isSet(option)) continue;
    const QString value = cli.value(option);
    // The file name is glued to the folder as it stands.
    if (option == u"database" && value != u"servidor" && !value.endsWith(u'/')) {
      err << "frumento-config: the database folder must end in / (or be servidor)\n";
      return 1;
    }
    values.append({QString::fromLatin1(k.number), value});
  }
  // Written on a copy that takes the file's place only when every value
  // reads back: a value refused leaves the file as it was.
  if (!values.isEmpty()) {
    const QString copy = file + QStringLiteral(".novo");
    QFile::remove(copy);
    QString error;
    if (!QFile::copy(file, copy) || !PastaPrograma::escreveConfiguracao(copy, values, &error) ||
        std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(file).constData()) != 0) {
      QFile::remove(copy);
      err << "frumento-config: " << (error.isEmpty() ? QStringLiteral("could not write ") + file : error) << "\n";
      return 1;
    }
  }

  if (cli.isSet(support)) {
    const QString suporte = QStringLiteral("Suporte");
    if (!ProfileIni::write(Ajustes::arquivo(), suporte, QStringLiteral("Usuario"), Senha::hash(user)) ||
        !ProfileIni::write(Ajustes::arquivo(), suporte, QStringLiteral("Senha"), Senha::hash(password))) {
      err << "frumento-config: could not write " << Ajustes::arquivo() << "\n";
      return 1;
    }
  }

  const QList<QPair<QString, QString>> stored = PastaPrograma::leConfiguracao(file);
  for (const Key& k : kKeys)
    for (const auto& [number, value] : stored)
      if (number == QLatin1String(k.number)) out << k.number << ' ' << k.option << '=' << value << '\n';
  return 0;
}
