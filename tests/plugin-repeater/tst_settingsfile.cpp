// The line monitor's settings files: typed reads with their defaults and the
// bytes that typed writes leave in the file.

#include <sys/stat.h>

#include <QtTest>

#include "plugin-repeater/SettingsFile.h"
#include "tests/common/TestBase.h"

// Each test reads or writes files inside a temporary directory, so no test touches real settings.
class TstSettingsFile : public QObject {
  Q_OBJECT
 private:
  // m_dir lives as long as the test object; every file the tests touch sits inside it and is
  // removed with it.
  QTemporaryDir m_dir;
  QString file() const { return m_dir.filePath(QStringLiteral("ConfigGlobal.ini")); }

 private slots:
  // init runs before every test function, so each starts from this exact content: CRLF line ends,
  // and one non-ASCII byte (\xe1) in the Nome value.
  void init() {
    writeFile(file(),
              "[GLOBAL]\r\nIconVisible=0\r\nTCP/IP_L1=1\r\nPorta=3821\r\nHex=$1F\r\nHexC=0x10\r\nTexto=True\r\n"
              "Vazio=\r\nNegativo=-5\r\nGrande=99999999999\r\nNome=Placa de \xe1udio\r\n");
  }

  // readInteger accepts decimal, "$" or "0x" hexadecimal, and negative values. A word, an empty
  // value, a value past the int range (99999999999) or a missing key gives the default. readBool
  // follows the integer, so "True" reads as false.
  void reads_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("defaultValue");
    QTest::addColumn<int>("integer");
    QTest::addColumn<bool>("boolean");
    QTest::newRow("zero") << "IconVisible" << 7 << 0 << false;
    QTest::newRow("one") << "TCP/IP_L1" << 7 << 1 << true;
    QTest::newRow("port") << "Porta" << 7 << 3821 << true;
    QTest::newRow("dollar hexadecimal") << "Hex" << 7 << 31 << true;
    QTest::newRow("0x hexadecimal") << "HexC" << 7 << 16 << true;
    QTest::newRow("a word is not a number") << "Texto" << 0 << 0 << false;
    // An empty value makes readInteger fall back to 7, while readString (see strings) returns the
    // empty text, not its default.
    QTest::newRow("empty value") << "Vazio" << 7 << 7 << true;
    QTest::newRow("negative") << "Negativo" << 7 << -5 << true;
    QTest::newRow("too large") << "Grande" << 7 << 7 << true;
    QTest::newRow("missing key") << "Nenhuma" << 0 << 0 << false;
    QTest::newRow("missing key, default on") << "Nenhuma" << 1 << 1 << true;
    QTest::newRow("names ignore letter case") << "iconvisible" << 7 << 0 << false;
  }
  void reads() {
    QFETCH(QString, key);
    QFETCH(int, defaultValue);
    QFETCH(int, integer);
    QFETCH(bool, boolean);
    const SettingsFile ini(file());
    QCOMPARE(ini.readInteger(QStringLiteral("GLOBAL"), key, defaultValue), integer);
    QCOMPARE(ini.readBool(QStringLiteral("GLOBAL"), key, defaultValue != 0), boolean);
  }

  // The \xe1 byte comes back as á. An empty value reads as "", while a missing key or a missing
  // section gives the default.
  void strings() {
    const SettingsFile ini(file());
    QCOMPARE(ini.readString("GLOBAL", "Nome"), QStringLiteral("Placa de áudio"));
    QCOMPARE(ini.readString("GLOBAL", "Vazio", "padrão"), QString(""));
    QCOMPARE(ini.readString("GLOBAL", "Nenhuma", "padrão"), QStringLiteral("padrão"));
    QCOMPARE(ini.readString("OUTRA", "Nome", "padrão"), QStringLiteral("padrão"));
  }

  // LineMonitorSettings opens ConfigIP.ini, Config.ini and ConfigGlobal.ini inside the given
  // folder. Writes create sections in the order first written, with CRLF line ends; booleans are
  // stored as 1 or 0, and non-ASCII keys and values as one byte per character.
  void writes() {
    const LineMonitorSettings settings(m_dir.path());
    QCOMPARE(settings.IniConfigIP.fileName(), m_dir.filePath("ConfigIP.ini"));
    QCOMPARE(settings.IniConfig.fileName(), m_dir.filePath("Config.ini"));
    QCOMPARE(settings.IniConfigGlobal.fileName(), file());
    QVERIFY(settings.IniConfigIP.writeBool("LISTAGEM_IP_LINHA_1", "192.168.0.20:3000", true));
    QVERIFY(settings.IniConfigIP.writeBool("LISTAGEM_IP_LINHA_1", "127.0.0.1:6511", false));
    QVERIFY(settings.IniConfigIP.writeString("REPEATER_LINHA_1", "Zelto-IP", "127.0.0.1"));
    QVERIFY(settings.IniConfigIP.writeInteger("REPEATER_LINHA_1", "Zelto-PORTA", 3821));
    QVERIFY(settings.IniConfigIP.writeString("REPEATER_LINHA_1", "Observação", "ção"));
    QCOMPARE(
        bytesOf(m_dir.filePath("ConfigIP.ini")),
        QByteArray("[LISTAGEM_IP_LINHA_1]\r\n192.168.0.20:3000=1\r\n127.0.0.1:6511=0\r\n"
                   "[REPEATER_LINHA_1]\r\nZelto-IP=127.0.0.1\r\nZelto-PORTA=3821\r\nObserva\xe7\xe3o=\xe7\xe3o\r\n"));
    // Reading back through the same object shows the written 1 and 0 override the opposite
    // defaults.
    QVERIFY(settings.IniConfigIP.readBool("LISTAGEM_IP_LINHA_1", "192.168.0.20:3000", false));
    QVERIFY(!settings.IniConfigIP.readBool("LISTAGEM_IP_LINHA_1", "127.0.0.1:6511", true));
  }

  // A line's set-up writes its destination and ports at every start: a
  // value the file already holds leaves the file itself in place (no new
  // file, nothing waited for on the disk); any other value replaces it.
  void sameValueLeavesTheFile_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("rewritten");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("same number") << "Porta"
                                 << "3821" << false << "3821";
    QTest::newRow("same flag") << "TCP/IP_L1"
                               << "1" << false << "1";
    QTest::newRow("same, name in other case") << "porta"
                                              << "3821" << false << "3821";
    QTest::newRow("same empty value") << "Vazio"
                                      << "" << false << "";
    QTest::newRow("other number") << "Porta"
                                  << "3822" << true << "3822";
    QTest::newRow("other case of a word") << "Texto"
                                          << "TRUE" << true << "TRUE";
    QTest::newRow("missing key") << "Nova"
                                 << "1" << true << "1";
    QTest::newRow("missing key, empty value") << "Nova"
                                              << "" << true << "";
    QTest::newRow("a leading blank is written") << "Porta"
                                                << " 3821" << true << "3821";
  }
  // A rewrite is seen through the inode: replacing the file gives a new inode, while an untouched
  // file keeps its inode and its exact bytes.
  void sameValueLeavesTheFile() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, rewritten);
    QFETCH(QString, readBack);
    const auto inode = [this] {
      struct stat st {};
      // A failed stat gives inode 0, and the check that follows makes the test fail on that
      // instead of comparing zeros.
      return ::stat(QFile::encodeName(file()).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t before = inode();
    const QByteArray bytes = bytesOf(file());
    QVERIFY(before != 0);
    const SettingsFile ini(file());
    QVERIFY(ini.writeString(QStringLiteral("GLOBAL"), key, value));
    QCOMPARE(inode() != before, rewritten);
    if (!rewritten) QCOMPARE(bytesOf(file()), bytes);
    // The "ausente" default shows the key exists after the write even when its value is empty. A
    // leading blank is written but trimmed on reading, so " 3821" reads back as "3821".
    QCOMPARE(ini.readString(QStringLiteral("GLOBAL"), key, QStringLiteral("ausente")), readBack);
  }
};

FRUMENTO_TEST_MAIN(TstSettingsFile)
#include "tst_settingsfile.moc"
