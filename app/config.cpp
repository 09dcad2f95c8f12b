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
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextStream>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/Ajustes.h"
#include "core/Configuracao.h"
#include "core/PastaPrograma.h"
#include "core/Senha.h"
#include "core/Sincronizacao.h"
#include "core/Texto.h"
#include "platform/Cp1252.h"
#include "platform/InstanceLock.h"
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
// How long a run waits for another on the same folder, in milliseconds.
constexpr int kWaitForAnotherRun = 10000;
// What the login boxes take.
constexpr int kMaxUser = 12;
constexpr int kMaxPassword = 8;

QTextStream& err() {
  static QTextStream s(stderr);
  return s;
}

void fail(const QString& message) { err() << "frumento-config: " << message << Qt::endl; }

// How a message names a character the file cannot hold.
QString characterName(QChar c) {
  switch (c.unicode()) {
    case u'\n':
      return QStringLiteral("a line break");
    case u'\r':
      return QStringLiteral("a carriage return");
    case u'\t':
      return QStringLiteral("a tab");
    case 0:
      return QStringLiteral("a null character");
    default:
      return (c.category() == QChar::Other_Control ? QStringLiteral("the control character U+%1")
                                                   : QStringLiteral("the invisible character U+%1"))
          .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0'));
  }
}

// A character the configuration file cannot keep inside a value: the line
// ends there for the program's reader (the null too for the Windows one).
bool endsTheLine(QChar c) { return c == u'\n' || c == u'\r' || c == QChar(0); }

// The limit a value breaks, as the message that names it and says what to
// change; empty when the program reads the value back as given.
QString broken(const Key& k, const QString& value) {
  const QString option = QStringLiteral("--") + QLatin1String(k.option);
  if (value.size() > kMaxValue)
    return QStringLiteral("%1: at most %2 characters (%3 given)").arg(option).arg(kMaxValue).arg(value.size());
  if (Cp1252::decode(Cp1252::encode(value)) != value)
    return QStringLiteral("%1: only characters of Windows-1252, the configuration file's code page").arg(option);
  // Each value is one line of the file, and the name, the street and the
  // telephone are each one line of the ticket.
  for (qsizetype i = 0; i < value.size(); ++i)
    if (value[i].category() == QChar::Other_Control)
      return QStringLiteral("%1: character %2 is %3, which a value cannot hold: leave it out")
          .arg(option)
          .arg(i + 1)
          .arg(characterName(value[i]));
  // Blanks at either end are dropped when a value is scrambled.
  if (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()))
    return QStringLiteral(
               "%1: the value begins or ends with a blank, which the configuration does not keep: "
               "give it without that blank")
        .arg(option);
  if (PastaPrograma::storedScrambled(QString::fromLatin1(k.number))) {
    // Each character's code is combined with its position; where that
    // gives the code of a line break, the file cannot hold the value.
    const QString stored = DecodificaValor(value);
    for (qsizetype i = 0; i < stored.size(); ++i)
      if (endsTheLine(stored[i]))
        return QStringLiteral(
                   "%1: character %2 (\"%3\") would be stored scrambled as %4, which the "
                   "configuration file cannot hold: change that character, or add or remove "
                   "one before it")
            .arg(option)
            .arg(i + 1)
            .arg(value[i])
            .arg(characterName(stored[i]));
  }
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

const QString kNew = QStringLiteral(".novo");
const QString kKept = QStringLiteral(".anterior");

// A new file beside \p target holding its bytes (none when it does not
// exist yet), with \p mode; empty when it could not be made.
QString copyBeside(const QString& target, QFileDevice::Permissions mode) {
  const QString copy = target + kNew;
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

// Whether the bytes of a file (or the names of a folder) reached the disk.
bool synced(const QString& path) {
  const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Written beside the files once every new file is whole: a run stopped
// midway after it is finished by the next run, one stopped before it is
// undone.
bool writeMarker(const QString& marker, const QStringList& names) {
  const QString part = marker + kNew;
  QFile f(part);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(names.join(u'\n').toUtf8() + '\n') < 0 ||
      !f.flush()) {
    f.close();
    QFile::remove(part);
    return false;
  }
  f.close();
  if (!synced(part) || std::rename(native(part).constData(), native(marker).constData()) != 0) {
    QFile::remove(part);
    return false;
  }
  return synced(QFileInfo(marker).absolutePath());
}

// Puts each copy in its file's place, all or none: a file already replaced
// is put back when a later one cannot be, and a run stopped midway is put
// right by the next (see putRight).
bool replaceAll(const QList<QPair<QString, QString>>& copies, const QString& marker) {
  QStringList kept;  // the earlier files, kept under another name meanwhile
  auto dropKept = [&] {
    for (const QString& k : kept)
      if (!k.isEmpty()) QFile::remove(k);
  };
  for (const auto& c : copies)
    if (!synced(c.first)) return false;
  QStringList names;
  for (const auto& [copy, target] : copies) {
    QString k;
    if (QFileInfo::exists(target)) {
      k = target + kKept;
      QFile::remove(k);
      if (::link(native(target).constData(), native(k).constData()) != 0) {
        dropKept();
        return false;
      }
    }
    kept.append(k);
    names.append(QFileInfo(target).fileName());
  }
  if (!writeMarker(marker, names)) {
    dropKept();
    return false;
  }
  for (qsizetype i = 0; i < copies.size(); ++i) {
    if (std::rename(native(copies[i].first).constData(), native(copies[i].second).constData()) == 0) continue;
    for (qsizetype j = 0; j < i; ++j) {
      if (kept[j].isEmpty())
        QFile::remove(copies[j].second);
      else
        std::rename(native(kept[j]).constData(), native(copies[j].second).constData());
    }
    QFile::remove(marker);
    dropKept();
    return false;
  }
  QFile::remove(marker);
  dropKept();
  return true;
}

QString listed(const QStringList& files) {
  QStringList names;
  for (const QString& f : files) names.append(QFileInfo(f).fileName());
  return names.join(QStringLiteral(", "));
}

// The temporaries through which a new copy is written (name.XXXXXX, a
// random suffix) that are in the folder now.
QStringList temporariesOf(const QStringList& copies) {
  QStringList found;
  for (const QString& copy : copies) {
    const QFileInfo info(copy);
    const QRegularExpression name(QLatin1Char('^') + QRegularExpression::escape(info.fileName()) +
                                  QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    for (const QString& f : QDir(info.absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::System))
      if (name.match(f).hasMatch()) found.append(info.absolutePath() + u'/' + f);
  }
  return found;
}

// What a run stopped midway (killed, a power cut) left beside `targets`:
// one stopped after its marker is finished, one stopped before it is
// undone, and the files left over are removed; says which. False, with
// the reason told, when the files could not be put right. Only while no
// other run can be at work on them.
bool putRight(const QStringList& targets, const QString& marker) {
  const QString folder = QFileInfo(marker).absolutePath();
  QStringList found, copies;
  for (const QString& t : targets) {
    for (const QString& f : {t + kNew, t + kKept})
      if (QFileInfo::exists(f)) found.append(f);
    copies.append(t + kNew);
  }
  if (QFileInfo::exists(marker + kNew)) found.append(marker + kNew);
  const QStringList temporaries = temporariesOf(copies);
  found.append(temporaries);
  const bool committed = QFileInfo::exists(marker);
  if (!committed && found.isEmpty()) return true;
  auto move = [](const QString& from, const QString& to) {
    return std::rename(native(from).constData(), native(to).constData()) == 0;
  };
  QStringList placed;  // new files put in place now
  bool ok = true;
  QString what;
  if (committed) {
    QFile m(marker);
    const QStringList names =
        m.open(QIODevice::ReadOnly) ? QString::fromUtf8(m.readAll()).split(u'\n', Qt::SkipEmptyParts) : QStringList();
    for (const QString& n : names) {
      const QString t = folder + u'/' + n;
      if (!QFileInfo::exists(t + kNew)) continue;
      ok = ok && move(t + kNew, t);
      placed.append(t);
    }
    what = placed.isEmpty() ? QStringLiteral("was stopped after it had replaced its files: it is finished")
                            : QStringLiteral(
                                  "was stopped while it replaced its files: it is finished now, the new %1 "
                                  "put in place")
                                  .arg(listed(placed));
  } else if (!temporaries.isEmpty() || std::any_of(targets.begin(), targets.end(),
                                                   [](const QString& t) { return QFileInfo::exists(t + kNew); })) {
    // Nothing replaced yet, or (by a run that kept no marker) some files
    // only: each gets back what it held before that run.
    for (const QString& t : targets)
      if (QFileInfo::exists(t + kKept)) ok = ok && move(t + kKept, t);
    what = QStringLiteral("was stopped before it had replaced its files: it is undone, %1 as before it")
               .arg(listed(targets));
  } else {
    what = QStringLiteral("had replaced its files but was stopped before it removed what it kept beside them");
  }
  QStringList removed;
  if (ok) {
    // A kept file that is the very file (not yet replaced) stays after the
    // rename: it goes with the rest.
    for (const QString& f : found + (committed ? QStringList{marker} : QStringList())) {
      if (!QFileInfo::exists(f)) continue;
      if (QFile::remove(f))
        removed.append(f);
      else
        ok = false;
    }
  }
  if (!ok) {
    fail(QStringLiteral("an earlier run was stopped midway and %1 could not be put right (is the folder "
                        "read-only?): nothing was written")
             .arg(listed(targets)));
    return false;
  }
  err() << "frumento-config: an earlier run " << what;
  if (!removed.isEmpty()) err() << "; removed what it left: " << listed(removed);
  err() << Qt::endl;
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
  // The system's decoding of the arguments drops a leading U+FEFF, which
  // would store a value other than the one given: it is kept, and refused.
  QStringList arguments;
  QStringDecoder decode(QStringDecoder::System,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  for (int i = 0; i < argc; ++i) arguments.append(decode(argv[i]));
  cli.process(arguments);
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
    const auto unseen = std::find_if(user.cbegin(), user.cend(), [](QChar c) {
      return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
    });
    if (user.isEmpty() || user.size() > kMaxUser)
      refused.append(QStringLiteral("--support-login: the user name must have 1 to %1 characters (%2 given)")
                         .arg(kMaxUser)
                         .arg(user.size()));
    else if (unseen != user.cend())
      // Nobody could type it in the login box.
      refused.append(QStringLiteral("--support-login: character %1 of the user name is %2: leave it out")
                         .arg(unseen - user.cbegin() + 1)
                         .arg(characterName(*unseen)));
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

  // Runs on one folder take turns, from the repair of a stopped run to the
  // last key printed: each uses the same names beside the files.
  const bool writes = !values.isEmpty() || cli.isSet(support);
  const QString configFolder = QFileInfo(file).absolutePath();
  const QString lockFile = configFolder + QStringLiteral("/frumento-config.lock");
  InstanceLock lock(lockFile);
  if (!lock.acquire() && lock.error() == EWOULDBLOCK) {
    err() << "frumento-config: another run is at work on " << configFolder << ": waiting for it" << Qt::endl;
    lock.acquireBy(QDeadlineTimer(kWaitForAnotherRun));
  }
  if (!lock.held()) {
    const QString outcome = writes ? QStringLiteral("nothing was written") : QStringLiteral("nothing was read");
    if (lock.error() == EWOULDBLOCK) {
      const pid_t holder = InstanceLock::holder(lockFile);
      fail(QStringLiteral("another run%1 is still at work on %2 after %3 seconds: %4; try again once it has ended")
               .arg(holder > 0 ? QStringLiteral(" (process %1)").arg(holder) : QString(), configFolder)
               .arg(kWaitForAnotherRun / 1000)
               .arg(outcome));
      return 1;
    }
    // Where this user cannot make the lock, the keys are read as they
    // stand, and what a stopped run left is not touched.
    if (writes || (lock.error() != EACCES && lock.error() != EROFS)) {
      fail(QStringLiteral("could not take %1 (%2): %3")
               .arg(lockFile, QString::fromLocal8Bit(std::strerror(lock.error())), outcome));
      return 1;
    }
  }
  const QString ajustes = Ajustes::arquivo();
  const QString marker = configFolder + QStringLiteral("/frumento-config.troca");
  if (lock.held() && !putRight({file, ajustes}, marker)) return 1;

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
          fail(QStringLiteral("--%1: the value did not read back from the configuration file as given: "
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
  if (!replaceAll(copies, marker)) {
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
