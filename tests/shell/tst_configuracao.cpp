/*
 * Tests the program's startup. It checks the position-based text scrambling, how runMain turns the
 * [Geral] keys of the configuration file into globals, and that runMain stops with a message box
 * when there is no database folder or when another copy is running. init resets the recorded
 * message boxes and the login counter before each slot, because both are process-wide and would
 * otherwise carry over from the previous test.
 */
#include <QFile>
#include <QLockFile>
#include <QProcess>

#include "core/Configuracao.h"
#include "core/Globals.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"
#include "platform/ProfileIni.h"
#include "shell/Inicio.h"
#include "tests/common/TestSupport.h"

namespace {
// Counts the calls that runMain makes to the login opener, which countLogin replaces through
// setLoginOpener in init.
int g_loginOpened = 0;
void countLogin() { ++g_loginOpened; }
}  // namespace

class TstConfiguracao : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    MessageBox::clear();
    g_loginOpened = 0;
    setLoginOpener(countLogin);
  }

  void codificaTexto() {
    QString abc = QStringLiteral("  abc ");
    // Each code is XORed with its position from 1: 'a' (0x61)^1, 'b' (0x62)^2 and 'c' (0x63)^3 all
    // give 0x60 '`'.
    QCOMPARE(CodificaTexto(abc), QStringLiteral("```"));
    QCOMPARE(abc, QStringLiteral("abc"));  // the caller's variable is trimmed
    QCOMPARE(CodificaTexto(QStringLiteral("```")), QStringLiteral("abc"));
    // Worked example: 's' 0x73^1 = 0x72 'r', 'e' 0x65^2 = 0x67 'g', and so on up to 'r' 0x72^8 =
    // 0x7A 'z'.
    QCOMPARE(CodificaTexto(QStringLiteral("servidor")), QStringLiteral("rgqrlbhz"));
    // Its own inverse for every code and position, also past 255 characters.
    QString all;
    for (int i = 1; i < 256; ++i) all.append(Cp1252::decodeByte(i == 32 ? 33 : i));
    // The 300 'y' push positions well past 255, and the non-blank 'x' and 'z' keep the ends of the
    // plain text away from trimming.
    all = QStringLiteral("x") + all + QString(300, u'y') + QStringLiteral("z");
    QCOMPARE(CodificaTexto(CodificaTexto(all)), all);
  }

  // Only the exact lowercase "servidor" means a local database: the folder becomes the program
  // folder's DB subfolder and strServidor is set. Any other value, including other letter case, is
  // taken as the folder itself.
  void mainReadsTheDatabaseFolder_data() {
    QTest::addColumn<QString>("key5");
    QTest::addColumn<bool>("local");
    QTest::newRow("servidor") << "servidor" << true;
    QTest::newRow("other case is a folder") << "SERVIDOR" << false;
    QTest::newRow("share") << "/srv/pizzaria/DB/" << false;
  }
  void mainReadsTheDatabaseFolder() {
    QFETCH(QString, key5);
    QFETCH(bool, local);
    TestProgram p({{"5", key5}});
    QVERIFY(p.runMain());
    QCOMPARE(g_loginOpened, 1);
    QVERIFY(MessageBox::shown().isEmpty());
    QCOMPARE(strCaminhoBanco, local ? p.folder() + "/DB/" : key5);
    QCOMPARE(strServidor, local ? QStringLiteral("servidor") : QString());
  }

  // Scrambled forms that begin or end with a blank: "!" at position 1 and
  // "/" at position 15 both turn into a blank. Such values are kept in
  // quotes and read back whole.
  void valuesWhoseScrambledFormHasEdgeBlanks_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("plain");
    QTest::newRow("folder of 15 characters ending in /") << "5"
                                                         << "/srv/frumento1/";
    QTest::newRow("owner beginning with !") << "1"
                                            << "!Pizzaria Bella";
    QTest::newRow("both ends") << "2"
                               << "!Bella Napoli 1/";
  }
  void valuesWhoseScrambledFormHasEdgeBlanks() {
    QFETCH(QString, key);
    QFETCH(QString, plain);
    // Scrambled here by the rule itself: each code XOR its position from 1.
    QByteArray scrambled;
    for (int i = 0; i < plain.size(); ++i) scrambled.append(char(plain.toLatin1().at(i) ^ (i + 1)));
    // Guards the data rows: without an edge blank the test would not exercise quoting.
    QVERIFY(scrambled.startsWith(' ') || scrambled.endsWith(' '));

    // Written by the program's own writer, and by hand in quotes.
    for (bool byHand : {false, true}) {
      // First pass relies on the program's writer to add the quotes; second pass overwrites the
      // line with a hand-written quoted value.
      TestProgram p({{key, plain}});
      if (byHand) {
        QByteArray ini = bytesOf(p.configFile());
        const QByteArray line = key.toLatin1() + "=\"" + scrambled + "\"";
        // The leading newline anchors the match to the start of a line, so key "1" does not match
        // "15=".
        const qsizetype at = ini.indexOf("\n" + key.toLatin1() + "=");
        QVERIFY(at >= 0);
        // Lines end in CRLF, so the value runs up to the next '\r'.
        ini.replace(at + 1, ini.indexOf('\r', at + 1) - at - 1, line);
        writeFile(p.configFile(), ini);
      }
      QVERIFY(bytesOf(p.configFile()).contains(key.toLatin1() + "=\"" + scrambled + "\"\r\n"));
      QVERIFY(p.runMain());
      // Keys 5, 1 and 2 land in strCaminhoBanco, strNomeRegistro and strEmpresa.
      const QString read = key == "5" ? strCaminhoBanco : key == "1" ? strNomeRegistro : strEmpresa;
      QCOMPARE(read, plain);
    }
  }

  void mainEndsWithoutADatabaseFolder_data() {
    QTest::addColumn<bool>("removeKey");
    QTest::newRow("empty key") << false;
    QTest::newRow("missing key") << true;
  }
  // An empty key and a deleted file both make runMain return false before the login opens, with
  // exactly one "Aviso" box.
  void mainEndsWithoutADatabaseFolder() {
    QFETCH(bool, removeKey);
    TestProgram p({{"5", ""}});
    if (removeKey) QFile::remove(p.configFile());
    QVERIFY(!p.runMain());
    QCOMPARE(g_loginOpened, 0);
    const auto boxes = MessageBox::shown();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, QString::fromUtf8("Não foi possivel localizar a base de dados.\r\n"
                                              "Entre em contato com o Administrador do sistema."));
    QCOMPARE(boxes[0].style, 64);
    QCOMPARE(boxes[0].title, QStringLiteral("Aviso"));
  }

  void mainReadsTheRecord() {
    TestProgram p({{"1", "Dono"},
                   {"2", "Pizzaria X"},
                   {"6", "Epson TM"},
                   {"8", "0"},
                   {"13", "S"},
                   {"14", "42"},
                   {"15", "N"},
                   {"16", "RJ"}});
    QVERIFY(p.runMain());
    QCOMPARE(strNomeRegistro, QStringLiteral("Dono"));
    QCOMPARE(strEmpresa, QStringLiteral("Pizzaria X"));
    QCOMPARE(strImpressora, QStringLiteral("Epson TM"));
    QCOMPARE(blnCabecalhoCupom, false);
    QCOMPARE(strBina, QStringLiteral("S"));
    QCOMPARE(strIdEmpresa, QStringLiteral("42"));
    QCOMPARE(strBackupOnline, QStringLiteral("N"));
    QCOMPARE(strUF, QStringLiteral("RJ"));
    QCOMPARE(blnServidorSQL, false);
  }

  // Only the exact text "1" turns the receipt header on; "2", garbage and empty all leave it off.
  void headerKey_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("header");
    QTest::newRow("1") << "1" << true;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("garbage") << "abc" << false;
    QTest::newRow("2") << "2" << false;
  }
  void headerKey() {
    QFETCH(QString, value);
    QFETCH(bool, header);
    TestProgram p({{"8", value}});
    QVERIFY(p.runMain());
    QCOMPARE(blnCabecalhoCupom, header);
  }

  void printerKeyIsNotUnscrambled() {
    TestProgram p;
    // Key "6" stored as written, even text that would unscramble to something else.
    QVERIFY(ProfileIni::write(p.configFile(), "Geral", "6", "```"));
    QVERIFY(p.runMain());
    QCOMPARE(strImpressora, QStringLiteral("```"));
  }

  void scrambledValueWithBlanksIsTrimmed() {
    TestProgram p;
    // The blanks are trimmed before unscrambling, leaving "```", which gives "abc".
    QVERIFY(ProfileIni::write(p.configFile(), "Geral", "2", QStringLiteral("  ``` ")));
    QVERIFY(p.runMain());
    QCOMPARE(strEmpresa, QStringLiteral("abc"));
  }

  void garbageConfigurationNeverCrashes() {
    TestProgram p;
    QFile f(p.configFile());
    QVERIFY(f.open(QIODevice::WriteOnly));
    QByteArray junk;
    // Because 131 is odd, i*131 mod 256 runs through every byte value, so NUL, CR and LF all
    // appear in the value.
    for (int i = 0; i < 5000; ++i) junk.append(char((i * 131 + 7) % 256));
    f.write("[Geral]\r\n5=" + junk + "\r\n2=" + QByteArray(10000, '\x01') + "\r\n");
    f.close();
    QVERIFY(p.runMain());
    // However malformed the file, the values read back stay within 254 characters.
    QVERIFY(strCaminhoBanco.size() <= 254);
    QVERIFY(strEmpresa.size() <= 254);
  }

  void secondCopyIsRefused_data() {
    QTest::addColumn<bool>("killed");
    QTest::addColumn<bool>("otherFolder");
    QTest::newRow("other copy running") << false << false;
    QTest::newRow("other copy crashed") << true << false;
    QTest::newRow("other copy from another program folder") << false << true;
  }
  // Runs this same test binary with FRUMENTO_HOLD_LOCK, and waits for it to print "locked". A
  // holder that was killed leaves no lock that blocks startup, while a live holder blocks it even
  // when it names another program folder.
  void secondCopyIsRefused() {
    QFETCH(bool, killed);
    QFETCH(bool, otherFolder);
    TestProgram p;
    QTemporaryDir another;
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FRUMENTO_HOLD_LOCK"), otherFolder ? another.path() : p.folder());
    other.setProcessEnvironment(env);
    other.start(QCoreApplication::applicationFilePath());
    QVERIFY(other.waitForReadyRead(10000));
    QCOMPARE(other.readAll(), QByteArray("locked\n"));
    if (killed) {
      other.kill();
      other.waitForFinished();
    }

    // Sentinel: it stays unchanged only if runMain refuses before reading any configuration.
    strEmpresa = QStringLiteral("untouched");
    QCOMPARE(p.runMain(), killed);
    if (!killed) {
      QCOMPARE(g_loginOpened, 0);
      QCOMPARE(strEmpresa, QStringLiteral("untouched"));  // nothing read
      const auto boxes = MessageBox::shown();
      QCOMPARE(boxes.size(), 1);
      QCOMPARE(boxes[0].text, QString::fromUtf8("Atenção !!! Frumento já esta sendo executado. "));
      QCOMPARE(boxes[0].style, 0);
      QCOMPARE(boxes[0].title, QStringLiteral("Frumento"));
      // Closing the holder's input is what lets it end, which processEnds then waits for.
      other.closeWriteChannel();
      QVERIFY(processEnds(other));
      QVERIFY(p.runMain());  // the first copy has ended
    }
  }
};

FRUMENTO_TEST_MAIN(TstConfiguracao)
#include "tst_configuracao.moc"
