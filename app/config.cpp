// Writes a program folder's configuration keys as the main program reads
// them (scrambled where it unscrambles them), and prints them back plain.
// Every value is checked against what the program makes of it before
// anything is written, and a run's changes to both files land together.
#include <fcntl.h>
#include <sys/stat.h>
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
#include "core/Sincronizacao.h"
#include "core/Texto.h"
#include "platform/Cp1252.h"
#include "platform/ProfileIni.h"

namespace {

// How the program reads a key.
enum class Rule { Text, Database, Header, Switch, CompanyId, State };

struct Key {
  const char* option;
  const char* number;
  const char* help;
  Rule rule;
};

constexpr std::array<Key, 12> kKeys{{
    {"owner", "1", "the owner's name (splash and about windows)", Rule::Text},
    {"company", "2", "the company's name (ticket header)", Rule::Text},
    {"telephone", "3", "the company's telephone (ticket header)", Rule::Text},
    {"street", "4", "the company's street (ticket header)", Rule::Text},
    {"database", "5", "\"servidor\" (DB/ of this folder) or the folder of a shared database, ending in /",
     Rule::Database},
    {"printer", "6", "the ticket printer, or CUPOM for Cupom.txt in this folder", Rule::Text},
    {"header", "8", "1 prints the ticket's header block, 0 leaves it out", Rule::Header},
    {"background", "9", "the main window's background picture, in Imagens/", Rule::Text},
    {"caller-id", "13", "S switches caller identification on, N off", Rule::Switch},
    {"company-id", "14", "the company's number in the hosted database (1 to 9 digits)", Rule::CompanyId},
    {"online-copy", "15", "S copies to the hosted database at exit, N does not", Rule::Switch},
    {"state", "16", "the two-letter state code of new clients (SP, RJ...)", Rule::State},
}};

// The program reads at most this many characters of a value.
constexpr int kMaxValue = 254;
// What the login boxes take.
constexpr int kMaxUser = 12;
constexpr int kMaxPassword = 8;

QTextStream& err() {
  static QTextStream s(stderr);
  return s;
}

void fail(const QString& message) { err() << "frumento-config: " << message << Qt::endl; }

// The limit a value breaks, as the message that names it; empty when the
// program reads the value as meant.
QString broken(const Key& k, const QString& value) {
  const QString option = QStringLiteral("--") + QLatin1String(k.option);
  const qsizetype length = value.trimmed().size();
  if (length > kMaxValue)
    return QStringLiteral("%1: at most %2 characters (%3 given)").arg(option).arg(kMaxValue).arg(length);
  if (Cp1252::decode(Cp1252::encode(value)) != value)
    return QStringLiteral("%1: only characters of Windows-1252, the configuration file's code page").arg(option);
  switch (k.rule) {
    case Rule::Text:
      return {};
    case Rule::Database:
      // The file name is glued to the folder as it stands.
      return value == u"servidor" || value.endsWith(u'/')
                 ? QString()
                 : QStringLiteral("%1: the database folder must end in / (or be servidor)").arg(option);
    case Rule::Header:
      return value == u"1" || value == u"0" ? QString() : QStringLiteral("%1 must be 1 or 0").arg(option);
    case Rule::Switch:
      // The program takes "S" alone for on.
      return value == u"S" || value == u"N" ? QString() : QStringLiteral("%1 must be S or N, in capitals").arg(option);
    case Rule::CompanyId:
      return Sincronizacao::idEmpresa(value, nullptr) && value == value.trimmed()
                 ? QString()
                 : QStringLiteral("%1 must be a number of 1 to 9 digits").arg(option);
    case Rule::State:
      return listaUF().contains(value) ? QString()
                                       : QStringLiteral("%1 must be a two-letter state code in capitals (%2)")
                                             .arg(option, listaUF().join(QStringLiteral(", ")));
  }
  return {};
}

// A line of the standard input, not shown as it is typed at a terminal.
QString readSecretLine() {
  termios saved{};
  const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    err() << "Password of the support login: " << Qt::flush;
    termios quiet = saved;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  const QString line = QTextStream(stdin).readLine();
  if (terminal) {
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    err() << Qt::endl;
  }
  return line;
}

// What the login boxes make of a text: a to z in capitals, the rest as
// typed.
QString asTheLoginBoxesTakeIt(QString text) {
  for (QChar& c : text)
    if (c >= u'a' && c <= u'z') c = QChar(char16_t(c.unicode() - 32));
  return text;
}

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// Why a file cannot be replaced; empty when it can. A file its owner made
// read-only is left alone even where it could be (by root, or by a rename
// in a writable folder).
QString notWritable(const QString& file) {
  struct stat st {};
  if (::stat(native(file).constData(), &st) == 0 &&
      (!(st.st_mode & S_IWUSR) || ::access(native(file).constData(), W_OK) != 0))
    return QStringLiteral("%1 is read-only").arg(file);
  const QString folder = QFileInfo(file).absolutePath();
  if (::access(native(folder).constData(), W_OK) != 0) return QStringLiteral("%1 is read-only").arg(folder);
  return {};
}

// A new file beside \p target holding its bytes (none when it does not
// exist yet), with \p mode; empty when it could not be made.
QString copyBeside(const QString& target, QFileDevice::Permissions mode) {
  const QString copy = target + QStringLiteral(".novo");
  QFile::remove(copy);
  QFile in(target);
  QByteArray bytes;
  if (in.exists()) {
    if (!in.open(QIODevice::ReadOnly)) return {};
    bytes = in.readAll();
  }
  QFile out(copy);
  // Made with its mode, so that it is never open to others even briefly.
  if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, mode) || !out.setPermissions(mode) ||
      out.write(bytes) != bytes.size() || !out.flush()) {
    out.close();
    QFile::remove(copy);
    return {};
  }
  return copy;
}

// Puts each copy in its file's place, all or none: a file already replaced
// is put back when a later one cannot be.
bool replaceAll(const QList<QPair<QString, QString>>& copies) {
  QStringList kept;  // the earlier files, kept under another name meanwhile
  auto dropKept = [&] {
    for (const QString& k : kept)
      if (!k.isEmpty()) QFile::remove(k);
  };
  for (const auto& [copy, target] : copies) {
    QString k;
    if (QFileInfo::exists(target)) {
      k = target + QStringLiteral(".anterior");
      QFile::remove(k);
      if (::link(native(target).constData(), native(k).constData()) != 0) {
        dropKept();
        return false;
      }
    }
    kept.append(k);
  }
  for (qsizetype i = 0; i < copies.size(); ++i) {
    if (std::rename(native(copies[i].first).constData(), native(copies[i].second).constData()) == 0) continue;
    for (qsizetype j = 0; j < i; ++j) {
      if (kept[j].isEmpty())
        QFile::remove(copies[j].second);
      else
        std::rename(native(kept[j]).constData(), native(copies[j].second).constData());
    }
    dropKept();
    return false;
  }
  dropKept();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  QCommandLineParser cli;
  cli.setApplicationDescription(
      QStringLiteral("Writes the given keys of a program folder's Configuracao/Configuracao.ini,\n"
                     "then prints every key the program reads, unscrambled. A value the program\n"
                     "would not read as meant is refused, and then nothing is written."));
  cli.addHelpOption();
  const QCommandLineOption folder(QStringLiteral("folder"),
                                  QStringLiteral("the program folder (default: the folder of this command)"),
                                  QStringLiteral("folder"));
  cli.addOption(folder);
  for (const Key& k : kKeys)
    cli.addOption(
        {QString::fromLatin1(k.option), QStringLiteral("key %1: %2").arg(k.number, k.help), QStringLiteral("text")});
  const QCommandLineOption support(
      QStringLiteral("support-login"),
      QStringLiteral("replaces the support login in Configuracao/Ajustes.ini: this user name (1 to %1 characters), "
                     "and the password (1 to %2) read from the standard input, never from the command line")
          .arg(kMaxUser)
          .arg(kMaxPassword),
      QStringLiteral("user"));
  cli.addOption(support);
  cli.process(app);
  // Most likely a password, which is not repeated where others may read it.
  if (!cli.positionalArguments().isEmpty()) {
    fail(
        QStringLiteral("unexpected argument (not repeated here); the support login's password is read from the "
                       "standard input, never from the command line"));
    return 2;
  }

  if (cli.isSet(folder)) setProgramFolder(cli.value(folder));
  const QString file = ArquivoConfiguracao();
  // A mistyped folder must not get a configuration of its own.
  if (!QFileInfo::exists(file)) {
    fail(QStringLiteral("%1 does not exist").arg(file));
    return 1;
  }

  QList<QPair<QString, QString>> values;
  QStringList refused;
  for (const Key& k : kKeys) {
    const QString option = QString::fromLatin1(k.option);
    if (!cli.isSet(option)) continue;
    const QString value = cli.value(option);
    const QString why = broken(k, value);
    if (why.isEmpty())
      values.append({QString::fromLatin1(k.number), value});
    else
      refused.append(why);
  }

  QString user, password;
  if (cli.isSet(support)) {
    user = asTheLoginBoxesTakeIt(cli.value(support));
    if (user.isEmpty() || user.size() > kMaxUser)
      refused.append(QStringLiteral("--support-login: the user name must have 1 to %1 characters (%2 given)")
                         .arg(kMaxUser)
                         .arg(user.size()));
    else {
      password = asTheLoginBoxesTakeIt(readSecretLine());
      // A login longer than its box could never be typed.
      if (password.isEmpty() || password.size() > kMaxPassword)
        refused.append(QStringLiteral("--support-login: the password must have 1 to %1 characters (%2 given)")
                           .arg(kMaxPassword)
                           .arg(password.size()));
    }
  }
  if (!refused.isEmpty()) {
    for (const QString& why : refused) fail(why);
    fail(QStringLiteral("nothing was written"));
    return 1;
  }

  const QString ajustes = Ajustes::arquivo();
  QStringList targets;
  if (!values.isEmpty()) targets.append(file);
  if (cli.isSet(support)) targets.append(ajustes);
  for (const QString& target : targets) {
    const QString why = notWritable(target);
    if (!why.isEmpty()) {
      fail(why + QStringLiteral(": nothing was written"));
      return 1;
    }
  }

  // Both files are written whole beside their places first.
  QList<QPair<QString, QString>> copies;
  auto dropCopies = [&] {
    for (const auto& c : copies) QFile::remove(c.first);
  };
  if (!values.isEmpty()) {
    const QString copy = copyBeside(file, QFile::permissions(file));
    if (copy.isEmpty()) {
      fail(QStringLiteral("could not write beside %1: nothing was written").arg(file));
      return 1;
    }
    copies.append({copy, file});
    for (const auto& value : values) {
      QString error, key;
      if (PastaPrograma::escreveConfiguracao(copy, {value}, &error, &key)) continue;
      dropCopies();
      for (const Key& k : kKeys)
        if (key == QLatin1String(k.number)) {
          fail(QStringLiteral("--%1: the value cannot be stored so that the program reads it back as given "
                              "(scrambled, it would hold a line break, or a blank or quote at an end): "
                              "nothing was written")
                   .arg(QLatin1String(k.option)));
          return 1;
        }
      fail(QStringLiteral("could not write %1: nothing was written").arg(copy));
      return 1;
    }
  }
  if (cli.isSet(support)) {
    // It holds the support login's hashes: its owner's only.
    const QString copy = copyBeside(ajustes, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!copy.isEmpty()) copies.append({copy, ajustes});
    const QString suporte = QStringLiteral("Suporte");
    if (copy.isEmpty() || !ProfileIni::write(copy, suporte, QStringLiteral("Usuario"), Senha::hash(user)) ||
        !ProfileIni::write(copy, suporte, QStringLiteral("Senha"), Senha::hash(password))) {
      dropCopies();
      fail(QStringLiteral("could not write beside %1: nothing was written").arg(ajustes));
      return 1;
    }
  }
  if (!replaceAll(copies)) {
    dropCopies();
    fail(QStringLiteral("could not replace %1: nothing was written").arg(targets.join(QStringLiteral(" and "))));
    return 1;
  }

  const QList<QPair<QString, QString>> stored = PastaPrograma::leConfiguracao(file);
  for (const Key& k : kKeys)
    for (const auto& [number, value] : stored)
      if (number == QLatin1String(k.number)) out << k.number << ' ' << k.option << '=' << value << '\n';
  return 0;
}
