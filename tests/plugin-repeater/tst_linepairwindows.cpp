// The windows of lines 3-4 and 5-6: the line-pair window in its earlier
// design, driven as a user would.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include "audio/WaveExCtrl.h"
#include "platform/Clock.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "plugin-repeater/FormA.h"
#include "plugin-repeater/PairTraits.h"
#include "plugin-repeater/RepeaterCommands.h"
#include "tests/common/TestBase.h"
#include "tests/plugin-repeater/LinePairFixture.h"
#include "tests/plugin-repeater/PairRig.h"

class TstLinePairWindows : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { initRepeaterTests(); }
  void init() {
    MessageBox::clear();
    lineMonitor().firstRunMark = false;
    Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(14, 5, 33)));
  }
  void cleanup() { Clock::setFixed(QDateTime()); }

  void constants_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("bracket");
    QTest::newRow("lines 3-4") << 1 << "FormB"
                               << "[Linhas 3 e 4]";
    QTest::newRow("lines 5-6") << 2 << "FormC"
                               << "[Linhas 5 e 6]";
  }
  // Each window shows its own pair; it has the line count instead of the
  // adapter type, no ring limits, no tests page, and never asks to set up
  // the sound card on a first run.
  void constants() {
    QFETCH(int, index);
    QFETCH(QString, object);
    QFETCH(QString, bracket);
    PairRig r(index);
    TFormA& f = *r.form;
    QCOMPARE(f.objectName(), object);
    QCOMPARE(f.windowTitle(), lineMonitor().NomeProduto + u' ' + bracket);
    QCOMPARE(f.PageControl1->tabText(f.PageControl1->indexOf(f.TabREPEATER)), "Repeaters  " + bracket);
    QCOMPARE(f.PageControl1->indexOf(f.TabSheet1), -1);
    QVERIFY(f.CBChannel);
    QVERIFY(f.findChild<QGroupBox*>("GBTipoAdp")->isHidden());
    QVERIFY(f.line[0].SpinLimiteRing->isHidden());
    QCOMPARE(f.line[0].edNomeCanal->text(), QStringLiteral("Linha 1"));
    QCOMPARE(f.line[1].edNomeCanal->text(), QStringLiteral("Linha 2"));
    QCOMPARE(f.CheckOffDial->text(), QStringLiteral("Ao iniciar uma chamada, finalizar gravação em curso"));
    QCOMPARE(f.earlier[1].group->title(), QStringLiteral(" Amplificador de volume Linha 2"));
    QVERIFY(MessageBox::takeShown().isEmpty());
    QCOMPARE(r.pair->commands()->TimerCMD.interval(), 100);
    QCOMPARE(r.pair->commands()->TimerTCPInit.interval(), 1000);
    QCOMPARE(r.pair->recorder(1)->lineFolder(),
             r.pair->settings.EditPasta + QStringLiteral("Linha%1(Linha 1)").arg(2 * index + 1));
  }

  // "1 Linha" watches and records the first line only, hides the second
  // line's panel and is stored as "QTDLinha" 1, with the window's own keys.
  void oneLine() {
    PairRig r(1);
    TFormA& f = *r.form;
    f.show();
    f.CBChannel1->click();
    QVERIFY(!f.PanelLinha2->isVisible());
    QCOMPARE(r.pair->adapterIndex, 0);
    f.btApply1->click();
    MessageBox::takeShown();
    QCOMPARE(r.files->IniConfig.readString(r.section, "QTDLinha"), QStringLiteral("1"));
    QVERIFY(!r.files->IniConfigGlobal.keys(r.section).contains("CBTipoAdp"));
    QVERIFY(!r.files->IniConfigGlobal.keys(r.section).contains("SpinLimiteRing1"));
    QCOMPARE(r.files->IniConfigGlobal.readString(r.section, "TrackBarAmp2"), QStringLiteral("2"));
    QCOMPARE(r.files->IniConfigGlobal.readString(r.section, "OffHook1"), QStringLiteral("-55"));
    // The second line of a one-line card takes no part in the voice start.
    r.pair->recordingOptions.CheckAutoRec = true;
    r.pair->recorder(2)->voicePeak(-20, 900, 0);
    QVERIFY(!r.pair->recorder(2)->VoiceArmed);
    f.hide();
  }

  // Capture does not start before the number of lines is chosen.
  void lineCountNeeded() {
    PairRig r(2);
    TFormA& f = *r.form;
    r.pair->deviceIndex = 0;
    r.pair->deviceText = QStringLiteral("Placa A");
    f.BnStart->click();
    const QList<MessageBox::Shown> shown = MessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown[0].text.startsWith("Você deve selecionar a \"QUANTIDADE DE LINHAS\" para esta placa de som."));
    QCOMPARE(shown[0].title, QStringLiteral("Configurações da placa de som"));
    QVERIFY(!r.pair->capture()->IsRecording());
  }

  void storedValuesShown_data() {
    QTest::addColumn<int>("index");
    QTest::newRow("lines 3-4") << 1;
    QTest::newRow("lines 5-6") << 2;
  }
  // The European FSK boxes and the amplifier come back from the settings
  // when the program starts again; an off-hook level at voice level is
  // replaced.
  void storedValuesShown() {
    QFETCH(int, index);
    PairRig r(index, [](PairBase& rig) {
      const SettingsFile& g = rig.files->IniConfigGlobal;
      g.writeString(rig.section, "PEuropeu1", "1");
      g.writeString(rig.section, "Amplificador2", "1");
      g.writeString(rig.section, "TrackBarAmp2", "7");
      g.writeString(rig.section, "OffHook1", "-29");
      g.writeString(rig.section, "OffHook2", "-30");
      rig.files->IniConfig.writeString(rig.section, "QTDLinha", "2");
    });
    TFormA& f = *r.form;
    QVERIFY(f.earlier[0].chkEuropa->isChecked());
    QVERIFY(!f.earlier[1].chkEuropa->isChecked());
    QVERIFY(f.earlier[1].CheckAmp->isChecked());
    QCOMPARE(f.earlier[1].TrackBarAmp->value(), 7);
    QCOMPARE(f.earlier[1].lbPercent->text(), QStringLiteral("28%"));
    QCOMPARE(f.earlier[0].SpinOffHook->value(), -55);
    QCOMPARE(f.earlier[1].SpinOffHook->value(), -30);
    QVERIFY(f.CBChannel2->isChecked());
  }

  // An amplifier change not applied yet gives way to the stored values at
  // the next recording start of that line.
  void amplifierReadAtStart() {
    PairRig r(1);
    TFormA& f = *r.form;
    f.earlier[0].CheckAmp->click();
    f.earlier[0].TrackBarAmp->setValue(12);
    QVERIFY(f.btApply1->isEnabled());
    QVERIFY(r.pair->recorder(1)->StartL());
    QVERIFY(!r.pair->recorder(1)->amplifier);
    QCOMPARE(r.pair->recorder(1)->amplifierPosition, 2);
    // The boxes show what the recording took; the other line's are untouched.
    QVERIFY(!f.earlier[0].CheckAmp->isChecked());
    QCOMPARE(f.earlier[0].TrackBarAmp->value(), 2);
    QCOMPARE(f.earlier[0].lbPercent->text(), QStringLiteral("8%"));
    QCOMPARE(f.earlier[1].TrackBarAmp->value(), 2);
    QVERIFY(!f.earlier[0].CHKSpectrum->isEnabled());
    r.pair->recorder(1)->finishNow();
    QVERIFY(f.earlier[0].CHKSpectrum->isEnabled());
  }

  // A test recording on line 4 holds back every start of lines 3 and 4
  // until "Parar"; its file is listed and can be deleted.
  void testRecording() {
    PairRig r(1);
    TFormA& f = *r.form;
    f.show();
    f.earlier[1].btRecTest->click();
    const QString file = r.day(4, 2) + QStringLiteral("TEST-LINHA2-14h05h33.mp3");
    QCOMPARE(r.pair->recorder(2)->writerFile(), file);
    QVERIFY(!f.earlier[1].btRecTest->isEnabled());
    QVERIFY(f.earlier[1].bsStopTestRec->isEnabled());
    QVERIFY(!r.pair->recorder(1)->StartL());
    f.earlier[1].bsStopTestRec->click();
    QCOMPARE(f.CBFileTestOut->currentText(), file);
    QVERIFY(QFileInfo::exists(file));
    QVERIFY(r.pair->recorder(1)->StartL());
    r.pair->recorder(1)->finishNow();
    f.Button3->click();
    QVERIFY(!QFileInfo::exists(file));
    QCOMPARE(f.CBFileTestOut->count(), 0);
    f.hide();
  }

  // Showing the window ends a test recording, never a call recording.
  void showingKeepsCallRecordings() {
    PairRig r(2);
    TFormA& f = *r.form;
    QVERIFY(r.pair->recorder(1)->StartL());
    QVERIFY(r.pair->recorder(2)->btRecTestClick());
    f.show();
    QVERIFY(r.pair->recorder(1)->Recording);
    QVERIFY(!r.pair->recorder(1)->TimerSalveDeleteFile.isActive());
    QVERIFY(!r.pair->recorder(2)->Recording);
    QCOMPARE(f.CBFileTestOut->count(), 1);
    f.hide();
  }

  // While the recordings page is selected no recording of the pair starts;
  // the window of lines 3-6 keeps its page when hidden.
  void recordingsPageBlocks() {
    PairRig r(1);
    TFormA& f = *r.form;
    f.show();
    f.PageControl1->setTabVisible(f.PageControl1->indexOf(f.TabRecord), true);
    f.PageControl1->setCurrentWidget(f.TabRecord);
    QVERIFY(!r.pair->recorder(1)->StartL());
    QVERIFY(!r.pair->recorder(2)->StartL());
    f.hide();
    QCOMPARE(f.PageControl1->currentWidget(), f.TabRecord);
    QVERIFY(r.pair->recorder(2)->StartL());
  }

  // The diagnostics buttons start, pause, resume and stop a line's
  // recording by hand and show what it reports.
  void recordingByHand() {
    PairRig r(0);
    TFormA& f = *r.form;
    TFormA::RecordingDiagnostics& d = f.recordingDiagnostics[0];
    d.StartL->click();
    CallRecorder* rec = r.pair->recorder(1);
    QVERIFY(rec->Recording);
    QCOMPARE(d.lbInfFinal->text(), QStringLiteral("Linha1 - Gravando..."));
    QVERIFY(!f.line[0].cbBitRat->isEnabled());
    QVERIFY(f.line[1].cbBitRat->isEnabled());
    d.PauseL->click();
    QCOMPARE(d.lbInfFinal->text(), QStringLiteral("Linha1 - PAUSADA !"));
    d.PauseL->click();
    QCOMPARE(d.lbInfFinal->text(), QStringLiteral("Linha1 - RESUME !"));
    d.StopL->click();
    QVERIFY(rec->TimerSalveDeleteFile.isActive());
    rec->TimerSalveDeleteFileTimer();
    QCOMPARE(d.lbInfFinal->text(), QStringLiteral("Linha 1 - Arquivo finalizado: DELETADO (0) sgs"));
    QVERIFY(f.line[0].cbBitRat->isEnabled());
  }

  // The folder chooser takes the chosen folder with a closing "/" for the
  // next recordings.
  void folderChoice() {
    PairRig r(1);
    TFormA& f = *r.form;
    const QString chosen = r.dir.filePath(QStringLiteral("Gravacoes"));
    QDir().mkpath(chosen);
    FileDialog::setNextFileName(chosen);
    f.findChild<QPushButton*>(QStringLiteral("btSelePasta"))->click();
    QCOMPARE(f.EditPasta->text(), chosen + u'/');
    QVERIFY(f.btApply1->isEnabled());
    QVERIFY(r.pair->recorder(1)->StartL());
    QVERIFY(r.pair->recorder(1)->writerFile().startsWith(chosen + QStringLiteral("/Linha3(Linha 1)/12-12-2026/")));
    r.pair->recorder(1)->finishNow();
  }

  // The automatic-mode switches grey the settings that do not apply.
  void automaticModeSwitches() {
    PairRig r(0);
    TFormA& f = *r.form;
    f.show();
    QVERIFY(!f.CheckAutoRec->isChecked());
    f.CheckAutoRec->click();
    QVERIFY(f.CheckOffTom->isEnabled() && f.SpinPause->isEnabled() && f.SpinStop->isEnabled());
    f.CheckAutoRec->click();
    QVERIFY(!f.CheckOffTom->isEnabled() && !f.CheckOffDial->isEnabled() && !f.SpinStop->isEnabled());
    f.CheckAutoRec->click();
    f.CheckOffHook->setVisible(true);
    f.CheckOffHook->click();
    QVERIFY(!f.SpinPause->isEnabled());
    QVERIFY(f.CheckOffTom->isEnabled());
    QVERIFY(f.btApply1->isEnabled());
    f.hide();
  }

  void allPairs_data() {
    QTest::addColumn<int>("index");
    QTest::newRow("lines 1-2") << 0;
    QTest::newRow("lines 3-4") << 1;
    QTest::newRow("lines 5-6") << 2;
  }

  // The activity light goes out for good once the pair's watchdog counter
  // reaches 16; below that it keeps blinking.
  void watchdogPutsTheLightOut_data() { allPairs_data(); }
  void watchdogPutsTheLightOut() {
    QFETCH(int, index);
    PairRig r(index);
    TFormA& f = *r.form;
    auto* light = f.findChild<QLabel*>(QStringLiteral("Image1"));
    QVERIFY(light);
    int& counter = lineMonitor().*(pairTraits(index).watchdogCounter);
    counter = 15;
    // Ticks every 5 ms here instead of every second.
    QSignalSpy ticks(&f.TimerLed, &QTimer::timeout);
    f.TimerLed.start(5);
    QTRY_VERIFY(ticks.size() >= 4);
    QVERIFY(f.TimerLed.isActive());
    counter = 16;
    QTRY_VERIFY(!f.TimerLed.isActive());
    QVERIFY(!light->isVisibleTo(&f));
    // Out for good: nothing is left to tick.
    const qsizetype out = ticks.size();
    QCoreApplication::processEvents();
    QVERIFY(!f.TimerLed.isActive());
    QCOMPARE(ticks.size(), out);
    counter = 0;
  }

  // The frequency boxes of line 1 are EditFreqA1/EditFreqA2, of line 2
  // EditFreqB1/EditFreqB2, each showing the frame's two frequencies.
  void frequencyBoxes_data() { allPairs_data(); }
  void frequencyBoxes() {
    QFETCH(int, index);
    PairRig r(index);
    TFormA& f = *r.form;
    r.pair->status(1)->PTDecoderSpectrumData(700, 1209);
    r.pair->status(2)->PTDecoderSpectrumData(941, 1477);
    const QList<std::pair<const char*, const char*>> boxes = {
        {"EditFreqA1", "700"}, {"EditFreqA2", "1209"}, {"EditFreqB1", "941"}, {"EditFreqB2", "1477"}};
    for (const auto& [name, text] : boxes) {
      auto* box = f.findChild<QLineEdit*>(QLatin1String(name));
      QVERIFY2(box, name);
      QCOMPARE(box->text(), QLatin1String(text));
    }
  }

  // The diagnostics page shows each line's counters while it is the page
  // shown; the earlier windows' quiet threshold is the off-hook level + 2.
  void diagnosticsCounters_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("minimum");
    QTest::newRow("lines 1-2") << 0 << "0";
    QTest::newRow("lines 3-4") << 1 << "-38";
  }
  void diagnosticsCounters() {
    QFETCH(int, index);
    QFETCH(QString, minimum);
    PairRig r(index);
    TFormA& f = *r.form;
    r.pair->settings.OffHook1 = -40;
    auto* pages = f.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    QVERIFY(pages);
    pages->setCurrentWidget(f.findChild<QWidget*>(QStringLiteral("TabSuporte")));
    LineStatus* s = r.pair->status(1);
    s->data().RingCount = 2;
    s->data().SilentPeaks = 4;
    r.pair->recorder(1)->VoicePeaks = 3;
    r.pair->recorder(1)->VoiceTicks = 7;
    s->WaveViewPeak(-35);
    auto text = [&f](const char* name) {
      auto* l = f.findChild<QLabel*>(QLatin1String(name));
      return l ? l->text() : QStringLiteral("(missing)");
    };
    QCOMPARE(text("lbMin1"), minimum);
    QCOMPARE(text("lbMax1"), QStringLiteral("15"));  // 50 - |-35|
    QCOMPARE(text("lbRingCount1"), QStringLiteral("2"));
    QCOMPARE(text("lbSilentPeaks1"), QStringLiteral("4"));
    QCOMPARE(text("lbVoiceTicks1"), QString::number(r.pair->recorder(1)->VoiceTicks));
    QCOMPARE(text("lbVoicePeaks2"), QStringLiteral("0"));
  }

  // "Tempo Flash" takes 50 to 5000 ms.
  void flashTimeRange() {
    PairRig r(0);
    auto* spin = r.form->findChild<QSpinBox*>(QStringLiteral("SpinFlash"));
    QVERIFY(spin);
    QCOMPARE(spin->minimum(), 50);
    QCOMPARE(spin->maximum(), 5000);
  }
};

FRUMENTO_TEST_MAIN(TstLinePairWindows)
#include "tst_linepairwindows.moc"
