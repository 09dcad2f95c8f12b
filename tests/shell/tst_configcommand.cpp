#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <array>
#include <csignal>

#include "core/Autoridade.h"
#include "core/Globals.h"
#include "orders/OrderFinalisation.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"
#include "platform/ProfileIni.h"
#include "shell/Inicio.h"
#include "tests/common/TestSupport.h"
#include "tests/common/Umask.h"

// The command laid out beside the programs that writes a program folder's
// configuration, run as a shop runs it; the program then reads the folder.
namespace {

struct Run {
  int exitCode = -1;
  QString out;
  QString err;
};

// Starts the command; its run is read with ended().
bool start(QProcess& p, const QStringList& args, const QByteArray& input = {},
           const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  p.setProcessEnvironment(env);
  p.start(testBinaryDir() + QStringLiteral("/Frumento/frumento-config"), args);
  if (!p.waitForStarted(60000)) return false;
  p.write(input);
  p.closeWriteChannel();
  return true;
}

Run ended(QProcess& p) {
  if (p.state() == QProcess::NotRunning && p.error() == QProcess::FailedToStart) return {-1, {}, p.errorString()};
  if (!processEnds(p)) return {-1, {}, QStringLiteral("did not end")};
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

Run command(const QStringList& args, const QByteArray& input = {},
            const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  QProcess p;
  start(p, args, input, env);
  return ended(p);
}

// The command's environment that stops it at a call (see stop_at_call.c).
QProcessEnvironment stoppingAt(const QString& call, int nth = 1, const QString& how = QStringLiteral("kill")) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(STOP_AT_CALL));
  env.insert(QStringLiteral("FRUMENTO_STOP_AT"), call);
  env.insert(QStringLiteral("FRUMENTO_STOP_AT_CALL"), QString::number(nth));
  env.insert(QStringLiteral("FRUMENTO_STOP_HOW"), how);
  // Under AddressSanitizer the command's own runtime would refuse to
  // come second.
  env.insert(QStringLiteral("ASAN_OPTIONS"),
             env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
  return env;
}

// Whether a process is stopped (by a signal), as /proc tells.
bool isStopped(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray stat = f.readAll();
  const qsizetype close = stat.lastIndexOf(')');
  return close > 0 && stat.mid(close + 2, 1) == "T";
}

// The scrambled form as the configuration file stores it: each character's
// Windows-1252 code combined by exclusive-or with its position from 1.
QString scrambled(const QString& plain) {
  const QByteArray codes = Cp1252::encode(plain);
  QString out;
  for (qsizetype i = 0; i < codes.size(); ++i) out += Cp1252::decodeByte(quint8(codes[i]) ^ quint8(i + 1));
  return out;
}

QString fileText(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// A program folder whose Ajustes.ini holds the support login JOANA, ANTIGA.
struct FolderWithLogin {
  TestProgram program;
  QString folder = program.folder() + QStringLiteral("/Configuracao");
  QStringList base{QStringLiteral("--folder"), program.folder()};
  Run login = command(base + QStringList{"--support-login", "joana"}, "antiga\n");
};

// The files of a folder between runs.
const QStringList kFilesAtRest{QStringLiteral("Ajustes.ini"), QStringLiteral("Configuracao.ini"),
                               QStringLiteral("frumento-config.lock")};

}  // namespace

class TstConfigCommand : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    MessageBox::clear();
    setLoginOpener([] {});
  }

  // A shop's own details and caller ID switched on: the program reads them
  // back, the command prints them plain, and the next ticket carries them.
  void writtenKeysAreReadByTheProgram() {
    TestProgram p;
    const QList<std::pair<QString, QString>> keys{{"owner", "Élia Souza"},
                                                  {"company", "PIZZARIA DONA ÉLIA"},
                                                  {"telephone", "(21) 2555-0101"},
                                                  {"street", "AV. ATLÂNTICA, 1500"},
                                                  {"database", "servidor"},
                                                  {"header", "1"},
                                                  {"background", "Noite.svg"},
                                                  {"caller-id", "S"},
                                                  {"company-id", "42"},
                                                  {"online-copy", "S"},
                                                  {"state", "RJ"}};
    QStringList args{QStringLiteral("--folder"), p.folder()};
    for (const auto& [option, value] : keys) args << QStringLiteral("--") + option << value;
    const Run r = command(args);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));

    // Stored scrambled but for the header flag, which is plain.
    QCOMPARE(ProfileIni::read(p.configFile(), "Geral", "2"), scrambled(QStringLiteral("PIZZARIA DONA ÉLIA")));
    QCOMPARE(ProfileIni::read(p.configFile(), "Geral", "13"), scrambled(QStringLiteral("S")));
    QCOMPARE(ProfileIni::read(p.configFile(), "Geral", "8"), QStringLiteral("1"));

    // Printed back plain, every key the program reads; the printer as it was.
    QHash<QString, QString> printed;
    for (const QString& line : r.out.split(u'\n', Qt::SkipEmptyParts)) {
      const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^\\d+ ([a-z-]+)=(.*)$")).match(line);
      QVERIFY2(m.hasMatch(), qPrintable(line));
      printed.insert(m.captured(1), m.captured(2));
    }
    QCOMPARE(printed.size(), 12);
    QCOMPARE(printed.value(QStringLiteral("printer")), QStringLiteral("CUPOM"));
    for (const auto& [option, value] : keys) QCOMPARE(printed.value(option), value);

    QVERIFY(p.runMain());
    QCOMPARE(strNomeRegistro, QStringLiteral("Élia Souza"));
    QCOMPARE(strEmpresa, QStringLiteral("PIZZARIA DONA ÉLIA"));
    QCOMPARE(strTelefoneEmpresa, QStringLiteral("(21) 2555-0101"));
    QCOMPARE(strEnderecoEmpresa, QStringLiteral("AV. ATLÂNTICA, 1500"));
    QCOMPARE(strCaminhoBanco, p.folder() + QStringLiteral("/DB/"));
    QVERIFY(blnCabecalhoCupom);
    QCOMPARE(strImagemFundo, QStringLiteral("Noite.svg"));
    QCOMPARE(strBina, QStringLiteral("S"));
    QCOMPARE(strIdEmpresa, QStringLiteral("42"));
    QCOMPARE(strBackupOnline, QStringLiteral("S"));
    QCOMPARE(strUF, QStringLiteral("RJ"));

    PedidoDados pedido;
    pedido.numero = QStringLiteral("1");
    pedido.nome = QStringLiteral("JOANA");
    QVERIFY(ImprimeCupom(pedido));
    const QString cupom = fileText(p.folder() + QStringLiteral("/Cupom.txt"));
    // The header block's company, street and telephone lines, in Windows-1252.
    const QString header = QStringLiteral(
        "\x1b"
        "E\r\n\x1b"
        "EPIZZARIA DONA \u00c9LIA\x1b"
        "F\r\n"
        "RUA: AV. ATL\u00c2NTICA, 1500\r\nTel: (21) 2555-0101\r\n");
    QVERIFY2(cupom.contains(header), qPrintable(cupom));
    QVERIFY(!cupom.contains(QStringLiteral("FRUMENTO")));
  }

  // Every value as the program reads it, checked before anything is
  // written: a refused run leaves the file as it was, even beside a good
  // value, and its message names the limit broken.
  void refusesWhatTheProgramCouldNotRead_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("inTheFolder");  // the folder given is the test's
    QTest::addColumn<QString>("limit");     // what the message says
    QTest::newRow("no configuration there") << QStringList{"--company", "X"} << false << "does not exist";
    QTest::newRow("database folder without /") << QStringList{"--database", "/srv/pizzaria"} << true << "end in /";
    // "A" (65) at position 75 scrambles to a line feed: 65 xor 75 = 10.
    QTest::newRow("scrambles to a line feed")
        << QStringList{"--street", QString(74, u'x') + u'A'} << true
        << "--street: character 75 (\"A\") would be stored scrambled as a line break";
    // "X" (88) at position 82: 88 xor 82 = 10; at position 85, 13 ("Z" is
    // 90: 90 xor 82, 83 and 84 are 8, 9 and 14).
    QTest::newRow("99 X") << QStringList{"--company", QString(99, u'X')} << true
                          << "--company: character 82 (\"X\") would be stored scrambled as a line break";
    QTest::newRow("254 X") << QStringList{"--company", QString(254, u'X')} << true
                           << "--company: character 82 (\"X\") would be stored scrambled as a line break";
    QTest::newRow("scrambles to a carriage return")
        << QStringList{"--company", QString(81, u'X') + QStringLiteral("ZZZX")} << true
        << "--company: character 85 (\"X\") would be stored scrambled as a carriage return";
    // The ticket header has one line for each of these.
    QTest::newRow("line break") << QStringList{"--company", "PIZZA\nBELLA"} << true
                                << "--company: character 6 is a line break";
    QTest::newRow("tab") << QStringList{"--street", "RUA X\t12"} << true << "--street: character 6 is a tab";
    QTest::newRow("other control") << QStringList{"--owner", QStringLiteral("ANA\u0007")} << true
                                   << "--owner: character 4 is the control character U+0007";
    // The program drops them: one rule and one message, whatever the blank.
    QTest::newRow("blanks at both ends") << QStringList{"--street", " RUA X "} << true
                                         << "--street: the value begins or ends with a blank";
    QTest::newRow("blank at the start") << QStringList{"--telephone", " 2555-0101"} << true
                                        << "--telephone: the value begins or ends with a blank";
    QTest::newRow("no-break space at the end") << QStringList{"--company", QStringLiteral("PIZZARIA\u00a0")} << true
                                               << "--company: the value begins or ends with a blank";
    QTest::newRow("outside Windows-1252") << QStringList{"--owner", "Łucja"} << true << "Windows-1252";
    // Invisible, and no character of the code page: refused like U+200B.
    QTest::newRow("zero-width no-break space first") << QStringList{"--company", QStringLiteral("\uFEFFPIZZA")} << true
                                                     << "--company: only characters of Windows-1252";
    QTest::newRow("zero-width no-break space in the support login")
        << QStringList{"--support-login", QStringLiteral("\uFEFFMARIA")} << true
        << "--support-login: character 1 of the user name is the invisible character U+FEFF";
    QTest::newRow("255 characters") << QStringList{"--owner", QString(255, u'x')} << true << "at most 254 characters";
    QTest::newRow("not a key") << QStringList{"--colour", "azul"} << true << "colour";
    // The program switches caller ID on and copies at exit for "S" alone.
    QTest::newRow("caller ID s") << QStringList{"--caller-id", "s"} << true << "--caller-id must be S or N";
    QTest::newRow("online copy yes") << QStringList{"--online-copy", "yes"} << true << "--online-copy must be S or N";
    QTest::newRow("header 2") << QStringList{"--header", "2"} << true << "--header must be 1 or 0";
    QTest::newRow("state of three letters") << QStringList{"--state", "RJX"} << true << "two-letter state";
    QTest::newRow("no such state") << QStringList{"--state", "XX"} << true << "two-letter state";
    QTest::newRow("company id not a number") << QStringList{"--company-id", "loja 2"} << true << "1 to 9 digits";
    QTest::newRow("company id of ten digits") << QStringList{"--company-id", "1234567890"} << true << "1 to 9 digits";
    QTest::newRow("a good value beside a bad one")
        << QStringList{"--company", "NOVA PIZZARIA", "--header", "2"} << true << "--header must be 1 or 0";
  }
  void refusesWhatTheProgramCouldNotRead() {
    QFETCH(QStringList, args);
    QFETCH(bool, inTheFolder);
    QFETCH(QString, limit);
    TestProgram p;
    const QString before = fileText(p.configFile());
    const QString folder = inTheFolder ? p.folder() : p.folder() + QStringLiteral("/Configuracao");
    const Run r = command(QStringList{QStringLiteral("--folder"), folder} + args);
    QVERIFY(r.exitCode > 0);
    QVERIFY2(r.err.contains(limit), qPrintable(r.err));
    QCOMPARE(fileText(p.configFile()), before);
    QCOMPARE(QDir(p.folder() + QStringLiteral("/Configuracao")).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Configuracao.ini")});
    QVERIFY(!QFile::exists(p.folder() + QStringLiteral("/Configuracao/Configuracao/Configuracao.ini")));
  }

  // A run's changes to both files are written together or not at all: a
  // file its owner made read-only stops the run before either changes.
  void readOnlyFileLeavesBothAsTheyWere_data() {
    QTest::addColumn<QString>("readOnly");
    QTest::newRow("Ajustes.ini") << "Ajustes.ini";
    QTest::newRow("Configuracao.ini") << "Configuracao.ini";
  }
  void readOnlyFileLeavesBothAsTheyWere() {
    QFETCH(QString, readOnly);
    TestProgram p;
    const QString ajustes = p.folder() + QStringLiteral("/Configuracao/Ajustes.ini");
    const QStringList login{QStringLiteral("--folder"), p.folder(), QStringLiteral("--support-login"),
                            QStringLiteral("joana")};
    QVERIFY(command(login, "antiga\n").exitCode == 0);
    const QString config = fileText(p.configFile()), ajustesAntes = fileText(ajustes);
    const QString locked = p.folder() + QStringLiteral("/Configuracao/") + readOnly;
    QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));

    const Run r = command({QStringLiteral("--folder"), p.folder(), QStringLiteral("--company"),
                           QStringLiteral("NOVA PIZZARIA"), QStringLiteral("--support-login"), QStringLiteral("maria")},
                          "nova\n");
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(readOnly) && r.err.contains(QStringLiteral("read-only")), qPrintable(r.err));
    QCOMPARE(fileText(p.configFile()), config);
    QCOMPARE(fileText(ajustes), ajustesAntes);
    QCOMPARE(QDir(p.folder() + QStringLiteral("/Configuracao")).entryList(QDir::Files | QDir::Hidden), kFilesAtRest);
    QVERIFY(Autoridade::ehLoginSuporte(QStringLiteral("JOANA"), QStringLiteral("ANTIGA")));
  }

  // Ajustes.ini holds the support login's hashes: its owner's only, whatever
  // the umask and however it was left.
  void ajustesForItsOwnerOnly_data() { umaskRows(); }
  void ajustesForItsOwnerOnly() {
    QFETCH(int, mascara);
    QFETCH(int, anterior);
    TestProgram p;
    const QString ajustes = p.folder() + QStringLiteral("/Configuracao/Ajustes.ini");
    fileBefore(ajustes, anterior);
    const int configMode = modoDe(p.configFile());
    const UmaskScope umask{mode_t(mascara)};
    const Run r = command({QStringLiteral("--folder"), p.folder(), QStringLiteral("--support-login"),
                           QStringLiteral("maria"), QStringLiteral("--company"), QStringLiteral("NOVA PIZZARIA")},
                          "segredo\n");
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(modoDe(ajustes), 0600);
    QCOMPARE(modoDe(p.folder() + QStringLiteral("/Configuracao/frumento-config.lock")), 0600);
    QCOMPARE(modoDe(p.configFile()), configMode);
    QVERIFY(Autoridade::ehLoginSuporte(QStringLiteral("MARIA"), QStringLiteral("SEGREDO")));
    QCOMPARE(ProfileIni::read(p.configFile(), "Geral", "2"), scrambled(QStringLiteral("NOVA PIZZARIA")));
  }

  // The command line is seen by every user of the machine and kept in shell
  // histories: a password there is refused, and not repeated.
  void passwordOnTheCommandLineIsRefused_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("after the user") << QStringList{"--support-login", "maria", "segredo"};
    QTest::newRow("before the user") << QStringList{"segredo", "--support-login", "maria"};
    QTest::newRow("as an option") << QStringList{"--support-login", "maria", "--password", "segredo"};
    QTest::newRow("as an option with =") << QStringList{"--support-login", "maria", "--password=segredo"};
  }
  void passwordOnTheCommandLineIsRefused() {
    QFETCH(QStringList, args);
    TestProgram p;
    const QString before = fileText(p.configFile());
    const Run r = command(QStringList{QStringLiteral("--folder"), p.folder()} + args, "outra\n");
    QVERIFY(r.exitCode > 0);
    QVERIFY(!r.err.isEmpty());
    QVERIFY2(!(r.err + r.out).contains(QStringLiteral("segredo"), Qt::CaseInsensitive), qPrintable(r.err));
    QVERIFY(!QFile::exists(p.folder() + QStringLiteral("/Configuracao/Ajustes.ini")));
    QCOMPARE(fileText(p.configFile()), before);
  }

  // Values as long as the program reads, stored whole wherever their
  // scrambled form fits on a line: one that ends in a tab once scrambled
  // ("X" at position 81: 88 xor 81 = 9) and a name of words none of whose
  // characters scrambles to a line break.
  void longValuesAreStored_data() {
    QTest::addColumn<QString>("company");
    QTest::newRow("81 X") << QString(81, u'X');
    const QString words = QStringLiteral(
        "RAPIDA FORNO COPACABANA BELLA ELIA COPACABANA BOTAFOGO FORNO ENTREGA NAPOLI CANTINA DONA DONA PIZZARIA "
        "ENTREGA ELIA ELIA COPACABANA COPACABANA NAPOLI ELIA PIZZARIA ELIA CANTINA BELLA FORNO PIZZARIA BELLA "
        "MASSAS ELIA ENTREGA DOCES BELLA LENHA MASSAS COPAC");
    QCOMPARE(words.size(), 254);
    QTest::newRow("254 characters of words") << words;
  }
  void longValuesAreStored() {
    QFETCH(QString, company);
    TestProgram p;
    const Run r = command({QStringLiteral("--folder"), p.folder(), QStringLiteral("--company"), company});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(p.runMain());
    QCOMPARE(strEmpresa, company);
  }

  // A run killed midway: the next run finishes it (once every new file was
  // whole) or undoes it, says which, and leaves no file behind.
  void killedRunIsPutRight_data() {
    QTest::addColumn<QString>("stopAt");
    QTest::addColumn<int>("nth");        // the n-th such call
    QTest::addColumn<bool>("finished");  // else undone
    // The copies are written through temporaries beside them: the third
    // rename puts the login's (its second key) in place.
    QTest::newRow("at the third rename, from the login's temporary")
        << "rename:/Configuracao/Ajustes.ini.novo" << 2 << false;
    QTest::newRow("between the two renames") << "rename:/Configuracao/Ajustes.ini" << 1 << true;
    QTest::newRow("before the first rename") << "rename:/Configuracao/Configuracao.ini" << 1 << true;
    QTest::newRow("before any file was replaced") << "link:.ini.anterior" << 1 << false;
  }
  void killedRunIsPutRight() {
    QFETCH(QString, stopAt);
    QFETCH(int, nth);
    QFETCH(bool, finished);
    const FolderWithLogin f;
    QVERIFY2(f.login.exitCode == 0, qPrintable(f.login.err));
    const QString companyBefore = ProfileIni::read(f.program.configFile(), "Geral", "2");

    const Run killed = command(f.base + QStringList{"--company", "NOVA PIZZARIA", "--support-login", "maria"}, "nova\n",
                               stoppingAt(stopAt, nth));
    QCOMPARE(killed.exitCode, -1);
    QStringList left = QDir(f.folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : kFilesAtRest) left.removeAll(name);
    QVERIFY(!left.isEmpty());

    const Run next = command(f.base + QStringList{"--state", "SP"});
    QVERIFY2(next.exitCode == 0, qPrintable(next.err));
    QVERIFY2(next.err.contains(QStringLiteral("an earlier run")), qPrintable(next.err));
    QVERIFY2(next.err.contains(finished ? QStringLiteral("finished") : QStringLiteral("undone")), qPrintable(next.err));
    // Each file left is named, but a new copy put in place, named by its file.
    for (const QString& name : left)
      QVERIFY2(next.err.contains(name) || (finished && name.endsWith(QStringLiteral(".novo"))),
               qPrintable(name + QStringLiteral(": ") + next.err));
    QCOMPARE(QDir(f.folder).entryList(QDir::Files | QDir::Hidden), kFilesAtRest);
    QCOMPARE(ProfileIni::read(f.program.configFile(), "Geral", "2"),
             finished ? scrambled(QStringLiteral("NOVA PIZZARIA")) : companyBefore);
    QCOMPARE(ProfileIni::read(f.program.configFile(), "Geral", "16"), scrambled(QStringLiteral("SP")));
    QCOMPARE(Autoridade::ehLoginSuporte(QStringLiteral("MARIA"), QStringLiteral("NOVA")), finished);
    QCOMPARE(Autoridade::ehLoginSuporte(QStringLiteral("JOANA"), QStringLiteral("ANTIGA")), !finished);
    QCOMPARE(modoDe(f.folder + QStringLiteral("/Ajustes.ini")), 0600);

    // Nothing is left to put right.
    const Run again = command(f.base);
    QCOMPARE(again.exitCode, 0);
    QVERIFY2(!again.err.contains(QStringLiteral("earlier run")), qPrintable(again.err));
  }

  // Runs on one folder take turns: one that finds another at work waits
  // for it, then refuses and touches nothing (the other's files are no
  // leftovers of a stopped run); the other, once on its way again,
  // finishes.
  void runAtWorkIsWaitedFor_data() {
    QTest::addColumn<bool>("byTheCommand");  // else another program holds the lock
    QTest::addColumn<QStringList>("nextArgs");
    QTest::addColumn<QString>("nothing");
    QTest::newRow("a run at work, beside one that writes")
        << true << QStringList{"--state", "SP"} << "nothing was written";
    // It would otherwise read, and put right, half a change.
    QTest::newRow("a run at work, beside one that reads") << true << QStringList{} << "nothing was read";
    QTest::newRow("the lock held by another program") << false << QStringList{"--state", "SP"} << "nothing was written";
  }
  void runAtWorkIsWaitedFor() {
    QFETCH(bool, byTheCommand);
    QFETCH(QStringList, nextArgs);
    QFETCH(QString, nothing);
    const FolderWithLogin f;
    QVERIFY2(f.login.exitCode == 0, qPrintable(f.login.err));

    QProcess first;
    int held = -1;
    if (byTheCommand) {
      // Stopped with its new copies beside the files, none yet in place.
      QVERIFY(start(first, f.base + QStringList{"--company", "NOVA PIZZARIA", "--support-login", "maria"}, "nova\n",
                    stoppingAt(QStringLiteral("link:.ini.anterior"), 1, QStringLiteral("pause"))));
      QTRY_VERIFY(isStopped(first.processId()));
    } else {
      held = ::open(QFile::encodeName(f.folder + QStringLiteral("/frumento-config.lock")).constData(),
                    O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      QVERIFY(held >= 0);
      QCOMPARE(::flock(held, LOCK_EX), 0);
    }
    const QStringList filesBefore = QDir(f.folder).entryList(QDir::Files | QDir::Hidden);
    const QString configBefore = fileText(f.program.configFile());
    const QString ajustesBefore = fileText(f.folder + QStringLiteral("/Ajustes.ini"));

    const Run next = command(f.base + nextArgs);
    QCOMPARE(next.exitCode, 1);
    QVERIFY2(next.err.contains(QStringLiteral("another run")) && next.err.contains(QStringLiteral("still at work")) &&
                 next.err.contains(nothing),
             qPrintable(next.err));
    QVERIFY2(!next.err.contains(QStringLiteral("earlier run")), qPrintable(next.err));
    QVERIFY(next.out.isEmpty());
    QCOMPARE(QDir(f.folder).entryList(QDir::Files | QDir::Hidden), filesBefore);
    QCOMPARE(fileText(f.program.configFile()), configBefore);
    QCOMPARE(fileText(f.folder + QStringLiteral("/Ajustes.ini")), ajustesBefore);

    if (byTheCommand) {
      QCOMPARE(::kill(pid_t(first.processId()), SIGCONT), 0);
      const Run resumed = ended(first);
      QVERIFY2(resumed.exitCode == 0, qPrintable(resumed.err));
      QCOMPARE(ProfileIni::read(f.program.configFile(), "Geral", "2"), scrambled(QStringLiteral("NOVA PIZZARIA")));
      QVERIFY(Autoridade::ehLoginSuporte(QStringLiteral("MARIA"), QStringLiteral("NOVA")));
    } else {
      ::close(held);
    }
    const Run after = command(f.base + QStringList{"--state", "SP"});
    QVERIFY2(after.exitCode == 0, qPrintable(after.err));
    QVERIFY2(!after.err.contains(QStringLiteral("earlier run")), qPrintable(after.err));
    QCOMPARE(ProfileIni::read(f.program.configFile(), "Geral", "16"), scrambled(QStringLiteral("SP")));
    QCOMPARE(QDir(f.folder).entryList(QDir::Files | QDir::Hidden), kFilesAtRest);
  }

  // Two runs started together, each changing its own key: a run that
  // ends well stored its value, one that says nothing was written stored
  // none, and neither takes the other for a stopped run.
  void runsStartedTogether() {
    TestProgram p;
    const QStringList base{QStringLiteral("--folder"), p.folder()};
    for (int i = 0; i < 20; ++i) {
      const QList<std::array<QString, 3>> pair{
          {QStringLiteral("--street"), QStringLiteral("4"), QStringLiteral("RUA A %1").arg(i)},
          {QStringLiteral("--telephone"), QStringLiteral("3"), QStringLiteral("(11) 1111-%1").arg(i)}};
      QProcess a, b;
      QVERIFY(start(a, base + QStringList{pair[0][0], pair[0][2]}));
      QVERIFY(start(b, base + QStringList{pair[1][0], pair[1][2]}));
      const QList<Run> runs{ended(a), ended(b)};
      for (int r = 0; r < 2; ++r) {
        const auto& [option, key, value] = pair[r];
        const Run& run = runs[r];
        const QString what = QStringLiteral("pair %1, %2: %3").arg(i).arg(option, run.err);
        QVERIFY2(!run.err.contains(QStringLiteral("earlier run")), qPrintable(what));
        const bool stored = ProfileIni::read(p.configFile(), "Geral", key) == scrambled(value);
        if (run.exitCode == 0)
          QVERIFY2(stored && run.out.contains(option.mid(2) + u'=' + value), qPrintable(what));
        else
          QVERIFY2(run.exitCode > 0 && !stored && run.err.contains(QStringLiteral("nothing was written")),
                   qPrintable(what));
      }
    }
  }

  // The password comes on the standard input, in capitals as the login
  // boxes type it; the built-in login no longer opens.
  void supportLoginIsReplaced() {
    TestProgram p;
    QVERIFY(Autoridade::ehLoginSuporte(QStringLiteral("52MORVATIK"), QStringLiteral("PLOVEK")));
    // The password box takes eight characters: nine could never be typed.
    const Run tooLong =
        command({QStringLiteral("--folder"), p.folder(), QStringLiteral("--support-login"), QStringLiteral("maria")},
                "segredo12\n");
    QVERIFY(tooLong.exitCode > 0);
    QVERIFY2(tooLong.err.contains(QStringLiteral("1 to 8 characters")), qPrintable(tooLong.err));
    QVERIFY(!QFile::exists(p.folder() + QStringLiteral("/Configuracao/Ajustes.ini")));
    const Run r =
        command({QStringLiteral("--folder"), p.folder(), QStringLiteral("--support-login"), QStringLiteral("maria")},
                "segredo\n");
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(!r.out.contains(QStringLiteral("segredo"), Qt::CaseInsensitive));
    QVERIFY(!fileText(p.folder() + QStringLiteral("/Configuracao/Ajustes.ini")).contains(QStringLiteral("SEGREDO")));
    QVERIFY(Autoridade::ehLoginSuporte(QStringLiteral("MARIA"), QStringLiteral("SEGREDO")));
    QVERIFY(!Autoridade::ehLoginSuporte(QStringLiteral("52MORVATIK"), QStringLiteral("PLOVEK")));
  }
};

FRUMENTO_TEST_MAIN(TstConfigCommand)
#include "tst_configcommand.moc"
