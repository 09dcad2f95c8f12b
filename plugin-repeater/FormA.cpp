/*
 * Builds and runs the settings window of one line pair. Clickable panels on the left pick pages of
 * a tab widget, and buttons at the bottom start, stop, apply or close. The window follows the
 * LinePair through its signals and three timers. Settings flow both ways through the five pages:
 * controlsFromSettings fills the controls after reading, with m_loading keeping Apply off, and
 * settingsFromControls copies them back before start, apply, the IP dialog and hiding. formHidden
 * is the common end of every non-spontaneous hide: it stores the settings, tells the pair and
 * sends the line data. At creation the window usually hides itself two seconds later through
 * TimerFecha; only a first run with no adapter stays up on the sound page.
 */
#include "plugin-repeater/FormA.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "audio/SoundOptions.h"
#include "audio/WaveExCtrl.h"
#include "audio/view/SpectrumView.h"
#include "platform/MessageBox.h"
#include "plugin-repeater/CallerTextFile.h"
#include "plugin-repeater/EditAlinh.h"
#include "plugin-repeater/FormAvancIP.h"
#include "plugin-repeater/FormConfigTexto.h"
#include "plugin-repeater/LineMonitor.h"
#include "plugin-repeater/Named.h"
#include "plugin-repeater/RepeaterCommands.h"

namespace {

const QString kSoundTitle = QStringLiteral("Configurações da placa de som");
// The views draw in aqua (the colour value $FFFF00 is blue-green-red).
const QColor kLineColour(0x00, 0xFF, 0xFF);

// A left button drawn flat or lowered; only the panel itself, not its caption.
QString panelLook(const QFrame* panel, bool lowered) {
  return lowered ? QStringLiteral("QFrame#%1 { border: 2px inset palette(dark); background: palette(midlight); }")
                       .arg(panel->objectName())
                 : QStringLiteral("QFrame#%1 { border: 1px solid palette(mid); }").arg(panel->objectName());
}

}  // namespace

TFormA::TFormA(LinePair* pair, SoundOptions* options, QWidget* parent, const PairTraits& traits)
    : QDialog(parent), m_traits(&traits), m_pair(pair), m_options(options) {
  // The name follows the pair's index: index 1 gives "FormB".
  setObjectName(QStringLiteral("Form") + QChar(u'A' + traits.index));
  // System menu and maximise box, no minimise: the window stays up while shown.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  build();
  wireRecording();
  if (m_traits->earlierDesign) buildEarlierDesign();
  // TimerFecha repeats every 2 s, but its handler stops it first, so each start yields one tick.
  TimerFecha.setInterval(2000);
  TimerFecha.setSingleShot(false);
  TimerLed.setInterval(1000);
  TimerRearma.setInterval(1000);
  connect(&TimerFecha, &QTimer::timeout, this, &TFormA::TimerFechaTimer);
  connect(&TimerLed, &QTimer::timeout, this, &TFormA::TimerLedTimer);
  connect(&TimerRearma, &QTimer::timeout, this, &TFormA::TimerRearmaTimer);

  connect(m_pair, &LinePair::changed, this, &TFormA::refresh);
  // Refills the device box from the pair's list and selects the pair's device index.
  connect(m_pair, &LinePair::devicesListed, this, [this] {
    CbDevices->clear();
    CbDevices->addItems(m_pair->devices);
    CbDevices->setCurrentIndex(m_pair->deviceIndex);
  });
  // Each line's status change refreshes that line's controls only.
  for (int n = 1; n <= 2; ++n) connect(m_pair->status(n), &LineStatus::changed, this, [this, n] { showLineStatus(n); });
  m_pair->commands()->TimerCMD.setInterval(m_traits->commandInterval);
  m_pair->commands()->TimerTCPInit.setInterval(m_traits->connectInterval);
  connect(m_pair->commands(), &RepeaterCommands::changed, this, &TFormA::refreshNetwork);
  connect(m_pair->commands(), &RepeaterCommands::offHookSwitchedOff, this, [this] { CheckOffHook->setChecked(false); });
  connect(m_pair, &LinePair::viewsWired, this, [this](int linesInUse) {
    line[0].WaveView->setAudioSource(m_pair->capture());
    line[0].WaveView->setChannel(pairLineChannel(1));
    line[1].WaveView->setAudioSource(linesInUse > 1 ? m_pair->capture() : nullptr);
    line[1].WaveView->setChannel(pairLineChannel(2));
    for (LineControls& l : line) l.lbTom->setText(QStringLiteral("Normal"));
  });
  connect(m_pair, &LinePair::viewsCleared, this, [this] {
    for (LineControls& l : line) {
      l.WaveView->ClearDisplay();
      l.WaveView->setLinesColor(kLineColour);
    }
  });
  // The light blinks through TimerLed while enabled, and is hidden as soon as it is disabled.
  connect(m_pair, &LinePair::ledEnabled, this, [this](bool on) {
    if (on) {
      TimerLed.start();
    } else {
      TimerLed.stop();
      Image1->hide();
    }
  });
  connect(m_pair, &LinePair::linesReset, this, [this] { m_audioPage->clearNumbers(); });
}

TFormA::~TFormA() = default;

QFrame* TFormA::leftButton(const QString& name, const QString& labelName, const QString& caption,
                           const QString& shape) {
  auto* panel = named(new QFrame, name);
  panel->setFrameShape(QFrame::StyledPanel);
  auto* frame = named(new QFrame(panel), shape);
  frame->setStyleSheet(QStringLiteral("QFrame#%1 { border: 2px solid transparent; }").arg(shape));
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame);
  auto* inner = new QVBoxLayout(frame);
  auto* caption_ = named(label(caption), labelName);
  caption_->setWordWrap(true);
  caption_->setAlignment(Qt::AlignCenter);
  caption_->setCursor(Qt::PointingHandCursor);
  caption_->installEventFilter(this);
  inner->addWidget(caption_);
  panel->setMinimumHeight(56);
  return panel;
}

void TFormA::build() {
  auto* root = new QHBoxLayout(this);
  // Narrow margins: the window fits a 1024x768 screen.
  root->setContentsMargins(6, 6, 6, 6);
  auto* left = new QVBoxLayout;
  root->addLayout(left);
  PanelAudio = leftButton(QStringLiteral("PanelAudio"), QStringLiteral("lbPanelAudio"), QStringLiteral("Áudio"),
                          QStringLiteral("Shape1"));
  PanelTCP = leftButton(QStringLiteral("PanelTCP"), QStringLiteral("lbTCP"),
                        QStringLiteral("Repeater - Serviço Externo via IP"), QStringLiteral("Shape5"));
  PanelRecord = leftButton(QStringLiteral("PanelRecord"), QStringLiteral("lbConfigRec"),
                           QStringLiteral("Gravação automática"), QStringLiteral("Shape2"));
  PanelHelp = leftButton(QStringLiteral("PanelHelp"), QStringLiteral("lbHelp"), QStringLiteral("Arquivo de juda"),
                         QStringLiteral("Shape4"));
  for (QFrame* f : {PanelAudio, PanelTCP, PanelRecord, PanelHelp}) left->addWidget(f);

  // Its caption wraps, so the column of page buttons stays narrow.
  auto* hook = named(new QGroupBox, QStringLiteral("PanelGancho"));
  auto* hookLayout = new QVBoxLayout(hook);
  auto* hookCaption = label(QStringLiteral("Controle de gancho"));
  hookCaption->setWordWrap(true);
  hookLayout->addWidget(hookCaption);
  Memo3 = named(new QPlainTextEdit, QStringLiteral("Memo3"));
  Memo4 = named(new QPlainTextEdit, QStringLiteral("Memo4"));
  for (QPlainTextEdit* m : {Memo3, Memo4}) {
    m->setReadOnly(true);
    m->setMaximumHeight(60);
    m->setMinimumWidth(60);
    hookLayout->addWidget(m);
  }
  auto* clear = named(new QPushButton(QStringLiteral("Limpa")), QStringLiteral("Button5"));
  connect(clear, &QPushButton::clicked, this, [this] {
    m_pair->Memo3.clear();
    m_pair->Memo4.clear();
    Memo3->clear();
    Memo4->clear();
  });
  hookLayout->addWidget(clear);
  left->addWidget(hook);
  RecPanel = named(new QFrame, QStringLiteral("RecPanel"));
  left->addWidget(RecPanel);
  btBoard = named(new QPushButton(QStringLiteral("Diagnósticos")), QStringLiteral("btBoard"));
  btBoard->setVisible(false);
  connect(btBoard, &QPushButton::clicked, this, [this] { showPage(2); });
  left->addWidget(btBoard);
  left->addStretch();

  auto* right = new QVBoxLayout;
  root->addLayout(right, 1);
  PageControl1 = named(new QTabWidget, QStringLiteral("PageControl1"));
  // Each page receives the window and both lines' control sets, which it fills in. The connections
  // below use buttons this method never creates, so they must follow the page constructors.
  TabAudio = m_audioPage = new AudioPage(*this, line[0], line[1], m_pair, m_options, *this);
  TabRecord = m_recordPage = new RecordPage(*this, line[0], line[1], m_pair, *this);
  TabSuporte = m_diagnosticsPage = new DiagnosticsPage(*this, line[0], line[1]);
  TabREPEATER = m_repeaterPage = new RepeaterPage(*this, line[0], line[1], m_pair, *this);
  TabSheet1 = m_testPage = new TestPage(*this, line[0], line[1], m_pair);
  // What a page hands over to the window.
  connect(btRemover, &QPushButton::clicked, this, &TFormA::btRemoverClick);
  for (int n = 1; n <= 2; ++n)
    connect(line[n - 1].btIPAvanc, &QPushButton::clicked, this, [this, n] { btIPAvancClick(n); });
  connect(btGeraTexto, &QPushButton::clicked, this, &TFormA::btGeraTextoClick);
  const QString kPair = m_traits->bracket();
  PageControl1->addTab(TabAudio, QStringLiteral("Configurações de áudio  ") + kPair);
  PageControl1->addTab(TabRecord, QStringLiteral("Configurações de gravação  ") + kPair);
  PageControl1->addTab(TabSuporte, QStringLiteral("Diagnósticos"));
  PageControl1->addTab(TabREPEATER, QStringLiteral("Repeaters  ") + kPair);
  PageControl1->addTab(TabSheet1, QStringLiteral("Testes"));
  // Selecting the audio tab resets Apply, and every change restyles the left panels.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
    if (index == 0) audioPageShown();
    SetaControles();
  });
  right->addWidget(PageControl1, 1);

  auto* buttons = new QHBoxLayout;
  btCancelConfg = named(new QPushButton(QStringLiteral("Cancelar")), QStringLiteral("btCancelConfg"));
  BnStart = named(new QPushButton(QStringLiteral("Iniciar")), QStringLiteral("BnStart"));
  Image1 = named(new QLabel, QStringLiteral("Image1"));
  Image1->setPixmap(QIcon(QStringLiteral(":/repeater/led.svg")).pixmap(16, 16));
  Image1->setFixedSize(16, 16);
  BnStop = named(new QPushButton(QStringLiteral("Parar")), QStringLiteral("BnStop"));
  btApply1 = named(new QPushButton(QStringLiteral("Aplicar")), QStringLiteral("btApply1"));
  btOK1 = named(new QPushButton(QStringLiteral("Ok")), QStringLiteral("btOK1"));
  BnStop->setEnabled(false);
  btApply1->setEnabled(false);
  buttons->addStretch();
  for (QWidget* w : std::initializer_list<QWidget*>{btCancelConfg, BnStart, Image1, BnStop, btApply1, btOK1})
    buttons->addWidget(w);
  // The light takes its place even while it is off.
  QSizePolicy keep = Image1->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  Image1->setSizePolicy(keep);
  Image1->hide();
  right->addLayout(buttons);
  // With autoDefault off, Enter in an edit box presses none of these buttons.
  for (QPushButton* b : {btCancelConfg, BnStart, BnStop, btApply1, btOK1}) b->setAutoDefault(false);

  connect(btCancelConfg, &QPushButton::clicked, this, &QDialog::reject);
  connect(BnStart, &QPushButton::clicked, this, &TFormA::BnStartClick);
  connect(BnStop, &QPushButton::clicked, this, [this] { m_pair->BnStopClick(); });
  connect(btApply1, &QPushButton::clicked, this, &TFormA::btApply1Click);
  connect(btOK1, &QPushButton::clicked, this, &TFormA::btOK1Click);
}

// --- creation --------------------------------------------------------------

void TFormA::FormCreate(const QString& programFolder) {
  LineMonitorGlobals& g = lineMonitor();
  // The audio and recording tabs start hidden; showPage makes one visible at a time. The
  // diagnostics tab and button follow the global diagnostics flag.
  PageControl1->setTabVisible(0, false);
  PageControl1->setTabVisible(1, false);
  PageControl1->setTabVisible(2, g.diagnostics);
  btBoard->setVisible(g.diagnostics);
  setWindowTitle(g.NomeProduto + u' ' + m_traits->bracket());
  PageControl1->setCurrentIndex(0);

  m_pair->devices = m_options->cbALLDriver;
  m_pair->sources = m_options->ComboList;
  RecPanel->setVisible(true);

  bool folderFailed = false;
  // readSettings reports a failed recording folder through folderFailed; the controls are filled
  // before the message box shows.
  m_pair->readSettings(programFolder, &folderFailed);
  controlsFromSettings();
  if (folderFailed)
    MessageBox::show(QStringLiteral("Erro ao acessar as pastas de gravações. O Sistema irá trabalhar com pastas "
                                    "\"Local\"\r\nAbra \"Configuração de gravação automática e reconfigure as pastas "
                                    "de gravações"),
                     MessageBox::Critical, QStringLiteral("Erro ao acessar pastas de gravações"), this);
  lbTitDetector->setText(QStringLiteral("Controle do Detector DTMF/FSK"));
  TimerRearma.start();

  // A chosen adapter, the global first-run mark or the earlier design skips the sound-card prompt.
  // The window then hides itself after 2 s.
  if (m_pair->adapterIndex != -1 || g.firstRunMark || m_traits->earlierDesign) {
    TimerFecha.start();
    return;
  }
  // The mark is global and formHidden clears it, so while this window is up no other pair repeats
  // the prompt.
  g.firstRunMark = true;
  MessageBox::show(QStringLiteral("Pressione em OK para configurar a placa de som agora"), MessageBox::Information,
                   kSoundTitle, this);
  TimerFecha.stop();
  centre();
  showPage(0);
  show();
}

void TFormA::controlsFromSettings() {
  // While m_loading is set, setChanged does nothing, so filling the controls does not enable
  // Apply.
  m_loading = true;
  const LinePairSettings& s = m_pair->settings;
  for (PairPage* page : pages()) page->controlsFromSettings(s);
  CheckAutoRecClick();
  if (m_traits->earlierDesign) earlierControlsFromSettings();
  m_loading = false;
  refresh();
}

void TFormA::settingsFromControls() {
  LinePairSettings& s = m_pair->settings;
  for (const PairPage* page : pages()) page->settingsFromControls(s);
  if (m_traits->earlierDesign) earlierSettingsFromControls();
  // The stored position is m_lastPosition, which showEvent and moveEvent update only while the
  // window is visible.
  s.Top = m_lastPosition.y();
  s.Left = m_lastPosition.x();
}

std::array<PairPage*, 5> TFormA::pages() const {
  // The order of pages matches the order in which they were built and added as tabs.
  return {m_audioPage, m_recordPage, m_diagnosticsPage, m_repeaterPage, m_testPage};
}

void TFormA::refresh() {
  const LinePair& p = *m_pair;
  BnStart->setEnabled(p.startEnabled);
  BnStop->setEnabled(p.stopEnabled);
  btApply1->setEnabled(p.applyEnabled);
  for (PairPage* page : pages()) page->refresh();
}

// A fresh look at the audio page starts with nothing to apply, and the remove button names the
// pair.
void TFormA::audioPageShown() {
  btApply1->setEnabled(false);
  m_pair->applyEnabled = false;
  btRemover->setText(QStringLiteral("Remover  ") + m_traits->bracket());
}

void TFormA::setChanged() {
  if (m_loading) return;
  m_pair->applyEnabled = true;
  btApply1->setEnabled(true);
}

// --- start and stop ----------------------------------------------------------

void TFormA::reportStart(LinePair::StartResult result) {
  // Only the missing input source and the missing adapter produce a message. The earlier design
  // asks for the number of lines instead of the adapter type.
  switch (result) {
    case LinePair::StartResult::NeedSource:
      MessageBox::show(QStringLiteral("Você deve selecionar a \"ENTRADA de GRAVAÇÃO\".\r\n\r\nLEMBRE-SE:\r\n- Se for "
                                      "usar 2 linhas, selecione \"LINE IN\" (ou \"Entrada\").\r\n- Se for apenas 1 "
                                      "linha, selecione \"MICROFONE\""),
                       MessageBox::Exclamation, kSoundTitle, this);
      break;
    case LinePair::StartResult::NeedAdapter:
      if (m_traits->earlierDesign) {
        MessageBox::show(QStringLiteral("Você deve selecionar a \"QUANTIDADE DE LINHAS\" para esta placa de "
                                        "som.\r\n\r\nLEMBRE-SE:\r\n- Se for usar 2 linhas, então deverá conectar "
                                        "um tonavi 2 Linhas na entrada \"LINE IN\".\r\n- Se for apenas 1 linha, use "
                                        "tonavi 1 Linha na entrada \"MICROFONE\""),
                         MessageBox::Exclamation, kSoundTitle, this);
        break;
      }
      MessageBox::show(QStringLiteral("Você deve selecionar a \"O tipo do Adaptador\" para esta placa de "
                                      "som.\r\n\r\nLEMBRE-SE:\r\n- Se for usar 2 linhas, então deverá conectar um "
                                      "tonavi 2 Linhas na entrada \"LINE IN\".\r\n- Se for apenas 1 linha, use tonavi "
                                      "1 Linha na entrada \"MICROFONE\""),
                       MessageBox::Exclamation, kSoundTitle, this);
      break;
    default:
      break;
  }
  refresh();
}

void TFormA::BnStartClick() {
  // The controls are copied into the settings before the pair starts, so the start uses what the
  // window shows.
  settingsFromControls();
  reportStart(m_pair->BnStartClick());
}

void TFormA::btApply1Click() {
  settingsFromControls();
  LinePair::SaveResult result;
  // The return value asks for the restart hint, and the out parameter reports a folder or write
  // failure.
  const bool hint = m_pair->btApply1Click(&result);
  if (result == LinePair::SaveResult::FolderFailed) {
    MessageBox::show(QStringLiteral("Não foi possível criar as pastas de gravações em ") + m_pair->settings.EditPasta +
                         QStringLiteral("\r\n") +
                         QStringLiteral("Verifique o nome digitado ou certifique-se de que o disco não esteja "
                                        "protegido contra escrita!") +
                         QStringLiteral("\r\n\r\nSe a pasta indicada estiver na rede local:\r\n") +
                         QStringLiteral("Cerfifique-se de que a máquina esteja ligada e se você tem permissões para "
                                        "acessá-la."),
                     MessageBox::OkOnly, QStringLiteral(" "), this);
  } else if (result == LinePair::SaveResult::WriteFailed) {
    MessageBox::show(QStringLiteral("Não foi possível gravar as configurações em ") + m_pair->settings.EditPasta,
                     MessageBox::Critical, QStringLiteral("Configurações"), this);
  }
  // The boxes are rewritten from the saved settings, which the save may have changed.
  EditPasta->setText(m_pair->settings.EditPasta);
  line[0].edNomeCanal->setText(m_pair->settings.LineName1);
  line[1].edNomeCanal->setText(m_pair->settings.LineName2);
  if (hint)
    MessageBox::show(QStringLiteral("Configurações salvas com sucesso!\r\n\r\nTalvez seja necessário reiniciar o "
                                    "PlugIn Zelto Repeaters 6L para que algumas configurações façam efeito"),
                     MessageBox::Information, QStringLiteral("Configurações"), this);
  refresh();
}

void TFormA::btOK1Click() {
  // Ok saves only when there is something unsaved, then always closes with Apply off.
  if (btApply1->isEnabled()) btApply1Click();
  m_pair->applyEnabled = false;
  btApply1->setEnabled(false);
  accept();
}

void TFormA::btRemoverClick() {
  const QString pair = m_traits->bracket();
  const int answer = MessageBox::show(
      QStringLiteral("Confirma a remoção das linhas:  ") + pair +
          QStringLiteral(" ?\r\n\r\nObs:\r\nElas poderão ser readicionadas a qualquer momento clicando\r\nno menu "
                         "\"Adicionar linhas\" tela principal do aplicativo."),
      MessageBox::YesNo | MessageBox::Exclamation, QStringLiteral("Remoção das linhas  ") + pair, this);
  if (answer != MessageBox::Yes) return;
  // After a Yes the pair is stopped and removed, and its combo boxes are emptied. reject then
  // hides the window, which runs formHidden.
  m_pair->BnStopClick();
  m_pair->removePair();
  CbDevices->clear();
  CBList->clear();
  refresh();
  reject();
}

// --- timers -----------------------------------------------------------------

void TFormA::TimerFechaTimer() {
  // Picks up the selected device, or reports a stored device that is no longer listed. A visible
  // window is hidden, which leads to formHidden through hideEvent; a window never shown calls
  // formHidden directly, so it runs once either way.
  TimerFecha.stop();
  if (CbDevices->currentIndex() >= 0)
    m_audioPage->CbDevicesChange(CbDevices->currentIndex());
  else if (!m_pair->deviceText.isEmpty())
    m_pair->deviceMissing();
  if (isVisible())
    hide();
  else
    formHidden();
}

void TFormA::TimerLedTimer() {
  // The timer is restarted by hand after each tick, so once it stops it stays stopped.
  TimerLed.stop();
  // No detector data for 16 seconds: the light goes out and stays out
  // until the next start of capture.
  if (lineMonitor().*(m_traits->watchdogCounter) >= 16) {
    Image1->setVisible(false);
    return;
  }
  m_pair->commands()->watchAddress();
  // Toggling every second makes the light blink while detector data keeps coming.
  Image1->setVisible(!Image1->isVisible());
  TimerLed.start();
}

void TFormA::TimerRearmaTimer() {
  // The pair reads both sequence boxes before its own tick; the countdown shows only while the
  // window is up.
  m_pair->EdSeq1 = line[0].EdSeq->text();
  m_pair->EdSeq2 = line[1].EdSeq->text();
  m_pair->TimerRearmaTimer();
  if (m_pair->WindowShown) lbRearma->setText(QString::number(m_pair->RearmTicks));
}

// --- pages and showing ---------------------------------------------------------

void TFormA::showPage(int index) {
  // Only tabs 0 to 3 are switched, leaving just the chosen one visible; the test tab at index 4
  // keeps its state.
  for (int i = 0; i < 4; ++i) PageControl1->setTabVisible(i, i == index);
  PageControl1->setCurrentIndex(index);
  SetaControles();
}

void TFormA::SetaControles() {
  // The current page's panel is drawn lowered. The help panel is raised again only on the audio,
  // recording and repeater pages.
  const int active = PageControl1->currentIndex();
  PanelAudio->setStyleSheet(panelLook(PanelAudio, active == 0));
  PanelRecord->setStyleSheet(panelLook(PanelRecord, active == 1));
  PanelTCP->setStyleSheet(panelLook(PanelTCP, active == 3));
  if (active == 0 || active == 1 || active == 3) PanelHelp->setStyleSheet(panelLook(PanelHelp, false));
}

void TFormA::lbHelpClick() {
  // The help panel stays lowered until the next page change; pages without a help file emit
  // nothing.
  PanelHelp->setStyleSheet(panelLook(PanelHelp, true));
  const QWidget* page = PageControl1->currentWidget();
  if (page == TabAudio)
    emit helpRequested(QStringLiteral("ConfigAudio.htm"));
  else if (page == TabRecord)
    emit helpRequested(QStringLiteral("ConfigAutoRec.htm"));
  else if (page == TabREPEATER)
    emit helpRequested(QStringLiteral("Repeater.htm"));
}

bool TFormA::eventFilter(QObject* watched, QEvent* event) {
  // Only the captions installed in leftButton are labels watched here. Enter and Leave colour
  // their frame's border red or transparent.
  auto* caption = qobject_cast<QLabel*>(watched);
  if (!caption) return QDialog::eventFilter(watched, event);
  auto* frame = qobject_cast<QFrame*>(caption->parentWidget());
  const QString name = caption->objectName();
  if (frame && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
    const QString colour = event->type() == QEvent::Enter ? QStringLiteral("red") : QStringLiteral("transparent");
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { border: 2px solid %2; }").arg(frame->objectName(), colour));
  } else if (event->type() == QEvent::MouseButtonRelease) {
    if (name == QLatin1String("lbPanelAudio")) showPage(0);
    if (name == QLatin1String("lbConfigRec")) showPage(1);
    if (name == QLatin1String("lbTCP")) showPage(3);
    if (name == QLatin1String("lbHelp")) lbHelpClick();
    // A release on a caption is consumed after it picks a page or asks for help.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TFormA::centre() {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) centreIn(screen->availableGeometry());
}

void TFormA::centreIn(const QRect& area) {
  // adjustSize runs first, so the size reflects the current contents.
  adjustSize();
  // With its title bar and borders, once the window manager has drawn them.
  const QSize whole = size() + (frameGeometry().size() - geometry().size());
  QPoint at = area.center() - QPoint(whole.width() / 2, whole.height() / 2);
  // Never off the top or the left: the title bar and the page buttons stay
  // within reach even on a screen smaller than the window.
  at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - whole.width())));
  at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - whole.height())));
  move(at);
}

void TFormA::showFromTray() {
  centre();
  showPage(0);
  // exec keeps the window modal until it is closed.
  exec();
}

void TFormA::showBusyPort(int n) {
  LineControls& l = line[n - 1];
  // The line stops sending, and the repeater page opens with its local port selected for editing.
  m_pair->lines[n - 1].sending = false;
  l.ChBoxTCP->setChecked(false);
  showPage(3);
  l.edPortLocal->setFocus();
  l.edPortLocal->selectAll();
  if (!isVisible()) show();
  refresh();
}

void TFormA::showEvent(QShowEvent* event) {
  // Test recordings end when the window shows; a call recording goes on.
  if (m_traits->earlierDesign)
    for (int n = 1; n <= 2; ++n) bsStopTestRecClick(n);
  QDialog::showEvent(event);
  // The audio page shows with the window too: nothing is changed yet.
  if (PageControl1->currentWidget() == TabAudio) audioPageShown();
  CBList->setEnabled(!CbDevices->currentText().isEmpty());
  m_pair->WindowShown = true;
  SetaControles();
  lbTitDetector->setText(QStringLiteral("Controle do Detector DTMF/FSK"));
  // The device and source boxes are filled from the sound options only when empty, and both are
  // left with no selection.
  if (CbDevices->count() == 0) {
    m_pair->devices = m_options->cbALLDriver;
    m_pair->sources = m_options->ComboList;
    CbDevices->addItems(m_pair->devices);
    CbDevices->setCurrentIndex(-1);
    CBList->clear();
    CBList->addItems(m_pair->sources);
    CBList->setCurrentIndex(-1);
  }
  m_lastPosition = pos();
}

void TFormA::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  // Only hides made by the program itself, such as hide, accept or reject, run formHidden.
  if (!event->spontaneous()) formHidden();
}

void TFormA::formHidden() {
  // The windows of lines 3-6 keep the page that was selected. The audio
  // page is made a tab again before it is selected: a hidden tab made
  // current keeps no room in the tab bar.
  if (!m_traits->earlierDesign) showPage(0);
  m_pair->recordingOptions.RecordBlock = false;
  m_pair->WindowShown = false;
  lineMonitor().firstRunMark = false;
  // The settings are taken from the controls before the pair's hidden and before the line data is
  // sent.
  settingsFromControls();
  m_pair->hidden();
  m_pair->commands()->SendLineDadosRep();
  refresh();
  emit hiddenAgain();
}

void TFormA::changeEvent(QEvent* event) {
  // The minimise command does nothing: the window comes straight back.
  if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
    setWindowState(windowState() & ~Qt::WindowMinimized);
  QDialog::changeEvent(event);
}

void TFormA::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  // Moves while hidden are ignored, so the saved position is the last visible one.
  if (isVisible()) m_lastPosition = pos();
}

// --- network page -------------------------------------------------------------

void TFormA::refreshNetwork() {
  m_repeaterPage->showCommands(*m_pair->commands());
  m_testPage->showCommands(*m_pair->commands());
  refresh();
}

void TFormA::btIPAvancClick(int n) {
  // The current controls reach the settings before the destination dialog opens for the pair's nth
  // line; the peers are refreshed when openFor returns.
  settingsFromControls();
  formAvancIP()->openFor(m_pair->lineNumber(n));
  m_pair->commands()->refreshPeers();
}

TFormAvancIP* TFormA::formAvancIP() {
  // Created once on first use. Its callback always returns true and hands over the line's remote
  // address and receive port exactly as the boxes hold them.
  if (!m_formAvancIP) {
    m_formAvancIP = new TFormAvancIP(this);
    m_formAvancIP->list().setFile(m_pair->ipFile());
    m_formAvancIP->list().firstDestination = [this](int n, QString* address, QString* port) {
      *address = line[n - 1].edIPRemote->text();
      *port = line[n - 1].edPortReceive->text();
      return true;
    };
    connect(m_formAvancIP, &TFormAvancIP::helpRequested, this, &TFormA::helpRequested);
  }
  return m_formAvancIP;
}

TFormConfigTexto* TFormA::formConfigTexto() {
  if (!m_formConfigTexto) m_formConfigTexto = new TFormConfigTexto(this);
  return m_formConfigTexto;
}

void TFormA::btGeraTextoClick() {
  TFormConfigTexto* d = formConfigTexto();
  const QString section = m_pair->settings.section;
  // The labels and default file names use the pair's first line number and the one after it.
  const int first = m_pair->lineNumber(1);
  d->Label1->setText(QStringLiteral("Nome do arquivo texto a ser gerado para LINHA %1").arg(first));
  d->Label2->setText(QStringLiteral("Nome do arquivo texto a ser gerado para LINHA %1").arg(first + 1));
  d->setSettings(m_pair->globalFile());
  d->Edit1->setText(CallerTextFile::fileName(m_pair->globalFile(), section, 1, first));
  d->Edit2->setText(CallerTextFile::fileName(m_pair->globalFile(), section, 2, first + 1));
  d->IniSection = section;
  d->adjustSize();
  d->exec();
}

// --- line status ----------------------------------------------------------------

void TFormA::showLineStatus(int n) {
  const LineStatus& s = *m_pair->status(n);
  m_audioPage->showLineStatus(n, s);
  m_diagnosticsPage->showLine(n, s, *m_pair->recorder(n), PageControl1->currentWidget() == TabSuporte);
  if (earlier[n - 1].edStopHook) showText(earlier[n - 1].edStopHook, s.edStopHook);
  // Each memo is rewritten only when its text differs from the pair's; Memo4 shows the pair's list
  // joined by newlines.
  if (Memo3->toPlainText() != m_pair->Memo3) Memo3->setPlainText(m_pair->Memo3);
  const QString memo4 = m_pair->Memo4.join(u'\n');
  if (Memo4->toPlainText() != memo4) Memo4->setPlainText(memo4);
}
