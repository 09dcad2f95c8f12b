// The recording side of the line-pair window, and the controls of the
// earlier design that the windows of lines 3-4 and 5-6 keep.
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

#include "audio/Mp3Player.h"
#include "audio/view/SpectrumView.h"
#include "plugin-repeater/FormA.h"
#include "plugin-repeater/Named.h"

namespace {
// The amplifier slider's position as its label shows it.
QString percentual(int position) { return QString::number(position * 4) + u'%'; }
}  // namespace

// Sets up recording for both lines of the pair: a flag tied to the selected page, the auto-record
// options, and, per line, the bit-rate link, a redraw on each recorder change and three hand
// controls with three report labels on the diagnostics page.
void TFormA::wireRecording() {
  // No recording of the pair starts while its recordings page is selected.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
    // The flag is set again on every page change, so leaving the recordings page clears it.
    const bool recordPage = PageControl1->widget(index) == TabRecord;
    m_pair->recordingOptions.RecordBlock = recordPage;
    // On entering the page, each recorder is given its line's current bit-rate index again; the
    // combo link made below forwards only later index changes.
    if (recordPage)
      for (int n = 1; n <= 2; ++n) m_pair->recorder(n)->setBitRateIndex(line[n - 1].cbBitRat->currentIndex());
  });
  connect(CheckAutoRec, &QCheckBox::clicked, this, &TFormA::CheckAutoRecClick);
  connect(CheckOffHook, &QCheckBox::clicked, this, [this] {
    // Unlike CheckAutoRecClick, this click sets only the pause and stop controls and leaves
    // CheckOffTom and CheckOffDial as they were.
    const bool on = !CheckOffHook->isChecked() && CheckAutoRec->isChecked();
    for (QWidget* w : pauseAndStop()) w->setEnabled(on);
  });

  // Start, stop and pause by hand, with what the recording reports, on the
  // diagnostics page.
  auto* diagnostics = qobject_cast<QGridLayout*>(TabSuporte->layout());
  // Lines are numbered 1 and 2, while line and recordingDiagnostics are indexed from 0, hence n -
  // 1 throughout.
  for (int n = 1; n <= 2; ++n) {
    CallRecorder* r = m_pair->recorder(n);
    connect(line[n - 1].cbBitRat, &QComboBox::currentIndexChanged, r, &CallRecorder::setBitRateIndex);
    // Any change a recorder reports redraws both lines, not only line n.
    connect(r, &CallRecorder::changed, this, &TFormA::refreshRecording);
    const QString s = QString::number(n);
    RecordingDiagnostics& d = recordingDiagnostics[n - 1];
    // The line number is appended to each object name, e.g. StartL1 and StartL2, so the two lines'
    // controls have different names.
    d.StartL = named(new QPushButton(QStringLiteral("Gravar")), QStringLiteral("StartL") + s);
    d.StopL = named(new QPushButton(QStringLiteral("Parar")), QStringLiteral("StopL") + s);
    d.PauseL = named(new QPushButton(QStringLiteral("Pausar")), QStringLiteral("PauseL") + s);
    d.lbInfFinal = named(new QLabel, QStringLiteral("lbInfFinal") + s);
    d.lbStopModo = named(new QLabel, QStringLiteral("lbStopModo") + s);
    d.lbNomeFile = named(new QLabel, QStringLiteral("lbNomeFile") + s);
    // Without a grid layout on the diagnostics page, the controls are still made and wired but not
    // placed.
    if (diagnostics) {
      const int row = 4 + 3 * (n - 1);
      diagnostics->addWidget(d.StartL, row, 0);
      diagnostics->addWidget(d.StopL, row, 1);
      diagnostics->addWidget(d.PauseL, row, 2);
      diagnostics->addWidget(d.lbInfFinal, row + 1, 0, 1, 2);
      diagnostics->addWidget(d.lbStopModo, row + 1, 2);
      diagnostics->addWidget(d.lbNomeFile, row + 2, 0, 1, 3);
      diagnostics->setRowStretch(4, 0);
      diagnostics->setRowStretch(row + 3, 1);
    }
    // Not auto-default, so a focused button does not become the window's default button.
    for (QPushButton* b : {d.StartL, d.StopL, d.PauseL}) b->setAutoDefault(false);
    // The lambdas call StartL and StopL with no arguments, so the clicked flag is not passed; with
    // r as the context, the connection ends when the recorder is destroyed.
    connect(d.StartL, &QPushButton::clicked, r, [r] { r->StartL(); });
    connect(d.StopL, &QPushButton::clicked, r, [r] { r->StopL(); });
    connect(d.PauseL, &QPushButton::clicked, r, &CallRecorder::PauseL);
  }
}

// The six controls of the pause and stop timings, which both checkbox handlers enable and disable
// as one set.
QList<QWidget*> TFormA::pauseAndStop() const { return {lbPause, SpinPause, lbPauseSgs, lbStop, SpinStop, lbStopSgs}; }

// Runs on a click of CheckAutoRec; by the time clicked is emitted, both checkboxes already show
// their new state.
void TFormA::CheckAutoRecClick() {
  // The automatic-mode options grey while they do not apply.
  const bool on = CheckAutoRec->isChecked() && !CheckOffHook->isChecked();
  CheckOffTom->setEnabled(on);
  CheckOffDial->setEnabled(on);
  for (QWidget* w : pauseAndStop()) w->setEnabled(on);
}

// Copies each recorder's state into its line's widgets; it runs on every recorder change and after
// each test-recording button.
void TFormA::refreshRecording() {
  for (int n = 1; n <= 2; ++n) {
    const CallRecorder* r = m_pair->recorder(n);
    // The bit rate can be changed only while the line is not recording.
    line[n - 1].cbBitRat->setEnabled(!r->Recording);
    // The line's view: yellow while it records, green (line 2 white)
    // while paused, aqua when idle.
    const QColor colour = !r->Recording ? QColor(0x00, 0xFF, 0xFF)
                          : r->Paused   ? (n == 1 ? QColor(Qt::green) : QColor(Qt::white))
                                        : QColor(Qt::yellow);
    line[n - 1].WaveView->setLinesColor(colour);
    RecordingDiagnostics& d = recordingDiagnostics[n - 1];
    // The report texts come ready-made from the recorder and are shown unchanged.
    d.lbInfFinal->setText(r->lbInfFinal);
    d.lbStopModo->setText(r->lbStopModo);
    d.lbNomeFile->setText(r->lbNomeFile);
    // Windows without the earlier design never built the earlier controls, so that part of the
    // loop is skipped.
    if (!m_traits->earlierDesign) continue;
    EarlierLine& e = earlier[n - 1];
    e.CHKSpectrum->setEnabled(!r->Recording);
    e.btRecTest->setEnabled(!r->Recording);
    // Stop-test follows TestRecording, while the spectrum and test-start controls follow
    // Recording.
    e.bsStopTestRec->setEnabled(r->TestRecording);
  }
}

// Builds the earlier design's controls: line-count radios in place of the adapter type, a hang-up
// and privacy row, one amplifier group per line, an off-hook frequency field and the test-file
// list with its player.
void TFormA::buildEarlierDesign() {
  // A plain line count in place of the adapter type.
  if (auto* adapter = findChild<QGroupBox*>(QStringLiteral("GBTipoAdp"))) adapter->hide();
  if (auto* hook = findChild<QGroupBox*>(QStringLiteral("PanelGancho"))) hook->hide();
  CBChannel = named(new QGroupBox(QStringLiteral("Quantidade de linhas nesta placa")), QStringLiteral("CBChannel"));
  auto* cv = new QVBoxLayout(CBChannel);
  auto* ch = new QHBoxLayout;
  cv->addLayout(ch);
  CBChannel1 = new QRadioButton(QStringLiteral("1 Linha"));
  CBChannel2 = new QRadioButton(QStringLiteral("2 Linhas"));
  ch->addWidget(CBChannel1);
  ch->addWidget(CBChannel2);
  ch->addStretch();
  // The adapter's box is hidden here: the microphone hints go with the line count.
  for (QLabel* l : {lbInfQTDLinha1, lbInfQTDLinha2, lbInfQTDLinha3}) cv->addWidget(l);
  // The line-count box goes second in the audio page's layout, and it is not placed if that layout
  // is not vertical.
  if (auto* audio = qobject_cast<QVBoxLayout*>(TabAudio->layout())) audio->insertWidget(1, CBChannel);
  // The radio's index goes into CBTipoAdp and to the audio page's handler, so the line count takes
  // the adapter-type path: 1 Linha selects index 0 and 2 Linhas selects index 1.
  for (int index = 0; index < 2; ++index)
    connect(index == 0 ? CBChannel1 : CBChannel2, &QRadioButton::clicked, this, [this, index] {
      CBTipoAdp->setCurrentIndex(index);
      m_audioPage->CBTipoAdpChange(index);
    });
  // The line count is chosen with the capture stopped.
  connect(m_pair, &LinePair::changed, this, [this] { CBChannel->setEnabled(!m_pair->capture()->IsRecording()); });
  for (int n = 0; n < 2; ++n) {
    line[n].lbLimiteRing->hide();
    line[n].SpinLimiteRing->hide();
  }
  PageControl1->removeTab(PageControl1->indexOf(TabSheet1));

  CheckOffHook->setText(QStringLiteral("Finalizar gravação ao colocar o fone no gancho"));
  CheckOffDial->setText(QStringLiteral("Ao iniciar uma chamada, finalizar gravação em curso"));
  auto* record = qobject_cast<QVBoxLayout*>(TabRecord->layout());
  auto* hookRow = new QHBoxLayout;
  hookRow->addWidget(CheckOffHook);
  hookRow->addStretch();
  auto* privacy =
      named(new QPushButton(QStringLiteral("Não gravar os seguintes telefones...")), QStringLiteral("btPrivate"));
  privacy->setAutoDefault(false);
  hookRow->addWidget(privacy);
  // The hang-up and privacy row goes second in the recording page's layout.
  record->insertLayout(1, hookRow);

  auto* pairBox = new QHBoxLayout;
  for (int n = 1; n <= 2; ++n) {
    EarlierLine& e = earlier[n - 1];
    const QString s = QString::number(n);
    e.group = new QGroupBox(QStringLiteral(" Amplificador de volume Linha ") + s);
    auto* g = new QGridLayout(e.group);
    e.CheckAmp = named(new QCheckBox(QStringLiteral("Amplificador sempre ligado")), QStringLiteral("CheckAmp") + s);
    e.TrackBarAmp = named(new QSlider(Qt::Horizontal), QStringLiteral("TrackBarAmp") + s);
    // Range 0 to 25, with the label at four percent per step: 25 shows 100%, and the start value 2
    // shows 8%, matching the label made below.
    e.TrackBarAmp->setRange(0, 25);
    e.TrackBarAmp->setTickInterval(2);
    e.TrackBarAmp->setTickPosition(QSlider::TicksBelow);
    // Set before the slider handler is connected, so building the window does not mark a change.
    e.TrackBarAmp->setValue(2);
    e.lbPercent = named(new QLabel(QStringLiteral("8%")), QStringLiteral("lbPercent") + s);
    e.CHKSpectrum = named(new QCheckBox(QStringLiteral("Spectrum")), QStringLiteral("CHKSpectrum") + s);
    e.chkEuropa = named(new QCheckBox(QStringLiteral("Ativar FSK padrão Europeu")), QStringLiteral("chkEuropa") + s);
    e.btRecTest =
        named(new QPushButton(QStringLiteral("Iniciar uma gravação de teste")), QStringLiteral("btRecTest") + s);
    e.bsStopTestRec = named(new QPushButton(QStringLiteral("Parar")), QStringLiteral("bsStopTestRec") + s);
    e.bsStopTestRec->setEnabled(false);
    e.SpinOffHook = named(new QSpinBox, QStringLiteral("SpinOffHook") + s);
    // Kept hidden; it only carries OffHook1 and OffHook2 through the two copy methods, and the
    // range clamps any stored value to -100 to 10.
    e.SpinOffHook->setRange(-100, 10);
    e.SpinOffHook->setValue(-55);
    e.SpinOffHook->hide();
    // Three rows: the amplifier, the view and FSK options, the test.
    g->addWidget(e.CheckAmp, 0, 0);
    g->addWidget(e.TrackBarAmp, 0, 1);
    g->addWidget(e.lbPercent, 0, 2);
    g->addWidget(e.CHKSpectrum, 1, 0);
    g->addWidget(e.chkEuropa, 1, 1, 1, 2);
    g->addWidget(e.btRecTest, 2, 0, 1, 2);
    g->addWidget(e.bsStopTestRec, 2, 2);
    g->addWidget(e.SpinOffHook, 3, 0);
    pairBox->addWidget(e.group);
    for (QPushButton* b : {e.btRecTest, e.bsStopTestRec}) b->setAutoDefault(false);

    // The off-hook hum's frequencies and level, in the place of the ring
    // limit these windows do not have.
    if (auto* box = qobject_cast<QGridLayout*>(line[n - 1].EdSeq->parentWidget()->layout())) {
      box->addWidget(new QLabel(QStringLiteral("Freq. Off Hook")), 6, 0);
      e.edStopHook = named(new QLineEdit, QStringLiteral("edStopHook") + s);
      // Read-only: the field shows a value and takes no typing.
      e.edStopHook->setReadOnly(true);
      box->addWidget(e.edStopHook, 6, 1);
    }

    // n is captured by value, so each slider's handler finds its own line through earlier[n - 1].
    connect(e.TrackBarAmp, &QSlider::valueChanged, this, [this, n](int position) {
      EarlierLine& c = earlier[n - 1];
      // A position of 0 is pushed back to 1, and setValue emits valueChanged again, so the handler
      // runs once more with 1, shows 4% and marks the change.
      if (position < 1) {
        c.TrackBarAmp->setValue(1);
        return;
      }
      c.lbPercent->setText(percentual(position));
      setChanged();
    });
    // clicked is emitted only by user action, so setChecked from code does not mark a change.
    for (QCheckBox* c : {e.CheckAmp, e.CHKSpectrum, e.chkEuropa})
      connect(c, &QCheckBox::clicked, this, &TFormA::setChanged);
    // The stored amplifier a start applied is what the boxes show (not a change to apply).
    connect(m_pair, &LinePair::amplifierReloaded, this, [this, n](int reloaded) {
      // The signal carries one line number, and each line's handler acts only on its own.
      if (reloaded != n) return;
      EarlierLine& c = earlier[n - 1];
      const LinePairSettings& st = m_pair->settings;
      c.CheckAmp->setChecked(n == 1 ? st.Amplificador1 : st.Amplificador2);
      // QSignalBlocker keeps this setValue from running the slider handler, so no change is marked
      // and the minimum of 1 is not applied; the label is then set by hand.
      const QSignalBlocker quiet(c.TrackBarAmp);
      c.TrackBarAmp->setValue(n == 1 ? st.TrackBarAmp1 : st.TrackBarAmp2);
      c.lbPercent->setText(percentual(c.TrackBarAmp->value()));
    });
    connect(e.btRecTest, &QPushButton::clicked, this, [this, n] { btRecTestClick(n); });
    connect(e.bsStopTestRec, &QPushButton::clicked, this, [this, n] { bsStopTestRecClick(n); });
    // A finished test file is added once, selected and opened in the player; findText finds it
    // again after the add.
    connect(m_pair->recorder(n), &CallRecorder::testFileReady, this, [this](const QString& file) {
      if (CBFileTestOut->findText(file) < 0) CBFileTestOut->addItem(file);
      CBFileTestOut->setCurrentIndex(CBFileTestOut->findText(file));
      m_testFilePlayer->open(file);
    });
  }
  // Inserted before the recording layout's last item so that item stays at the bottom; the tests
  // group goes in the same way, below this row.
  record->insertLayout(record->count() - 1, pairBox);

  auto* tests = new QGroupBox(QStringLiteral("Arquivos gerados para testes"));
  auto* t = new QHBoxLayout(tests);
  CBFileTestOut = named(new QComboBox, QStringLiteral("CBFileTestOut"));
  Button3 = named(new QPushButton(QStringLiteral("Excluir")), QStringLiteral("Button3"));
  Button3->setAutoDefault(false);
  // Any link in this label opens the folder, since its href is never read.
  Label35 = named(new QLabel(QStringLiteral("<a href=\"pasta\">Pasta</a>")), QStringLiteral("Label35"));
  t->addWidget(CBFileTestOut, 1);
  // Must run before MediaPlayer2 is added, because it creates that widget and m_testFilePlayer.
  buildTestFilePlayer(tests);
  t->addWidget(MediaPlayer2);
  t->addWidget(Button3);
  t->addWidget(Label35);
  record->insertWidget(record->count() - 1, tests);

  // activated fires only when the user picks an item, so selections made from code do not reopen a
  // file through this handler.
  connect(CBFileTestOut, &QComboBox::activated, this, &TFormA::CBFileTestOutChange);
  connect(Button3, &QPushButton::clicked, this, &TFormA::Button3Click);
  connect(Label35, &QLabel::linkActivated, this, [this] {
    const QString file = CBFileTestOut->currentText();
    // With no file chosen nothing opens; otherwise the file's directory is handed to the desktop's
    // URL handler.
    if (!file.isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).path()));
  });
}

// Loads the earlier-design controls from the pair's settings; earlierSettingsFromControls does the
// reverse.
void TFormA::earlierControlsFromSettings() {
  const LinePairSettings& s = m_pair->settings;
  // adapterIndex 0 checks 1 Linha, and 1 checks 2 Linhas.
  CBChannel1->setChecked(m_pair->adapterIndex == 0);
  CBChannel2->setChecked(m_pair->adapterIndex == 1);
  const bool spectrum[2] = {s.Spectrum1, s.Spectrum2}, european[2] = {s.PEuropeu1, s.PEuropeu2},
             amplifier[2] = {s.Amplificador1, s.Amplificador2};
  const int position[2] = {s.TrackBarAmp1, s.TrackBarAmp2}, offHook[2] = {s.OffHook1, s.OffHook2};
  for (int n = 0; n < 2; ++n) {
    EarlierLine& e = earlier[n];
    e.CHKSpectrum->setChecked(spectrum[n]);
    e.chkEuropa->setChecked(european[n]);
    e.CheckAmp->setChecked(amplifier[n]);
    // This setValue is not blocked: a changed position runs the slider handler, which marks the
    // window changed and turns a stored 0 into 1, and values outside 0 to 25 are clamped.
    e.TrackBarAmp->setValue(position[n]);
    e.lbPercent->setText(percentual(e.TrackBarAmp->value()));
    e.SpinOffHook->setValue(offHook[n]);
  }
}

void TFormA::earlierSettingsFromControls() {
  LinePairSettings& s = m_pair->settings;
  s.Spectrum1 = earlier[0].CHKSpectrum->isChecked();
  s.Spectrum2 = earlier[1].CHKSpectrum->isChecked();
  s.PEuropeu1 = earlier[0].chkEuropa->isChecked();
  s.PEuropeu2 = earlier[1].chkEuropa->isChecked();
  s.Amplificador1 = earlier[0].CheckAmp->isChecked();
  s.Amplificador2 = earlier[1].CheckAmp->isChecked();
  s.TrackBarAmp1 = earlier[0].TrackBarAmp->value();
  s.TrackBarAmp2 = earlier[1].TrackBarAmp->value();
  s.OffHook1 = earlier[0].SpinOffHook->value();
  s.OffHook2 = earlier[1].SpinOffHook->value();
}

void TFormA::btRecTestClick(int n) {
  // If the recorder refuses the start, the list and the line view stay as they are.
  if (!m_pair->recorder(n)->btRecTestClick()) return;
  // No test file is shown as selected while the new one records.
  CBFileTestOut->setCurrentIndex(-1);
  refreshRecording();
}

void TFormA::bsStopTestRecClick(int n) {
  // The file reaches the list through testFileReady.
  m_pair->recorder(n)->bsStopTestRecClick();
  refreshRecording();
}

// Builds play, pause and stop buttons for test files and ties them to one Mp3Player owned by the
// window.
void TFormA::buildTestFilePlayer(QWidget* parent) {
  m_testFilePlayer = new Mp3Player(this);
  MediaPlayer2 = named(new QWidget(parent), QStringLiteral("MediaPlayer2"));
  auto* buttons = new QHBoxLayout(MediaPlayer2);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(2);
  // Each button shows only a standard style icon, so the tip also serves as its accessible name.
  auto button = [this, buttons](QStyle::StandardPixmap icon, const QString& name, const QString& tip) {
    auto* b = named(new QPushButton(style()->standardIcon(icon), QString()), name);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  MediaPlay = button(QStyle::SP_MediaPlay, QStringLiteral("MediaPlay"), QStringLiteral("Tocar"));
  MediaPause = button(QStyle::SP_MediaPause, QStringLiteral("MediaPause"), QStringLiteral("Pausar"));
  MediaStop = button(QStyle::SP_MediaStop, QStringLiteral("MediaStop"), QStringLiteral("Parar"));
  // A test file that will not play (no sound output) leaves the player as it was.
  connect(MediaPlay, &QPushButton::clicked, m_testFilePlayer, [this] { m_testFilePlayer->play(); });
  connect(MediaPause, &QPushButton::clicked, m_testFilePlayer, &Mp3Player::pause);
  connect(MediaStop, &QPushButton::clicked, m_testFilePlayer, &Mp3Player::stop);
  // Every player state change applies the button rule again, and the direct call sets it for the
  // starting state.
  connect(m_testFilePlayer, &Mp3Player::stateChanged, this, &TFormA::refreshTestFilePlayer);
  refreshTestFilePlayer();
}

// Stopped enables only play, Playing enables pause and stop, and Paused enables play and stop.
void TFormA::refreshTestFilePlayer() {
  const Mp3Player::State state = m_testFilePlayer->state();
  // A button that goes grey while it has the focus would leave the keyboard
  // nowhere: the focus moves to the one that undoes it.
  QWidget* focused = MediaPlayer2->focusWidget();
  // focusWidget names the last focused child even after focus has left the player, and hasFocus
  // tells whether that child holds focus now.
  const bool hadFocus = focused && focused->hasFocus();
  MediaPlay->setEnabled(state == Mp3Player::State::Stopped || state == Mp3Player::State::Paused);
  MediaPause->setEnabled(state == Mp3Player::State::Playing);
  MediaStop->setEnabled(state == Mp3Player::State::Playing || state == Mp3Player::State::Paused);
  // Checked in the order pause, play, stop: pressing play makes it Playing and focus moves to
  // pause, while pressing pause or stop moves focus to play.
  if (hadFocus && !focused->isEnabled()) {
    for (QPushButton* b : {MediaPause, MediaPlay, MediaStop})
      if (b->isEnabled()) {
        b->setFocus();
        break;
      }
  }
}

void TFormA::CBFileTestOutChange() {
  // A playing file is closed before the chosen one is opened.
  if (m_testFilePlayer->state() == Mp3Player::State::Playing) m_testFilePlayer->close();
  const QString file = CBFileTestOut->currentText();
  // A listed file that no longer exists on disk is not opened.
  if (QFileInfo::exists(file)) m_testFilePlayer->open(file);
}

void TFormA::Button3Click() {
  // The player lets go of the file before it is deleted.
  m_testFilePlayer->close();
  // A 50 ms pause after close, before the remove.
  QThread::msleep(50);
  const QString file = CBFileTestOut->currentText();
  // With nothing selected, the player is still closed but nothing is deleted.
  if (file.isEmpty()) return;
  // If the remove fails, the entry stays in the list.
  if (QFile::remove(file)) {
    CBFileTestOut->removeItem(CBFileTestOut->currentIndex());
    CBFileTestOut->setCurrentIndex(-1);
  }
}
