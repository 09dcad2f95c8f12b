// Details of the three line-pair windows as a user meets them: the hook
// memos, the flash box's caption, the source list while a card's controls
// load, "Aplicar" when the window opens, the automatic-mode options, the
// ring limit's caption, the handshake of lines 3-6 after an address
// change, the pair named by "Remover linhas", the volume after its automatic
// adjustment, the tab bar after the recordings page, the microphone hints
// of the line count and the settings the recordings and network pages copy.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>
#include <utility>

#include "platform/MessageBox.h"
#include "plugin-repeater/FormA.h"
#include "plugin-repeater/PairTraits.h"
#include "tests/common/TestBase.h"
#include "tests/plugin-repeater/LinePairFixture.h"
#include "tests/plugin-repeater/PairRig.h"

class TstLineWindowDetails : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { initRepeaterTests(); }
  void init() {
    MessageBox::clear();
    lineMonitor().firstRunMark = false;
  }
  void cleanup() { initRepeaterTests(); }

  // One pair of memos for both lines of the hook adapter: what line 1 wrote
  // stays while line 2 goes on reporting its levels.
  void hookMemosKeepWhatALineWrote() {
    PairRig r(0);
    TFormA& f = *r.form;
    QCOMPARE(f.chkFlash1->text(), QStringLiteral("Minha linha possui FLASH ->"));
    r.pair->ControlHookMode = true;
    LineStatus* line1 = r.pair->status(1);
    LineStatus* line2 = r.pair->status(2);
    // A beep train: the handset was lifted.
    line1->PTDecoderToneDetected(1);
    line1->WaveViewPeak(-20);
    line1->PTDecoderToneDetected(1);
    line1->WaveViewPeak(-20);
    line1->PTDecoderToneDetected(1);
    QCOMPARE(line1->edSTATUS, QStringLiteral("ON HOOK"));
    line2->WaveViewPeak(-40);
    QCOMPARE(f.Memo4->toPlainText(), QStringLiteral("On Hook"));
    // High tone, then low: hung up at the flash timer's first tick.
    line1->PTDecoderToneDetected(2);
    line1->PTDecoderToneDetected(3);
    QTRY_COMPARE(line1->edSTATUS, QStringLiteral("OFF HOOK"));
    line2->WaveViewPeak(-40);
    QCOMPARE(f.Memo3->toPlainText(), QStringLiteral("No gancho"));
    QCOMPARE(f.Memo4->toPlainText(), QString());
    // "Limpa" empties both for good.
    f.findChild<QPushButton*>(QStringLiteral("Button5"))->click();
    line2->WaveViewPeak(-40);
    QCOMPARE(f.Memo3->toPlainText(), QString());
  }

  // While a card's mixer is read the source list says so, greyed; then it
  // is a list to choose from again.
  void sourceListWaitsWhileTheCardLoads() {
    PairRig r(0);
    TFormA& f = *r.form;
    QString text;
    bool editable = false, enabled = true, read = false;
    // The card's sources are read first; the capture starts after.
    r.mixer.reading = [&](int, int) {
      if (!std::exchange(read, true)) {
        text = f.CBList->currentText();
        editable = f.CBList->isEditable();
        enabled = f.CBList->isEnabled();
      }
      MixerVolume v;
      v.hasVolume = true;
      v.selectMode = 0;
      return v;
    };
    emit f.CbDevices->activated(0);
    QCOMPARE(text, QStringLiteral("AGUARDE... Carregando controles..."));
    QVERIFY(editable);
    QVERIFY(!enabled);
    QVERIFY(!f.CBList->isEditable());
    QVERIFY(f.CBList->isEnabled());
    r.pair->BnStopClick();
  }

  void allPairs_data() {
    QTest::addColumn<int>("index");
    QTest::newRow("lines 1-2") << 0;
    QTest::newRow("lines 3-4") << 1;
    QTest::newRow("lines 5-6") << 2;
  }

  // Each pair's window fits a 1024x768 screen under a 32-pixel panel, with
  // room for a title bar and borders, on every page and with either kind of
  // line choice, and opens whole on it: every button shown lies within the
  // window. On a screen smaller than the window its title bar and its left
  // side stay on the screen.
  void windowFitsTheScreen_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("adapter");
    for (int index = 0; index < 3; ++index)
      for (int adapter : {0, 1, 2}) {
        if (index > 0 && adapter == 2) continue;  // only lines 1-2 take the hook adapter
        QTest::addRow("lines %d-%d, adapter %d", 2 * index + 1, 2 * index + 2, adapter) << index << adapter;
      }
  }
  void windowFitsTheScreen() {
    QFETCH(int, index);
    QFETCH(int, adapter);
    // Every page, the diagnostics too.
    lineMonitor().diagnostics = true;
    const auto restore = qScopeGuard([] { lineMonitor().diagnostics = false; });
    PairRig r(index);
    TFormA& f = *r.form;
    if (index == 0) {
      f.CBTipoAdp->setCurrentIndex(adapter);
      emit f.CBTipoAdp->activated(adapter);
    } else {
      f.findChild<QGroupBox*>(QStringLiteral("CBChannel"))->findChildren<QRadioButton*>().at(adapter)->click();
    }
    const QRect screen(0, 32, 1024, 768 - 32);
    const QSize titleAndBorders(2 * 4, 32 + 4);
    f.show();
    for (int page = 0; page < f.PageControl1->count(); ++page) {
      f.PageControl1->setTabVisible(page, true);
      f.PageControl1->setCurrentIndex(page);
      f.centreIn(screen);
      QCoreApplication::processEvents();
      const QString where = f.PageControl1->tabText(page);
      QVERIFY2(f.width() + titleAndBorders.width() <= screen.width() &&
                   f.height() + titleAndBorders.height() <= screen.height(),
               qPrintable(QStringLiteral("%1: %2x%3").arg(where).arg(f.width()).arg(f.height())));
      QVERIFY2(screen.contains(QRect(f.pos(), f.size() + titleAndBorders)), qPrintable(where));
      for (QAbstractButton* b : f.findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(&f) || !b->isVisible()) continue;
        const QRect at(b->mapTo(&f, QPoint()), b->size());
        QVERIFY2(f.rect().contains(at), qPrintable(where + u' ' + b->objectName() + u' ' + b->text()));
      }
    }
    // A smaller screen: the window's top left corner stays on it.
    f.centreIn(QRect(0, 0, 640, 480));
    QCOMPARE(f.pos(), QPoint(0, 0));
    f.hide();
  }

  // A window opens with nothing to apply, whatever was enabled in hiding.
  void applyOffWhenTheWindowOpens_data() { allPairs_data(); }
  void applyOffWhenTheWindowOpens() {
    QFETCH(int, index);
    PairRig r(index);
    TFormA& f = *r.form;
    f.EditDDDLocal->setText(QStringLiteral("21"));
    QVERIFY(f.btApply1->isEnabled());
    f.show();
    QVERIFY(!f.btApply1->isEnabled());
    f.EditDDDLocal->setText(QStringLiteral("11"));
    QVERIFY(f.btApply1->isEnabled());
    f.hide();
  }

  // Automatic recording stored off greys the options that depend on it
  // from the start; stored on, they are there to change.
  void automaticOptionsFollowTheStoredMode_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("automatic");
    for (int index = 0; index < 3; ++index)
      for (bool automatic : {false, true})
        QTest::addRow("%s, %s", pairTraits(index).caption, automatic ? "automatic" : "manual") << index << automatic;
  }
  void automaticOptionsFollowTheStoredMode() {
    QFETCH(int, index);
    QFETCH(bool, automatic);
    PairRig r(index, [automatic](PairBase& b) {
      b.files->IniConfigGlobal.writeBool(b.section, QStringLiteral("CheckAutoRec"), automatic);
    });
    TFormA& f = *r.form;
    for (QWidget* w : std::initializer_list<QWidget*>{f.CheckOffTom, f.CheckOffDial, f.SpinPause, f.SpinStop, f.lbPause,
                                                      f.lbStop, f.lbPauseSgs, f.lbStopSgs})
      QVERIFY2(w->isEnabled() == automatic, qPrintable(w->objectName() + u' ' + w->property("text").toString()));
    QVERIFY(f.CheckOffRing->isEnabled());
    QVERIFY(f.SpinMin->isEnabled());
    f.CheckAutoRec->click();
    QCOMPARE(f.CheckOffTom->isEnabled(), !automatic);
    QCOMPARE(f.lbStop->isEnabled(), !automatic);
  }

  // Shrunk to its smallest, a window still shows whole what its line boxes
  // hold: a caller with category and area code, a caller's name, the line's name.
  void lineBoxesShowTheirTextWhole_data() { allPairs_data(); }
  void lineBoxesShowTheirTextWhole() {
    QFETCH(int, index);
    PairRig r(index);
    TFormA& f = *r.form;
    f.show();
    for (TFormA::LineControls& l : f.line) {
      l.edNomeCanal->setText(QStringLiteral("Recepcao1"));
      l.EdSeq->setText(QStringLiteral("1(21)3232-1010"));
      l.EdFskFone->setText(QStringLiteral("21998765432"));
      l.EdFskNome->setText(QStringLiteral("PIZZARIA BELLA"));
      l.EdfskData->setText(QStringLiteral("15/03 14:05"));
      l.edSTATUS->setText(QStringLiteral("DISCANDO..."));
    }
    f.resize(f.minimumSizeHint());
    f.layout()->activate();
    for (const TFormA::LineControls& l : f.line)
      for (const QLineEdit* e : {l.edNomeCanal, l.EdSeq, l.EdFskFone, l.EdFskNome, l.EdfskData, l.edSTATUS})
        QVERIFY2(
            e->width() >= e->fontMetrics().horizontalAdvance(e->text()) + 8,
            qPrintable(QStringLiteral("%1: %2 px for \"%3\"").arg(e->objectName()).arg(e->width()).arg(e->text())));
    f.hide();
  }

  // The ring limit and its caption come and go together: the windows of
  // lines 3-6 have neither.
  void ringLimitCaption_data() { allPairs_data(); }
  void ringLimitCaption() {
    QFETCH(int, index);
    PairRig r(index);
    TFormA& f = *r.form;
    f.show();
    for (int n = 0; n < 2; ++n) {
      QCOMPARE(f.line[n].lbLimiteRing->text(), QStringLiteral("Frequencia RING"));
      QCOMPARE(f.line[n].lbLimiteRing->isVisible(), index == 0);
      QCOMPARE(f.line[n].SpinLimiteRing->isVisible(), index == 0);
    }
    f.hide();
  }

  // Lines 3-6 set a line up once more when this computer's address
  // changes, not again at each look that finds the same address.
  void addressChangeSetsTheLineUpOnce() {
    peer::Socket client;
    PairRig r(1, [&client](PairBase& b) {
      b.files->IniConfigGlobal.writeInteger(b.section, QStringLiteral("RemotePort1"), client.port());
    });
    TZeltoRepeater* repeater = r.pair->repeater(1);
    repeater->setMonitorTimerActive(false);
    r.pair->deviceIndex = 0;
    r.pair->lines[0].sending = true;
    QVERIFY(r.pair->ChBoxTCPClick(1));
    TZeltoRepeater::setAddressReader([](QString* host, QString* address) {
      *host = QStringLiteral("caixa");
      *address = QStringLiteral("192.0.2.7");
      return true;
    });
    for (int tick = 0; tick < 3; ++tick) repeater->monitorTick();
    r.pair->SendDataIP(1, QStringLiteral("L3_FIM"));
    int setUps = 0;
    QByteArray d;
    for (d = client.next(); !d.isEmpty() && d != peer::frame("L3_FIM"); d = client.next())
      setUps += d == peer::word(3, "_ZELTO_CONNECTED_WITH_SUCESS->");
    QCOMPARE(d, peer::frame("L3_FIM"));
    // The set-up of the box, then once for the new address.
    QCOMPARE(setUps, 2);
  }

  // Each window asks about its own pair before it removes it.
  void removalNamesItsOwnPair_data() { allPairs_data(); }
  void removalNamesItsOwnPair() {
    QFETCH(int, index);
    PairRig r(index);
    TFormA& f = *r.form;
    f.show();
    const QString pair = QStringLiteral("[Linhas %1 e %2]").arg(2 * index + 1).arg(2 * index + 2);
    MessageBox::setNextAnswer(MessageBox::No);
    f.btRemover->setEnabled(true);
    f.btRemover->click();
    const QList<MessageBox::Shown> boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, QStringLiteral("Confirma a remoção das linhas:  ") + pair +
                                QStringLiteral(" ?\r\n\r\nObs:\r\nElas poderão ser readicionadas a qualquer "
                                               "momento clicando\r\nno menu \"Adicionar linhas\" tela principal "
                                               "do aplicativo."));
    QCOMPARE(boxes[0].title, QStringLiteral("Remoção das linhas  ") + pair);
    QVERIFY(f.isVisible());
    QCOMPARE(f.btRemover->text(), QStringLiteral("Remover  ") + pair);
    f.hide();
  }

  // A dial tone too quiet for the line raises the volume by itself; the
  // window shows the volume the mixer was given.
  void volumeShownAfterItsAutomaticAdjustment_data() { allPairs_data(); }
  void volumeShownAfterItsAutomaticAdjustment() {
    QFETCH(int, index);
    PairRig r(index, [](PairBase& b) { b.files->IniConfig.writeInteger(b.section, QStringLiteral("QTDLinha"), 2); });
    TFormA& f = *r.form;
    QCOMPARE(f.lbVol->text(), QStringLiteral("25%"));
    r.pair->deviceIndex = 0;
    r.pair->deviceText = QStringLiteral("Placa A");
    QCOMPARE(r.pair->CbDevicesChange(), LinePair::DeviceResult::Changed);
    QTRY_VERIFY_WITH_TIMEOUT(r.options->TrackLB > 30, 20000);
    r.pair->BnStopClick();
    QTRY_VERIFY(!r.pair->capture()->IsRecording());
    QTRY_COMPARE(f.lbVol->text(), QString::number(r.options->TrackLB) + u'%');
    QCOMPARE(f.Track1->value(), r.options->TrackLB);
  }

  // Opened from the tray after the recordings page was used, the window
  // shows its audio page under the page's own caption and no other tab of
  // the four pages.
  void audioPageAfterTheRecordingsPage_data() { allPairs_data(); }
  void audioPageAfterTheRecordingsPage() {
    QFETCH(int, index);
    PairRig r(index);
    TFormA& f = *r.form;
    QTabBar* bar = f.PageControl1->tabBar();
    const auto shownTabs = [bar] {
      QStringList out;
      for (int i = 0; i < bar->count(); ++i)
        if (bar->isTabVisible(i)) out << bar->tabText(i) + (bar->tabRect(i).isEmpty() ? " (no room)" : "");
      return out;
    };
    QStringList recordTabs, audioTabs;
    QTimer::singleShot(0, &f, [&] {
      QLabel* record = f.findChild<QLabel*>(QStringLiteral("lbConfigRec"));
      QTest::mouseClick(record, Qt::LeftButton);
      recordTabs = shownTabs();
      f.btOK1->click();
    });
    f.showFromTray();
    QTimer::singleShot(0, &f, [&] {
      audioTabs = shownTabs();
      f.btCancelConfg->click();
    });
    f.showFromTray();
    const QString pair = r.form->traits().bracket();
    QCOMPARE(recordTabs.first(), QStringLiteral("Configurações de gravação  ") + pair);
    QCOMPARE(audioTabs.first(), QStringLiteral("Configurações de áudio  ") + pair);
    // The test page stays a tab of its own in the window of lines 1-2.
    QCOMPARE(audioTabs.size(), index == 0 ? 2 : 1);
    QCOMPARE(f.PageControl1->currentWidget(), f.TabAudio);
  }

  // "1 Linha" in the windows of lines 3-4 and 5-6 shows the hints for a
  // microphone input, as the one-line adapter type does in the window of
  // lines 1-2; two lines hide them.
  void microphoneHintsOfOneLine_data() { allPairs_data(); }
  void microphoneHintsOfOneLine() {
    QFETCH(int, index);
    PairRig r(index);
    TFormA& f = *r.form;
    f.show();
    const auto hintsShown = [&f] {
      return f.lbInfQTDLinha1->isVisible() && f.lbInfQTDLinha2->isVisible() && f.lbInfQTDLinha3->isVisible();
    };
    QVERIFY(!hintsShown());
    const auto choose = [&](int lines) {
      if (f.CBChannel) {
        (lines == 1 ? f.CBChannel1 : f.CBChannel2)->click();
      } else {
        f.CBTipoAdp->setCurrentIndex(lines - 1);
        emit f.CBTipoAdp->activated(lines - 1);
      }
    };
    choose(1);
    QVERIFY(hintsShown());
    QVERIFY(f.lbInfQTDLinha1->text().contains(QStringLiteral("\"Microfone\"")));
    QVERIFY(!f.PanelLinha2->isVisible());
    choose(2);
    QVERIFY(!f.lbInfQTDLinha1->isVisible());
    QVERIFY(f.PanelLinha2->isVisible());
    f.hide();
  }

  // The recordings and network pages show every setting they hold and give
  // it back: each value differs from the one a pair starts with.
  void pagesCopyTheirSettingsBothWays() {
    PairRig r(0);
    using S = LinePairSettings;
    const struct {
      const char* box;
      bool S::*setting;
    } checks[] = {{"CheckAutoRec", &S::CheckAutoRec},
                  {"CheckOffRing", &S::CheckOffRing},
                  {"CheckOffTom", &S::CheckOffTom},
                  {"CheckOffDial", &S::CheckOffDial},
                  {"CheckTexto", &S::CheckTexto},
                  {"chkPermiteReceive1", &S::chkPermiteReceive1},
                  {"chkPermiteReceive2", &S::chkPermiteReceive2},
                  {"chkSendDTMF", &S::chkSendDTMF},
                  {"chkSendFormatado", &S::chkSendFormatado},
                  {"chkIndexPhone", &S::chkIndexPhone},
                  {"chkRing", &S::chkRing},
                  {"chkNumeroDiscado", &S::chkNumeroDiscado},
                  {"chkNameFile", &S::chkNameFile}};
    const struct {
      const char* box;
      int S::*setting;
      int value;
    } numbers[] = {{"SpinPause", &S::SpinPause, 7},
                   {"SpinStop", &S::SpinStop, 200},
                   {"SpinMin", &S::SpinMin, 9},
                   {"cbBitRat1", &S::cbBitRat1, 3},
                   {"cbBitRat2", &S::cbBitRat2, 4}};
    const S start;
    S shown;
    for (const auto& c : checks) shown.*c.setting = !(start.*c.setting);
    for (const auto& n : numbers) {
      QVERIFY(n.value != start.*n.setting);
      shown.*n.setting = n.value;
    }
    shown.EditPasta = r.dir.filePath(QStringLiteral("gravacoes")) + u'/';
    const QList<PairPage*> pages = {r.form->findChild<PairPage*>(QStringLiteral("TabRecord")),
                                    r.form->findChild<PairPage*>(QStringLiteral("TabREPEATER"))};
    for (PairPage* page : pages) {
      QVERIFY(page);
      page->controlsFromSettings(shown);
    }
    for (const auto& c : checks) QCOMPARE(r.form->findChild<QCheckBox*>(c.box)->isChecked(), shown.*c.setting);
    for (const auto& n : numbers) {
      QWidget* box = r.form->findChild<QWidget*>(n.box);
      const auto* spin = qobject_cast<QSpinBox*>(box);
      const auto* list = qobject_cast<QComboBox*>(box);
      QVERIFY2(spin || list, n.box);
      QCOMPARE(spin ? spin->value() : list->currentIndex(), n.value);
    }
    QCOMPARE(r.form->findChild<QLineEdit*>(QStringLiteral("EditPasta"))->text(), shown.EditPasta);

    S back;
    for (PairPage* page : pages) page->settingsFromControls(back);
    for (const auto& c : checks) QVERIFY2(back.*c.setting == shown.*c.setting, c.box);
    for (const auto& n : numbers) QVERIFY2(back.*n.setting == n.value, n.box);
    QCOMPARE(back.EditPasta, shown.EditPasta);
  }
};

FRUMENTO_TEST_MAIN(TstLineWindowDetails)
#include "tst_linewindowdetails.moc"
