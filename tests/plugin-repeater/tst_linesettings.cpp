// The settings of a line pair: the defaults of a fresh folder, the bytes and
// order of a save, a byte-for-byte round trip, and a refused save that
// leaves files and sending as they were.

#include <QDir>
#include <QtTest>

#include "plugin-repeater/LinePairSettings.h"
#include "plugin-repeater/SettingsFile.h"
#include "tests/common/TestBase.h"

// Each test slot works in one temporary folder, which init() empties first, so no settings file or
// recording folder from an earlier slot is seen by the next.
class TstLineSettings : public QObject {
  Q_OBJECT
 private:
  // This folder is shared by every slot. QTemporaryDir removes it when the test object is
  // destroyed.
  QTemporaryDir m_dir;
  // The trailing slash lets expected paths be built by plain concatenation, as in folder() +
  // "MP3/", matching the folder the pair reads and saves.
  QString folder() const { return m_dir.path() + u'/'; }
  // Builds a fresh LineMonitorSettings over the folder on each call, so a slot always works on the
  // files currently in the folder.
  LineMonitorSettings files() const { return LineMonitorSettings(m_dir.path()); }

 private slots:
  // QtTest runs init() before each slot. removeRecursively() deletes the folder itself too, so
  // mkpath() must create it again.
  void init() {
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
  }

  void freshFolderGivesTheDefaults() {
    const LineMonitorSettings f = files();
    LinePairSettings s;
    // Starting at true means the check below shows that read() cleared the flag, not merely that
    // it left it alone.
    bool failed = true;
    s.read(f.IniConfig, f.IniConfigGlobal, folder(), &failed);
    QVERIFY(!failed);
    QCOMPARE(s.LineName1, QStringLiteral("Linha 1"));
    QCOMPARE(s.LineName2, QStringLiteral("Linha 2"));
    QCOMPARE(s.CBTipoAdp, 1);
    // With no QTDLinha stored, the adapter index is -1 and the count of lines is 0, the same as
    // the "absent" row of storedAdapterSelections.
    QCOMPARE(s.adapterIndexFromQtdLinha(), -1);
    QCOMPARE(s.linesAtLastApply(), 0);
    QCOMPARE(s.LocalPort1, QStringLiteral("3821"));
    QCOMPARE(s.RemotePort2, QStringLiteral("6512"));
    QCOMPARE(s.EditPasta, folder() + QStringLiteral("MP3/"));
    // Reading alone creates the default recordings folder on disk.
    QVERIFY(QFileInfo(folder() + QStringLiteral("MP3")).isDir());
    QCOMPARE(s.SpinStop, 120);
    QVERIFY(s.CheckOffTom && s.CheckOffDial && !s.CheckAutoRec && s.chkRing && s.AutoVolume);
  }

  // The keys in the order the pair writes them, as the profile functions
  // place them: each new key at the end of its section.
  void saveWritesTheKeysInOrder() {
    const LineMonitorSettings f = files();
    LinePairSettings s;
    s.read(f.IniConfig, f.IniConfigGlobal, folder());
    // The TCP/IP flags and the window position are set so that TCP/IP_L1, TCP/IP_L2, TOP=120 and
    // LEFT=300 show up in the expected bytes below.
    s.TcpIp1 = s.TcpIp2 = true;
    s.Top = 120;
    s.Left = 300;
    QCOMPARE(s.save(f.IniConfig, f.IniConfigGlobal), LinePairSettings::SaveResult::Saved);

    // The default CBTipoAdp of 1 is stored as QTDLinha=2, one more than the setting; roundTrip
    // relies on the same rule.
    QCOMPARE(bytesOf(f.IniConfig.fileName()),
             QByteArray("[LINHAS_1e2]\r\nDeviceName=\r\nDeviceID=-1\r\nSelectIndexDevice=-1\r\n"
                        "SelectIndexSource=-1\r\nQTDLinha=2\r\n"));
    // EditPasta is saved as the absolute path in UTF-8, so this part of the expected bytes depends
    // on where the temporary folder is.
    const QByteArray mp3 = (folder() + QStringLiteral("MP3/")).toUtf8();
    QCOMPARE(bytesOf(f.IniConfigGlobal.fileName()),
             QByteArray("[LINHAS_1e2]\r\nBufferRecord=1\r\nLineName1=Linha 1\r\nLineName2=Linha 2\r\nVolume=25\r\n"
                        "CBTipoAdp=1\r\nCheckTexto=0\r\nAutoVolume=1\r\nCheckOffHook=0\r\nCheckAutoConfig=1\r\n"
                        "LocalPort1=3821\r\nLocalPort2=3822\r\nRemotePort1=6511\r\nRemotePort2=6512\r\n"
                        "TCP/IP_L1=1\r\nTCP/IP_L2=1\r\nchkSameIP1=1\r\nchkSameIP2=1\r\ncbBitRat1=1\r\ncbBitRat2=1\r\n"
                        "CheckAutoRec=0\r\nCheckOffRing=0\r\nCheckOffTom=1\r\nCheckOffDial=1\r\nSpinPause=5\r\n"
                        "SpinStop=120\r\nSpinMin=15\r\nchkTipoL1=0\r\nchkTipoL2=0\r\nTOP=120\r\nLEFT=300\r\n"
                        "SpinLimiteRing1=30\r\nSpinLimiteRing2=30\r\nEditPasta=") +
                 mp3 +
                 QByteArray("\r\nchkPermiteReceive1=1\r\nchkPermiteReceive2=1\r\nchkSendDTMF=1\r\n"
                            "chkSendFormatado=1\r\nchkIndexPhone=1\r\nchkRing=1\r\nchkNumeroDiscado=1\r\n"
                            "chkNameFile=1\r\n[GLOBAL]\r\nDDDLocal=\r\n"));
    // The recording folders of both lines are there.
    QVERIFY(QFileInfo(folder() + QStringLiteral("MP3/Linha1(Linha 1)")).isDir());
    // Each line's folder is named Linha plus the line number, with the line name in brackets.
    QVERIFY(QFileInfo(folder() + QStringLiteral("MP3/Linha2(Linha 2)")).isDir());
    // Nothing is left beside the files.
    QVERIFY(!QFile::exists(f.IniConfig.fileName() + QStringLiteral(".new")));
    QVERIFY(!QFile::exists(f.IniConfigGlobal.fileName() + QStringLiteral(".new")));
  }

  // Each row writes one key of the LINHAS_1e2 section of the global file directly, between the
  // first save and the second read.
  void roundTrip_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("ring events off") << "chkRing"
                                     << "0";
    QTest::newRow("one line") << "CBTipoAdp"
                              << "0";
    QTest::newRow("line name") << "LineName1"
                               << "Recepcao";
    QTest::newRow("local port") << "LocalPort2"
                                << "4000";
    QTest::newRow("automatic recording") << "CheckAutoRec"
                                         << "1";
    QTest::newRow("accented folder name") << "LineName2"
                                          << "Balcão";
  }
  // A file that the pair wrote reads back and saves to the very same bytes,
  // with the changed value kept.
  void roundTrip() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    const LineMonitorSettings f = files();
    LinePairSettings first;
    first.read(f.IniConfig, f.IniConfigGlobal, folder());
    first.TcpIp1 = true;
    QCOMPARE(first.save(f.IniConfig, f.IniConfigGlobal), LinePairSettings::SaveResult::Saved);
    // The value goes in behind the settings object, so only the second read() can bring it into
    // the pair.
    QVERIFY(f.IniConfigGlobal.writeString(QStringLiteral("LINHAS_1e2"), key, value));
    // This is not const because replace() below edits it in place to build the expected bytes.
    QByteArray config = bytesOf(f.IniConfig.fileName());
    const QByteArray global = bytesOf(f.IniConfigGlobal.fileName());

    LinePairSettings again;
    again.read(f.IniConfig, f.IniConfigGlobal, folder());
    again.TcpIp1 = true;
    QCOMPARE(again.save(f.IniConfig, f.IniConfigGlobal), LinePairSettings::SaveResult::Saved);
    QCOMPARE(bytesOf(f.IniConfigGlobal.fileName()), global);
    // Only QTDLinha may change. For example, the "one line" row stores CBTipoAdp=0, so the second
    // save writes QTDLinha=1. For the other rows CBTipoAdp stays 1, and the replace leaves
    // QTDLinha=2 as it was.
    QCOMPARE(bytesOf(f.IniConfig.fileName()),
             config.replace("QTDLinha=2", "QTDLinha=" + QByteArray::number(again.CBTipoAdp + 1)));
    QCOMPARE(f.IniConfigGlobal.readString(QStringLiteral("LINHAS_1e2"), key), value);
  }

  void emptyNamesAndBadPortsTakeTheDefaults() {
    const LineMonitorSettings f = files();
    LinePairSettings s;
    s.read(f.IniConfig, f.IniConfigGlobal, folder());
    // A name of only spaces, a port that is not a number and a null port each fall back to their
    // defaults on save, not to what was set.
    s.LineName1 = QStringLiteral("   ");
    s.LocalPort1 = QStringLiteral("abc");
    s.RemotePort2 = QString();
    QCOMPARE(s.save(f.IniConfig, f.IniConfigGlobal), LinePairSettings::SaveResult::Saved);
    const SettingsFile& g = f.IniConfigGlobal;
    QCOMPARE(g.readString("LINHAS_1e2", "LineName1"), QStringLiteral("Linha 1"));
    QCOMPARE(g.readString("LINHAS_1e2", "LocalPort1"), QStringLiteral("3821"));
    QCOMPARE(g.readString("LINHAS_1e2", "RemotePort2"), QStringLiteral("6512"));
  }

  // A recordings folder that cannot be made refuses the save before a
  // single key is written.
  void folderThatCannotBeMadeWritesNothing() {
    const LineMonitorSettings f = files();
    LinePairSettings s;
    s.read(f.IniConfig, f.IniConfigGlobal, folder());
    s.TcpIp1 = true;
    QCOMPARE(s.save(f.IniConfig, f.IniConfigGlobal), LinePairSettings::SaveResult::Saved);
    const QByteArray config = bytesOf(f.IniConfig.fileName());
    const QByteArray global = bytesOf(f.IniConfigGlobal.fileName());

    // A plain file called "arquivo" means no folder can be created anywhere below that path.
    writeFile(folder() + QStringLiteral("arquivo"), "not a folder");
    s.EditPasta = folder() + QStringLiteral("arquivo/MP3");
    // Changing Volume means any write would change the global file's bytes, so the byte equality
    // below shows that nothing was written.
    s.Volume = 80;
    QCOMPARE(s.save(f.IniConfig, f.IniConfigGlobal), LinePairSettings::SaveResult::FolderFailed);
    QCOMPARE(bytesOf(f.IniConfig.fileName()), config);
    QCOMPARE(bytesOf(f.IniConfigGlobal.fileName()), global);
  }

  void storedFolderThatCannotBeMadeFallsBack() {
    const LineMonitorSettings f = files();
    writeFile(folder() + QStringLiteral("arquivo"), "not a folder");
    // The stored folder lies under a plain file. read() must report this through the flag and use
    // folder() + "MP3/" instead.
    f.IniConfigGlobal.writeString("LINHAS_1e2", "EditPasta", folder() + QStringLiteral("arquivo/gravacoes"));
    LinePairSettings s;
    // Starting at false means the check below shows that read() set the flag.
    bool failed = false;
    s.read(f.IniConfig, f.IniConfigGlobal, folder(), &failed);
    QVERIFY(failed);
    QCOMPARE(s.EditPasta, folder() + QStringLiteral("MP3/"));
  }

  // The lists of keys and the removal of keys and sections that the pair's
  // set-up and removal use leave every other byte as it was.
  void keysAndRemovals() {
    const QString file = m_dir.filePath(QStringLiteral("ConfigIP.ini"));
    // The file has a comment line, a section written in lower case, and a section after it, to
    // check each one's handling.
    writeFile(file,
              "[LISTAGEM_IP_LINHA_1]\r\n10.0.0.5:6511=1\r\n; nota\r\n127.0.0.1:6511=0\r\n"
              "[listagem_ip_linha_2]\r\n10.0.0.6:6512=1\r\n[REPEATER_LINHA_1]\r\nZelto-PORTA=3821\r\n");
    const SettingsFile ini(file);
    // keys() leaves out the "; nota" comment line and keeps the keys in file order.
    QCOMPARE(ini.keys("LISTAGEM_IP_LINHA_1"), (QStringList{"10.0.0.5:6511", "127.0.0.1:6511"}));
    // An unknown section gives an empty list, not an error.
    QCOMPARE(ini.keys("LISTAGEM_IP_LINHA_9"), QStringList());
    // The section written in lower case is found by its upper-case name, so section names are
    // matched without regard to case.
    QVERIFY(ini.hasSection("LISTAGEM_IP_LINHA_2"));
    QVERIFY(ini.deleteKey("LISTAGEM_IP_LINHA_1", "127.0.0.1:6511"));
    // Removing a key that is not there still returns true.
    QVERIFY(ini.deleteKey("LISTAGEM_IP_LINHA_1", "192.168.0.1:1"));
    // Removing a section takes away its header and all of its keys but keeps the comment line
    // before it and the section after it.
    QVERIFY(ini.deleteSection("LISTAGEM_IP_LINHA_2"));
    QCOMPARE(bytesOf(file), QByteArray("[LISTAGEM_IP_LINHA_1]\r\n10.0.0.5:6511=1\r\n; nota\r\n"
                                       "[REPEATER_LINHA_1]\r\nZelto-PORTA=3821\r\n"));
  }

  // In each row, a qtdLinha of -1 means the key is not written at all. The other two columns are
  // the adapter index and the line count that read() should then give.
  void storedAdapterSelections_data() {
    QTest::addColumn<int>("qtdLinha");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("linesAtLastApply");
    // For example, a stored 1 gives index 0 and a stored 3 gives index 2. A stored 7, out of
    // range, gives -1 and 0, just as if nothing were stored.
    QTest::newRow("one line") << 1 << 0 << 1;
    QTest::newRow("control hook") << 3 << 2 << 3;
    QTest::newRow("absent") << -1 << -1 << 0;
    QTest::newRow("out of range") << 7 << -1 << 0;
  }
  void storedAdapterSelections() {
    QFETCH(int, qtdLinha);
    QFETCH(int, index);
    QFETCH(int, linesAtLastApply);
    const LineMonitorSettings f = files();
    // The key is written only for rows that store a value, so the "absent" row reads a file with
    // no QTDLinha.
    if (qtdLinha != -1) f.IniConfig.writeInteger("LINHAS_1e2", "QTDLinha", qtdLinha);
    LinePairSettings s;
    s.read(f.IniConfig, f.IniConfigGlobal, folder());
    QCOMPARE(s.adapterIndexFromQtdLinha(), index);
    QCOMPARE(s.linesAtLastApply(), linesAtLastApply);
  }
};

FRUMENTO_TEST_MAIN(TstLineSettings)
#include "tst_linesettings.moc"
