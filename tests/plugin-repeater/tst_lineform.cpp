// The window of lines 1 and 2 driven as a user would: settings applied
// through "Aplicar" survive a restart, the restart hint after a change of
// the number of lines, a recordings folder that cannot be made, and the
// removal of the pair.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "platform/MessageBox.h"
#include "plugin-repeater/FormA.h"
#include "tests/common/TestBase.h"
#include "tests/plugin-repeater/LinePairFixture.h"

namespace {
// Builds the window over the rig's pair and options, with the rig's temporary folder as the
// program folder, given with a trailing slash. It then stops the window's two timers so that their
// timed work does not run while the test drives the window itself.
std::unique_ptr<TFormA> makeForm(LinePairRig& rig) {
  auto form = std::make_unique<TFormA>(rig.pair.get(), rig.options.get());
  form->FormCreate(rig.dir.path() + u'/');
  form->TimerFecha.stop();
  form->TimerRearma.stop();
  return form;
}
}  // namespace

class TstLineForm : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { initRepeaterTests(); }
  void init() {
    MessageBox::clear();
    lineMonitor().firstRunMark = false;
    lineMonitor().DeviceLines12.clear();
  }

  void appliedSettingsSurviveARestart() {
    LinePairRig rig;
    {
      // The closing brace destroys this first window, so the second run below keeps nothing of it
      // in memory and can only learn from the saved file.
      auto form = makeForm(rig);
      form->show();
      QVERIFY(form->chkRing->isChecked());
      QVERIFY(!form->btApply1->isEnabled());
      // chkRing starts ticked, so this click unticks it, and the file then stores "0".
      form->chkRing->click();
      form->line[0].edNomeCanal->clear();
      QTest::keyClicks(form->line[0].edNomeCanal, QStringLiteral("Caixa-1 !"));
      QTest::keyClicks(form->EditDDDLocal, QStringLiteral("11"));
      QVERIFY(form->btApply1->isEnabled());
      // A successful apply disables the button again until the next change.
      form->btApply1->click();
      QVERIFY(!form->btApply1->isEnabled());
      // A fresh installation has no number of lines stored yet.
      QCOMPARE(MessageBox::takeShown().size(), 1);
      form->hide();
    }
    const SettingsFile& g = rig.files->IniConfigGlobal;
    QCOMPARE(g.readString("LINHAS_1e2", "chkRing"), QStringLiteral("0"));
    // Only letters, digits and "-" are taken.
    QCOMPARE(g.readString("LINHAS_1e2", "LineName1"), QStringLiteral("Caixa-1"));
    QCOMPARE(g.readString("GLOBAL", "DDDLocal"), QStringLiteral("11"));
    // Each line's recordings go into a folder under EditPasta named after the line, here
    // "Linha1(Caixa-1)".
    QVERIFY(QFileInfo(rig.pair->settings.EditPasta + QStringLiteral("Linha1(Caixa-1)")).isDir());

    // The second rig gets its settings only from a copy of the first rig's global file.
    // QFile::copy will not overwrite an existing file, so the file is removed first.
    LinePairRig again;
    QFile::remove(again.files->IniConfigGlobal.fileName());
    QVERIFY(QFile::copy(g.fileName(), again.files->IniConfigGlobal.fileName()));
    auto form = makeForm(again);
    QVERIFY(!form->chkRing->isChecked());
    QCOMPARE(form->line[0].edNomeCanal->text(), QStringLiteral("Caixa-1"));
    QCOMPARE(form->GBDiaginL1->title(), QStringLiteral("Diagnósticos e testes Caixa-1"));
    QCOMPARE(lineMonitor().LocalAreaCode, QStringLiteral("11"));
  }

  // A change of the number of lines in use asks for a restart, once.
  void restartHint() {
    LinePairRig rig;
    rig.files->IniConfig.writeString("LINHAS_1e2", "QTDLinha", "2");
    auto form = makeForm(rig);
    form->show();
    // Because QTDLinha is already stored, a change that leaves the number of lines alone shows no
    // box at all, unlike the fresh install in the first test.
    form->chkRing->click();
    form->btApply1->click();
    QVERIFY(MessageBox::takeShown().isEmpty());
    form->CBTipoAdp->setCurrentIndex(0);
    emit form->CBTipoAdp->activated(0);
    QVERIFY(form->lbInfQTDLinha1->isVisible());
    QVERIFY(!form->PanelLinha2->isVisible());
    form->btApply1->click();
    QCOMPARE(textos(MessageBox::takeShown()),
             QStringList{"Configurações salvas com sucesso!\r\n\r\nTalvez seja necessário reiniciar o PlugIn Zelto "
                         "Repeaters 6L para que algumas configurações façam efeito"});
    QCOMPARE(rig.files->IniConfig.readString("LINHAS_1e2", "QTDLinha"), QStringLiteral("1"));
    // A second apply with the number of lines unchanged shows nothing, so the hint appears once.
    form->chkRing->click();
    form->btApply1->click();
    QVERIFY(MessageBox::takeShown().isEmpty());
    form->hide();
  }

  // The folder is checked first: the box, nothing written, sending as it was.
  void folderThatCannotBeMade() {
    LinePairRig rig;
    auto form = makeForm(rig);
    form->show();
    rig.pair->lines[0].sending = true;
    form->line[0].ChBoxTCP->setChecked(true);
    // A plain file at "arquivo" means no folder can be made at "arquivo/MP3".
    writeFile(rig.dir.filePath(QStringLiteral("arquivo")), "not a folder");
    const QByteArray before = bytesOf(rig.files->IniConfigGlobal.fileName());
    form->EditPasta->setText(rig.dir.filePath(QStringLiteral("arquivo/MP3")));
    form->btApply1->click();
    const QList<MessageBox::Shown> boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes[0].text.startsWith(QStringLiteral("Não foi possível criar as pastas de gravações em ")));
    QCOMPARE(bytesOf(rig.files->IniConfigGlobal.fileName()), before);
    QVERIFY(rig.pair->lines[0].sending);
    // The button stays enabled, so the user can correct the folder and try again.
    QVERIFY(form->btApply1->isEnabled());
    form->hide();
  }

  void removal() {
    LinePairRig rig;
    rig.files->IniConfig.writeString("LINHAS_1e2", "DeviceName", "Placa A");
    rig.files->IniConfigGlobal.writeString("LINHAS_1e2", "Volume", "40");
    rig.files->IniConfigGlobal.writeString("GLOBAL", "DDDLocal", "11");
    rig.files->IniConfigIP.writeString("LISTAGEM_IP_LINHA_1", "10.0.0.5:6511", "1");
    rig.files->IniConfigIP.writeString("LISTAGEM_IP_LINHA_3", "10.0.0.6:6513", "1");
    auto form = makeForm(rig);
    form->show();
    MessageBox::setNextAnswer(MessageBox::Yes);
    // QAbstractButton::click does nothing on a disabled button, so the button is enabled first.
    form->btRemover->setEnabled(true);
    form->btRemover->click();
    QVERIFY(!form->isVisible());
    QVERIFY(!rig.files->IniConfig.hasSection("LINHAS_1e2"));
    QVERIFY(!rig.files->IniConfigGlobal.hasSection("LINHAS_1e2"));
    QCOMPARE(rig.files->IniConfigGlobal.readString("GLOBAL", "DDDLocal"), QStringLiteral("11"));
    QVERIFY(!rig.files->IniConfigIP.keys("LISTAGEM_IP_LINHA_1").contains("10.0.0.5:6511"));
    QVERIFY(rig.files->IniConfigIP.hasSection("LISTAGEM_IP_LINHA_3"));
    QCOMPARE(form->CbDevices->count(), 0);
    QVERIFY(lineMonitor().DeviceLines12.isEmpty());
  }
};

FRUMENTO_TEST_MAIN(TstLineForm)
#include "tst_lineform.moc"
