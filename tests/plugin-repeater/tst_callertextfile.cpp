// The caller text file of each line: its one line, replaced whole at each
// identification, its default names, and the dialog that names the files.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "plugin-repeater/CallerTextFile.h"
#include "plugin-repeater/FormA.h"
#include "plugin-repeater/FormConfigTexto.h"
#include "tests/common/TestBase.h"
#include "tests/common/Umask.h"
#include "tests/plugin-repeater/LinePairFixture.h"

namespace {

std::unique_ptr<TFormA> makeForm(LinePairRig& rig) {
  auto form = std::make_unique<TFormA>(rig.pair.get(), rig.options.get());
  form->FormCreate(rig.dir.path() + u'/');
  form->TimerFecha.stop();
  form->TimerRearma.stop();
  return form;
}

}  // namespace

class TstCallerTextFile : public QObject {
  Q_OBJECT
  QTemporaryDir m_home;

 private slots:
  void initTestCase() {
    initRepeaterTests();
    // The default files live in the home folder.
    qputenv("HOME", m_home.path().toLocal8Bit());
  }
  void init() {
    MessageBox::clear();
    lineMonitor().firstRunMark = false;
    lineMonitor().DeviceLines12.clear();
    for (int n = 1; n <= 6; ++n) QFile::remove(CallerTextFile::defaultFileName(n));
  }

  // One line with CR LF, in the ANSI code page; a second write replaces it.
  void oneLineReplacedWhole() {
    QTemporaryDir dir;
    const QString file = dir.filePath("BinaLinha1.txt");
    QVERIFY(CallerTextFile::write(file, "2112345678"));
    QCOMPARE(bytesOf(file), QByteArray("2112345678\r\n"));
    // A reader that opened the file before still reads the whole old line.
    QFile reader(file);
    QVERIFY(reader.open(QIODevice::ReadOnly));
    QVERIFY(CallerTextFile::write(file, "11987654321"));
    QCOMPARE(reader.readAll(), QByteArray("2112345678\r\n"));
    QCOMPARE(bytesOf(file), QByteArray("11987654321\r\n"));
    QVERIFY(CallerTextFile::write(file, "São"));
    QCOMPARE(bytesOf(file), QByteArray("S\xe3o\r\n"));
  }

  // Which line called and when is nobody else's business.
  void forItsOwnerOnly_data() { umaskRows(); }
  void forItsOwnerOnly() {
    QFETCH(int, mascara);
    QFETCH(int, anterior);
    QTemporaryDir dir;
    const QString file = dir.filePath("BinaLinha4.txt");
    fileBefore(file, anterior);
    const UmaskScope comMascara{mode_t(mascara)};
    QVERIFY(CallerTextFile::write(file, "2112345678"));
    QCOMPARE(bytesOf(file), QByteArray("2112345678\r\n"));
    QCOMPARE(modoDe(file), 0600);
  }

  void folderMissing() {
    QTemporaryDir dir;
    const QString file = dir.filePath("nao-existe/BinaLinha2.txt");
    QVERIFY(!CallerTextFile::write(file, "2112345678"));
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(!QFileInfo::exists(dir.filePath("nao-existe")));
  }

  // The pair writes a line's file at an identification when the option is
  // on, to the name stored at that moment or the line's default.
  void pairWritesTheLinesFile() {
    LinePairRig rig;
    LinePair& p = *rig.pair;
    p.settings.CheckTexto = false;
    p.writeCallerTextFile(1, "2112345678");
    QVERIFY(!QFileInfo::exists(CallerTextFile::defaultFileName(1)));

    p.settings.CheckTexto = true;
    p.writeCallerTextFile(2, "");
    QVERIFY(!QFileInfo::exists(CallerTextFile::defaultFileName(2)));
    p.writeCallerTextFile(2, "2112345678");
    QCOMPARE(bytesOf(QDir(m_home.path()).filePath("BinaLinha2.txt")), QByteArray("2112345678\r\n"));
    QVERIFY(!QFileInfo::exists(CallerTextFile::defaultFileName(1)));

    const QString named = rig.dir.filePath("caixa1.txt");
    rig.files->IniConfigGlobal.writeString("LINHAS_1e2", "ArqTexto1", named);
    p.writeCallerTextFile(1, "1133334444");
    QCOMPARE(bytesOf(named), QByteArray("1133334444\r\n"));
    rig.files->IniConfigGlobal.writeString("LINHAS_1e2", "ArqTexto1", rig.dir.filePath("sem/pasta.txt"));
    p.writeCallerTextFile(1, "1133334444");
    QVERIFY(!QFileInfo::exists(rig.dir.filePath("sem")));
    QVERIFY(MessageBox::takeShown().isEmpty());
  }

  // The option comes back with the settings and enables the names button;
  // the box switches the writing at once.
  void optionRestoredAndSwitched() {
    LinePairRig rig;
    rig.files->IniConfigGlobal.writeString("LINHAS_1e2", "CheckTexto", "1");
    auto form = makeForm(rig);
    QVERIFY(form->CheckTexto->isChecked());
    QVERIFY(form->btGeraTexto->isEnabled());
    form->show();
    form->CheckTexto->click();
    QVERIFY(!form->btGeraTexto->isEnabled());
    rig.pair->writeCallerTextFile(1, "2112345678");
    QVERIFY(!QFileInfo::exists(CallerTextFile::defaultFileName(1)));
    form->CheckTexto->click();
    rig.pair->writeCallerTextFile(1, "2112345678");
    QVERIFY(QFileInfo::exists(CallerTextFile::defaultFileName(1)));
  }

  // The dialog shows the pair's names; "Pastas..." stores a name at once,
  // "Ok" stores the names that are not blank.
  void namesDialog() {
    LinePairRig rig;
    const SettingsFile& g = rig.files->IniConfigGlobal;
    g.writeString("LINHAS_1e2", "ArqTexto2", "/tmp/antigo2.txt");
    auto form = makeForm(rig);
    form->show();
    form->CheckTexto->click();
    TFormConfigTexto* d = form->formConfigTexto();
    const QString chosen = rig.dir.filePath("escolhido");
    QStringList seen;
    QTimer::singleShot(0, d, [&] {
      seen << d->Label1->text() << d->Label2->text() << d->Edit1->text() << d->Edit2->text();
      FileDialog::setNextFileName(chosen);
      d->Button1->click();
      seen << d->Edit1->text();
      d->reject();
    });
    form->btGeraTexto->click();
    QCOMPARE(seen, (QStringList{"Nome do arquivo texto a ser gerado para LINHA 1",
                                "Nome do arquivo texto a ser gerado para LINHA 2", CallerTextFile::defaultFileName(1),
                                "/tmp/antigo2.txt", chosen + ".txt"}));
    // Closed without "Ok", the chosen name holds.
    QCOMPARE(g.readString("LINHAS_1e2", "ArqTexto1"), chosen + ".txt");

    QTimer::singleShot(0, d, [&] {
      d->Edit1->setText("/tmp/novo1.txt");
      d->Edit2->setText("   ");
      d->Button3->click();
    });
    form->btGeraTexto->click();
    QCOMPARE(g.readString("LINHAS_1e2", "ArqTexto1"), QStringLiteral("/tmp/novo1.txt"));
    QCOMPARE(g.readString("LINHAS_1e2", "ArqTexto2"), QStringLiteral("/tmp/antigo2.txt"));
  }
};

FRUMENTO_TEST_MAIN(TstCallerTextFile)
#include "tst_callertextfile.moc"
