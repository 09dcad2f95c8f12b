/*
 * Tests ProfileIni reading and writing INI files the way Windows profile calls do, plus the
 * Windows-1252 codec they use. Each case writes its bytes to a file in one temporary directory,
 * shared by all cases, and reads or compares them back. Writes must leave every byte outside the
 * changed line exactly as it was.
 */
#include <QFile>

#include "platform/Cp1252.h"
#include "platform/ProfileIni.h"
#include "tests/common/TestBase.h"

class TstProfileIni : public QObject {
  Q_OBJECT

  QTemporaryDir dir;
  QString path(const char* name) { return dir.filePath(QString::fromLatin1(name)); }
  static void put(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // An unopenable file reads as empty, so a missing file compares like an empty one.
  static QByteArray get(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
  }

 private slots:
  // Spaces around key and value are trimmed, section and key match in any case, and one pair of
  // double or single quotes is removed. Missing keys or sections read empty. LF-only and
  // unterminated last lines work, and bytes are decoded as Windows-1252, so 0xE3 gives ã and 0x80
  // gives €.
  void readsLikeWindows_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    const QByteArray base =
        "; comment\r\n[Geral]\r\n1 = value one \r\nKEY=\"quoted\"\r\nx='single'\r\n[Outra]\r\n1=other\r\n";
    QTest::newRow("trimmed") << base << "Geral"
                             << "1"
                             << "value one";
    QTest::newRow("section case") << base << "GERAL"
                                  << "1"
                                  << "value one";
    QTest::newRow("key case") << base << "geral"
                              << "key"
                              << "quoted";
    QTest::newRow("single quotes") << base << "Geral"
                                   << "x"
                                   << "single";
    QTest::newRow("other section") << base << "Outra"
                                   << "1"
                                   << "other";
    QTest::newRow("missing key") << base << "Geral"
                                 << "9"
                                 << "";
    QTest::newRow("missing section") << base << "Nada"
                                     << "1"
                                     << "";
    QTest::newRow("lf only") << QByteArray("[Geral]\n6=CUPOM\n") << "Geral"
                             << "6"
                             << "CUPOM";
    QTest::newRow("no final newline") << QByteArray("[Geral]\n6=CUPOM") << "Geral"
                                      << "6"
                                      << "CUPOM";
    QTest::newRow("windows-1252") << QByteArray("[Geral]\r\n2=Jo\xe3o \x80\r\n") << "Geral"
                                  << "2" << QString::fromUtf8("João €");
    // The explicit length of 24 keeps the leading NUL byte, which would otherwise end the array at
    // once.
    QTest::newRow("garbage bytes") << QByteArray("\x00\xff\r\n[Geral]\r\n\x01=\x02\r\n5=ok\r\n", 24) << "Geral"
                                   << "5"
                                   << "ok";
  }
  void readsLikeWindows() {
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    put(path("r.ini"), content);
    QCOMPARE(ProfileIni::read(path("r.ini"), section, key), expected);
  }

  void missingFileReadsEmpty() { QCOMPARE(ProfileIni::read(path("none.ini"), "Geral", "1"), QString()); }

  // 400 characters come back as the first 254.
  void readIsCutAt254Characters() {
    put(path("long.ini"), "[Geral]\r\n1=" + QByteArray(400, 'x') + "\r\n");
    QCOMPARE(ProfileIni::read(path("long.ini"), "Geral", "1").size(), 254);
  }

  // Replacing a value keeps the key's own spelling. A new key goes after the section's last key,
  // before its blank line. A new section is appended with CRLF endings. A last line lacking a
  // newline gets one first, and a missing file is created.
  void writeKeepsEveryOtherByte_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");
    const QByteArray cfg = "[Geral]\r\n1=\x80\xff\x01scr\r\n6=CUPOM\r\n8=1\r\n\r\n[Outra]\n z = 1 \n";
    QTest::newRow("replace") << cfg << "geral"
                             << "6"
                             << "EPSON"
                             << QByteArray("[Geral]\r\n1=\x80\xff\x01scr\r\n6=EPSON\r\n8=1\r\n\r\n[Outra]\n z = 1 \n");
    QTest::newRow("add key to section")
        << cfg << "Geral"
        << "16"
        << "SP" << QByteArray("[Geral]\r\n1=\x80\xff\x01scr\r\n6=CUPOM\r\n8=1\r\n16=SP\r\n\r\n[Outra]\n z = 1 \n");
    QTest::newRow("add section") << cfg << "Nova"
                                 << "a"
                                 << "b" << cfg + "[Nova]\r\na=b\r\n";
    QTest::newRow("last line without newline") << QByteArray("[Geral]\r\n6=X") << "Geral"
                                               << "8"
                                               << "1" << QByteArray("[Geral]\r\n6=X\r\n8=1\r\n");
    QTest::newRow("keeps key spelling") << QByteArray("[G]\r\nAbc=1\r\n") << "g"
                                        << "ABC"
                                        << "2" << QByteArray("[G]\r\nAbc=2\r\n");
    QTest::newRow("new file") << QByteArray() << "Geral"
                              << "6"
                              << "CUPOM" << QByteArray("[Geral]\r\n6=CUPOM\r\n");
  }
  void writeKeepsEveryOtherByte() {
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    const QString file = path("w.ini");
    // Removed first so the "new file" row really starts without a file.
    QFile::remove(file);
    if (!before.isEmpty()) put(file, before);
    QVERIFY(ProfileIni::write(file, section, key, value));
    QCOMPARE(get(file), after);
    QCOMPARE(ProfileIni::read(file, section, key), value);
  }

  void writeToUnwritablePlaceFails() { QVERIFY(!ProfileIni::write(path("no/such/folder/x.ini"), "Geral", "6", "x")); }

  // Decoding then encoding gives back all 256 bytes. Characters outside the code page, such as the
  // arrow, encode as '?'.
  void cp1252EveryByteRoundTrips() {
    QByteArray all;
    for (int i = 0; i < 256; ++i) all.append(char(i));
    QCOMPARE(Cp1252::encode(Cp1252::decode(all)), all);
    QCOMPARE(Cp1252::encode(QStringLiteral("€ç→")), QByteArray("\x80\xe7?"));
  }
};

FRUMENTO_TEST_MAIN(TstProfileIni)
#include "tst_profileini.moc"
