#include "plugin-repeater/FormA.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "audio/SoundOptions.h"
#include "audio/WaveExCtrl.h"
#include "audio/view/SpectrumView.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "plugin-repeater/CallerTextFile.h"
#include "plugin-repeater/EditAlinh.h"
#include "plugin-repeater/FormAvancIP.h"
#include "plugin-repeater/FormConfigTexto.h"
#include "plugin-repeater/LineMonitor.h"
#include "plugin-repeater/Named.h"
#include "plugin-repeater/RepeaterCommands.h"
#include "plugin-repeater/ZeltoRepeater.h"

namespace {

const QString kSoundTitle = QStringLiteral("Configurações da placa de som");
// The views draw in aqua (the colour value $FFFF00 is blue-green-red).
const QColor kLineColour(0x00, 0xFF, 0xFF);

QLabel* label(const QString& text, QWidget* parent = nullptr) { return new QLabel(text, parent); }

// A left button drawn flat or lowered; only the panel itself, not its caption.
QString panelLook(const QFrame* panel, bool lowered) {
  return lowered ? QStringLiteral("QFrame#%1 { border: 2px inset palette(dark); background: palette(midlight); }")
                       .arg(panel->objectName())
                 : QStringLiteral("QFrame#%1 { border: 1px solid palette(mid); }").arg(panel->objectName());
}

}  // namespace

TFormA::TFormA(LinePair* pair, SoundOptions* options, QWidget* parent, const PairTraits& traits)
    : QDialog(parent), m_traits(&traits), m_pair(pair), m_options(options) {
  setObjectName(QStringLiteral("Form") + QChar(u'A' + traits.index));
  // System menu and maximise box, no minimise: the window stays up while shown.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  build();
  wireRecording();
  if (m_traits->earlierDesign) buildEarlierDesign();
  TimerFecha.setInterval(2000);
  TimerFecha.setSingleShot(false);
  TimerLed.setInterval(1000);
  TimerRearma.setInterval(1000);
  connect(&TimerFecha, &QTimer::timeout, this, &TFormA::TimerFechaTimer);
  connect(&TimerLed, &QTimer::timeout, this, &TFormA::TimerLedTimer);
  connect(&TimerRearma, &QTimer::timeout, this, &TFormA::TimerRearmaTimer);

  connect(m_pair, &LinePair::changed, this, &TFormA::refresh);
  connect(m_pair, &LinePair::devicesListed, this, [this] {
    CbDevices->clear();
    CbDevices->addItems(m_pair->devices);
    CbDevices->setCurrentIndex(m_pair->deviceIndex);
  });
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
  connect(m_pair, &LinePair::ledEnabled, this, [this](bool on) {
    if (on) {
      TimerLed.start();
    } else {
      TimerLed.stop();
      Image1->hide();
    }
  });
  connect(m_pair, &LinePair::linesReset, this, [this] {
    for (LineControls& l : line) {
      l.EdSeq->clear();
      l.EdFskFone->clear();
    }
  });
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

  auto* hook = named(new QGroupBox(QStringLiteral("Controle de gancho")), QStringLiteral("PanelGancho"));
  auto* hookLayout = new QVBoxLayout(hook);
  Memo3 = named(new QPlainTextEdit, QStringLiteral("Memo3"));
  Memo4 = named(new QPlainTextEdit, QStringLiteral("Memo4"));
  for (QPlainTextEdit* m : {Memo3, Memo4}) {
    m->setReadOnly(true);
    m->setMaximumHeight(60);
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
  TabAudio = buildAudioPage();
  TabRecord = buildRecordPage();
  TabSuporte = buildSupportPage();
  TabREPEATER = buildNetworkPage();
  TabSheet1 = buildTestPage();
  const QString kPair = m_traits->bracket();
  PageControl1->addTab(TabAudio, QStringLiteral("Configurações de áudio  ") + kPair);
  PageControl1->addTab(TabRecord, QStringLiteral("Configurações de gravação  ") + kPair);
  PageControl1->addTab(TabSuporte, QStringLiteral("Diagnósticos"));
  PageControl1->addTab(TabREPEATER, QStringLiteral("Repeaters  ") + kPair);
  PageControl1->addTab(TabSheet1, QStringLiteral("Testes"));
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
  for (QPushButton* b : {btCancelConfg, BnStart, BnStop, btApply1, btOK1}) b->setAutoDefault(false);

  connect(btCancelConfg, &QPushButton::clicked, this, &QDialog::reject);
  connect(BnStart, &QPushButton::clicked, this, &TFormA::BnStartClick);
  connect(BnStop, &QPushButton::clicked, this, [this] { m_pair->BnStopClick(); });
  connect(btApply1, &QPushButton::clicked, this, &TFormA::btApply1Click);
  connect(btOK1, &QPushButton::clicked, this, &TFormA::btOK1Click);
}

QWidget* TFormA::buildAudioPage() {
  auto* page = named(new QWidget, QStringLiteral("TabAudio"));
  auto* v = new QVBoxLayout(page);
  auto* top = new QGridLayout;
  v->addLayout(top);
  top->addWidget(label(QStringLiteral("Selecione um dispositivo de áudio")), 0, 0);
  CbDevices = named(new QComboBox, QStringLiteral("CbDevices"));
  top->addWidget(CbDevices, 1, 0);
  lbCBList = named(label(QStringLiteral("Entrada de gravação")), QStringLiteral("lbCBList"));
  top->addWidget(lbCBList, 0, 1);
  CBList = named(new QComboBox, QStringLiteral("CBList"));
  top->addWidget(CBList, 1, 1);
  lbID = named(label(QStringLiteral("ID: ")), QStringLiteral("lbID"));
  top->addWidget(lbID, 0, 2);
  CheckAutoConfig = named(new QCheckBox(QStringLiteral("Auto-Config Windows")), QStringLiteral("CheckAutoConfig"));
  top->addWidget(CheckAutoConfig, 1, 2);
  const bool oldMixer = lineMonitor().NivelSistemaOperacional < 6;
  lbCBList->setVisible(oldMixer);
  CBList->setVisible(oldMixer);

  auto* adapter = named(new QGroupBox(QStringLiteral(" Selecione o tipo de Adaptador ")), QStringLiteral("GBTipoAdp"));
  auto* av = new QVBoxLayout(adapter);
  CBTipoAdp = named(new QComboBox, QStringLiteral("CBTipoAdp"));
  CBTipoAdp->addItems(LinePair::adapterTypes());
  av->addWidget(CBTipoAdp);
  lbInfQTDLinha1 = named(label(QStringLiteral("Tipo do adaptador: 1 Linha simples. Neste caso, use o conector "
                                              "\"Microfone\" da placa de som. Para 2 Linhas simples, use o "
                                              "conector \"Line In\", \"Entrada\" ou \"Entrada de linha\" da placa "
                                              "de som).")),
                         QStringLiteral("lbInfQTDLinha1"));
  lbInfQTDLinha1->setWordWrap(true);
  lbInfQTDLinha2 = named(label(QStringLiteral("- Para 1 linha: Use tonavi 1L")), QStringLiteral("lbInfQTDLinha2"));
  lbInfQTDLinha3 = named(label(QStringLiteral("- Para 2 linhas: Use tonavi 2L")), QStringLiteral("lbInfQTDLinha3"));
  for (QLabel* l : {lbInfQTDLinha1, lbInfQTDLinha2, lbInfQTDLinha3}) {
    av->addWidget(l);
    l->setVisible(false);
  }
  FlashPanel = named(new QWidget, QStringLiteral("FlashPanel"));
  auto* fh = new QHBoxLayout(FlashPanel);
  fh->setContentsMargins(0, 0, 0, 0);
  CheckOffHook = named(new QCheckBox(QStringLiteral("Iniciar a gravação ao retirar o fone do gancho")),
                       QStringLiteral("CheckOffHook"));
  chkFlash1 = named(new QCheckBox(QStringLiteral("Minha linha possui FLASH ->")), QStringLiteral("chkFlash1"));
  SpinFlash = named(new QSpinBox, QStringLiteral("SpinFlash"));
  SpinFlash->setRange(50, 5000);
  SpinFlash->setValue(300);
  fh->addWidget(CheckOffHook);
  fh->addWidget(chkFlash1);
  fh->addWidget(label(QStringLiteral("Tempo Flash")));
  fh->addWidget(SpinFlash);
  // The hook adapter's hang-up decision reads these as they stand.
  connect(chkFlash1, &QCheckBox::toggled, this, [this](bool on) { m_pair->lineOptions.chkFlash1 = on; });
  connect(SpinFlash, &QSpinBox::valueChanged, this, [this](int ms) { m_pair->lineOptions.SpinFlash = ms; });
  fh->addWidget(label(QStringLiteral("ms (não finalizar chamada com o Flash)")));
  fh->addStretch();
  av->addWidget(FlashPanel);
  v->addWidget(adapter);

  PanelCODEC = named(new QFrame, QStringLiteral("PanelCODEC"));
  auto* ch = new QHBoxLayout(PanelCODEC);
  ch->addWidget(label(QStringLiteral("Volume:")));
  Track1 = named(new QSlider(Qt::Horizontal), QStringLiteral("Track1"));
  Track1->setRange(0, 100);
  ch->addWidget(Track1, 1);
  lbVol = named(label(QStringLiteral("0%")), QStringLiteral("lbVol"));
  ch->addWidget(lbVol);
  ch->addWidget(label(QStringLiteral(" -> Ideal: Durante o tom de discar, este valor ->")));
  edDBMestre = named(new QLineEdit, QStringLiteral("edDBMestre"));
  edDBMestre->setReadOnly(true);
  edDBMestre->setMaximumWidth(60);
  ch->addWidget(edDBMestre);
  ch->addWidget(label(QStringLiteral("deve ficar entre -10 e -15")));
  v->addWidget(PanelCODEC);
  chkAutoVol = named(new QCheckBox(QStringLiteral("Para ajustar automático: marque e tire o fone do gancho (linha 1)")),
                     QStringLiteral("chkAutoVol"));
  v->addWidget(chkAutoVol);
  PanelCODECDETECTADO = named(new QFrame, QStringLiteral("PanelCODECDETECTADO"));
  auto* cd = new QHBoxLayout(PanelCODECDETECTADO);
  cd->addWidget(
      label(QStringLiteral("Adaptador USB Audio CODEC QUELT - 2L detectado. Não precisa configurar volume e "
                           "entrada de gravação !")));
  PanelCODECDETECTADO->setVisible(false);
  v->addWidget(PanelCODECDETECTADO);
  PanelPlacaJaEmUso = named(new QFrame, QStringLiteral("PanelPlacaJaEmUso"));
  PanelPlacaJaEmUso->setStyleSheet(
      QStringLiteral("QFrame#PanelPlacaJaEmUso { background: #d01010; } QLabel { color: "
                     "white; font-weight: bold; }"));
  auto* pu = new QHBoxLayout(PanelPlacaJaEmUso);
  pu->addWidget(label(QStringLiteral("Esta placa já está em uso ! Selecione outra.")));
  PanelPlacaJaEmUso->setVisible(false);
  v->addWidget(PanelPlacaJaEmUso);

  auto* row = new QHBoxLayout;
  btRemover = named(new QPushButton(QStringLiteral("Remover linhas")), QStringLiteral("btRemover"));
  btRemover->setEnabled(false);
  btRemover->setAutoDefault(false);
  row->addWidget(btRemover);
  row->addStretch();
  row->addWidget(label(QStringLiteral("DDDLocal")));
  EditDDDLocal = named(new QLineEdit, QStringLiteral("EditDDDLocal"));
  EditDDDLocal->setMaximumWidth(50);
  row->addWidget(EditDDDLocal);
  CBbuffer = named(new QSpinBox, QStringLiteral("CBbuffer"));
  CBbuffer->setRange(0, 2);
  CBbuffer->setValue(1);
  CBbuffer->setVisible(false);
  row->addWidget(CBbuffer);
  v->addLayout(row);

  auto* boxes = new QHBoxLayout;
  GBDiaginL1 = named(new QGroupBox, QStringLiteral("GBDiaginL1"));
  GBDiaginL2 = named(new QGroupBox, QStringLiteral("GBDiaginL2"));
  auto* b1 = new QVBoxLayout(GBDiaginL1);
  b1->addWidget(buildLineBox(1));
  auto* b2 = new QVBoxLayout(GBDiaginL2);
  PanelLinha2 = named(new QFrame, QStringLiteral("PanelLinha2"));
  auto* p2 = new QVBoxLayout(PanelLinha2);
  p2->setContentsMargins(0, 0, 0, 0);
  p2->addWidget(buildLineBox(2));
  b2->addWidget(PanelLinha2);
  PanelBlank = named(new QFrame, QStringLiteral("PanelBlank"));
  PanelBlank->setVisible(false);
  b2->addWidget(PanelBlank, 1);
  boxes->addWidget(GBDiaginL1);
  boxes->addWidget(GBDiaginL2);
  v->addLayout(boxes, 1);

  connect(CbDevices, &QComboBox::activated, this, &TFormA::CbDevicesChange);
  connect(CBList, &QComboBox::activated, this, [this](int index) {
    m_pair->sourceIndex = index;
    m_pair->CBListChange();
    refresh();
  });
  connect(CBTipoAdp, &QComboBox::activated, this, &TFormA::CBTipoAdpChange);
  connect(Track1, &QSlider::valueChanged, this, [this](int value) {
    if (m_loading) return;
    m_pair->volume = value;
    m_pair->Track1Change();
    if (Track1->value() != m_pair->volume) Track1->setValue(m_pair->volume);
    refresh();
  });
  connect(CBbuffer, &QSpinBox::valueChanged, this, [this](int value) {
    if (m_loading) return;
    m_pair->bufferValue = value;
    m_pair->CBbufferChange();
    refresh();
  });
  connect(CheckAutoConfig, &QCheckBox::clicked, this, [this](bool on) {
    lineMonitor().AutoConfigMixer = on;
    m_options->AutoConfigMixer = on;
    setChanged();
  });
  connect(EditDDDLocal, &QLineEdit::textChanged, this, [this](const QString& text) {
    lineMonitor().LocalAreaCode = text;
    setChanged();
  });
  connect(btRemover, &QPushButton::clicked, this, &TFormA::btRemoverClick);
  for (QCheckBox* c : {chkAutoVol, CheckOffHook}) connect(c, &QCheckBox::clicked, this, &TFormA::setChanged);
  return page;
}

QWidget* TFormA::buildLineBox(int n) {
  LineControls& l = line[n - 1];
  const QString s = QString::number(n);
  auto* box = new QWidget;
  auto* g = new QGridLayout(box);
  g->setContentsMargins(0, 0, 0, 0);
  l.lbNomeCanal = named(label(QStringLiteral("Nome da linha")), QStringLiteral("lbNomeCanal") + s);
  l.edNomeCanal = named(new QLineEdit, QStringLiteral("edNomeCanal") + s);
  l.edNomeCanal->setMaxLength(9);
  l.edNomeCanal->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9-]*")), l.edNomeCanal));
  g->addWidget(l.lbNomeCanal, 0, 0);
  g->addWidget(l.edNomeCanal, 0, 1);
  l.WaveView = named(new SpectrumView, QStringLiteral("WaveView") + s);
  l.WaveView->setMinimumSize(180, 60);
  g->addWidget(l.WaveView, 1, 0, 1, 4);
  auto field = [&](int row, int col, const QString& caption, const QString& name) {
    auto* e = named(new QLineEdit, name);
    e->setReadOnly(true);
    g->addWidget(label(caption), row, col);
    g->addWidget(e, row, col + 1);
    return e;
  };
  // Wide enough for the longest text a box shows, however narrow the window.
  auto fits = [](QLineEdit* e, const QString& longest) {
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(longest) + 16);
  };
  fits(l.edNomeCanal, QStringLiteral("MMMMMMMMM"));
  l.EdSeq = field(2, 0, QStringLiteral("Fone-DTMF"), QStringLiteral("EdSeq") + s);
  l.EdFskFone = field(3, 0, QStringLiteral("Fone-FSK"), QStringLiteral("EdFskFone") + s);
  l.EdFskNome = field(4, 0, QStringLiteral("Nome (FSK)"), QStringLiteral("EdFskNome") + s);
  l.EdfskData = field(5, 0, QStringLiteral("Data e hora (FSK)"), QStringLiteral("EdfskData") + s);
  l.edSTATUS = field(2, 2, QStringLiteral("Status"), QStringLiteral("edSTATUS") + s);
  // A caller with a category digit and a nine-digit number; a caller's name.
  for (QLineEdit* e : {l.EdSeq, l.EdFskFone, l.EdFskNome, l.EdfskData}) fits(e, QStringLiteral("0(00)00000-0000"));
  fits(l.edSTATUS, QStringLiteral("DISCANDO..."));
  l.edRing = named(new TEditAlinh, QStringLiteral("edRing") + s);
  l.edRing->setAlinhamento(TEditAlinh::taRightJustify);
  l.edRing->setReadOnly(true);
  g->addWidget(label(QStringLiteral("Ring")), 3, 2);
  g->addWidget(l.edRing, 3, 3);
  // Line 1's two frequency boxes are EditFreqA1 and EditFreqA2, line 2's
  // EditFreqB1 and EditFreqB2.
  const QString freq = n == 1 ? QStringLiteral("EditFreqA") : QStringLiteral("EditFreqB");
  l.EditFreqA = field(4, 2, QStringLiteral("Frequencias"), freq + u'1');
  l.EditFreqB = named(new QLineEdit, freq + u'2');
  l.EditFreqB->setReadOnly(true);
  g->addWidget(l.EditFreqB, 5, 3);
  l.edDB = field(6, 2, QStringLiteral("dB"), QStringLiteral("edDB") + s);
  g->addWidget(label(QStringLiteral("Status da linha:")), 6, 0);
  l.lbStatusCH = named(label(QStringLiteral("Lendo")), QStringLiteral("lbStatusCH") + s);
  g->addWidget(l.lbStatusCH, 6, 1);
  l.lbLimiteRing = named(label(QStringLiteral("Frequencia RING")), QStringLiteral("lbLimiteRing") + s);
  g->addWidget(l.lbLimiteRing, 7, 0);
  l.SpinLimiteRing = named(new QSpinBox, QStringLiteral("SpinLimiteRing") + s);
  l.SpinLimiteRing->setRange(5, 100);
  g->addWidget(l.SpinLimiteRing, 7, 1);
  l.btClearResult = named(new QPushButton(QStringLiteral("Limpar")), QStringLiteral("btClearResult") + s);
  l.btClearResult->setAutoDefault(false);
  g->addWidget(l.btClearResult, 7, 3);
  l.chkTipoL = named(new QCheckBox(QStringLiteral("Não detectar o tipo de chamada nesta linha")),
                     QStringLiteral("chkTipoL") + s);
  g->addWidget(l.chkTipoL, 8, 0, 1, 4);
  l.EditOffHook = named(new QLineEdit, QStringLiteral("EditOffHook") + s);
  l.EditOffHook->setVisible(false);
  g->addWidget(l.EditOffHook, 9, 0);

  connect(l.edNomeCanal, &QLineEdit::textChanged, this, &TFormA::setChanged);
  connect(l.SpinLimiteRing, &QSpinBox::valueChanged, this, &TFormA::setChanged);
  connect(l.chkTipoL, &QCheckBox::clicked, this, &TFormA::setChanged);
  connect(l.btClearResult, &QPushButton::clicked, this, [this, n] {
    LineControls& c = line[n - 1];
    c.EdSeq->clear();
    c.EdFskFone->clear();
    (n == 1 ? m_pair->EdSeq1 : m_pair->EdSeq2).clear();
    m_pair->status(n)->btClearResultClick();
  });
  return box;
}

QWidget* TFormA::buildRecordPage() {
  auto* page = named(new QWidget, QStringLiteral("TabRecord"));
  auto* v = new QVBoxLayout(page);
  auto* options = new QGroupBox(QStringLiteral(" Opções de gravações (válidas para as duas linhas) "));
  auto* g = new QGridLayout(options);
  CheckAutoRec = named(new QCheckBox(QStringLiteral("Gravar em modo automático")), QStringLiteral("CheckAutoRec"));
  CheckOffRing = named(new QCheckBox(QStringLiteral("Toque da campainha finaliza gravação (use somente se não tiver "
                                                    "serviço de bina habiltado na linha) ")),
                       QStringLiteral("CheckOffRing"));
  CheckOffTom =
      named(new QCheckBox(QStringLiteral("Tom de discar finaliza gravação em curso")), QStringLiteral("CheckOffTom"));
  CheckOffDial = named(new QCheckBox(QStringLiteral("Ao iniciar uma nova chamada, finalizar gravação em curso")),
                       QStringLiteral("CheckOffDial"));
  int row = 0;
  for (QCheckBox* c : {CheckAutoRec, CheckOffRing, CheckOffTom, CheckOffDial}) {
    g->addWidget(c, row++, 0, 1, 3);
    connect(c, &QCheckBox::clicked, this, &TFormA::setChanged);
  }
  auto spin = [&](const QString& before, const QString& after, const QString& name, int lo, int hi, int design,
                  QLabel** beforeLabel = nullptr, QLabel** afterLabel = nullptr) {
    auto* s = named(new QSpinBox, name);
    s->setRange(lo, hi);
    s->setValue(design);
    QLabel* b = label(before);
    QLabel* a = label(after);
    g->addWidget(b, row, 0);
    g->addWidget(s, row, 1);
    g->addWidget(a, row++, 2);
    if (beforeLabel) *beforeLabel = b;
    if (afterLabel) *afterLabel = a;
    connect(s, &QSpinBox::valueChanged, this, &TFormA::setChanged);
    return s;
  };
  SpinPause = spin(QStringLiteral("PAUSAR após silencio de"), QStringLiteral("sgs"), QStringLiteral("SpinPause"), 2,
                   100, 10, &lbPause, &lbPauseSgs);
  SpinStop = spin(QStringLiteral("PARAR após pausado por"), QStringLiteral("sgs"), QStringLiteral("SpinStop"), 2, 320,
                  60, &lbStop, &lbStopSgs);
  lbPause->setObjectName(QStringLiteral("lbPause"));
  lbStop->setObjectName(QStringLiteral("lbStop"));
  SpinMin = spin(QStringLiteral("Descartar gravações cujo tempo seja menor que"), QStringLiteral("segundos"),
                 QStringLiteral("SpinMin"), 5, 100, 5);
  v->addWidget(options);

  v->addWidget(
      label(QStringLiteral("Salvar arquivos de gravações em (neste PC ou numa pasta compartilhada na rede local)")));
  auto* folder = new QHBoxLayout;
  EditPasta = named(new QLineEdit, QStringLiteral("EditPasta"));
  auto* choose = named(new QPushButton(QStringLiteral("...")), QStringLiteral("btSelePasta"));
  choose->setAutoDefault(false);
  folder->addWidget(EditPasta, 1);
  folder->addWidget(choose);
  v->addLayout(folder);
  connect(EditPasta, &QLineEdit::textChanged, this, &TFormA::setChanged);
  connect(choose, &QPushButton::clicked, this, [this] {
    EditPasta->setText(m_pair->recordingOptions.BaseFolder);
    QString chosen = FileDialog::getExistingDirectory(
        this, QStringLiteral("Selecione a pasta onde serão salvas as gravações"), EditPasta->text());
    if (chosen.isEmpty()) return;
    if (!chosen.endsWith(u'/')) chosen += u'/';
    EditPasta->setText(chosen);
    m_pair->recordingOptions.BaseFolder = chosen;
  });

  auto* quality = new QGroupBox(QStringLiteral(" Qualidade da gravação mp3 "));
  auto* q = new QGridLayout(quality);
  for (int n = 1; n <= 2; ++n) {
    auto* c = named(new QComboBox, QStringLiteral("cbBitRat") + QString::number(n));
    for (int rate : {8, 16, 32, 64, 128}) c->addItem(QString::number(rate) + QStringLiteral(" Kbps"));
    line[n - 1].cbBitRat = c;
    q->addWidget(label(QStringLiteral("Qualidade mp3")), n - 1, 0);
    q->addWidget(c, n - 1, 1);
    // A minute of mono sound at the chosen rate.
    auto* kb = named(label(QString()), QStringLiteral("lbKBTest") + QString::number(n));
    q->addWidget(kb, n - 1, 2);
    q->addWidget(label(QStringLiteral("KB por minuto")), n - 1, 3);
    connect(c, &QComboBox::currentIndexChanged, this, [this, kb](int index) {
      static constexpr int rates[] = {8, 16, 32, 64, 128};
      kb->setText(index >= 0 && index < 5 ? QString::number(rates[index] * 60 / 8) : QString());
      setChanged();
    });
  }
  v->addWidget(quality);
  v->addStretch();
  return page;
}

QWidget* TFormA::buildSupportPage() {
  auto* page = named(new QWidget, QStringLiteral("TabSuporte"));
  auto* g = new QGridLayout(page);
  lbTitDetector = named(label(QString()), QStringLiteral("lbTitDetector"));
  g->addWidget(lbTitDetector, 0, 0, 1, 2);
  g->addWidget(label(QStringLiteral("Rearme")), 1, 0);
  lbRearma = named(label(QStringLiteral("0")), QStringLiteral("lbRearma"));
  g->addWidget(lbRearma, 1, 1);
  for (int n = 1; n <= 2; ++n) {
    g->addWidget(label(QStringLiteral("Tom linha %1").arg(n)), 1 + n, 0);
    line[n - 1].lbTom = named(label(QStringLiteral("Normal")), QStringLiteral("lbTom") + QString::number(n));
    g->addWidget(line[n - 1].lbTom, 1 + n, 1);
  }
  static const char* const captions[] = {"dB Mín",     "dB Máx", "Rings", "Picos de voz", "Picos de silêncio",
                                         "Voz (ticks)"};
  static const char* const names[] = {"lbMin", "lbMax", "lbRingCount", "lbVoicePeaks", "lbSilentPeaks", "lbVoiceTicks"};
  for (int n = 1; n <= 2; ++n) {
    LineControls& l = line[n - 1];
    QLabel** counters[] = {&l.lbMin, &l.lbMax, &l.lbRingCount, &l.lbVoicePeaks, &l.lbSilentPeaks, &l.lbVoiceTicks};
    g->addWidget(label(QStringLiteral("Linha%1").arg(n)), 4, n);
    for (int i = 0; i < 6; ++i) {
      if (n == 1) g->addWidget(label(QString::fromUtf8(captions[i])), 5 + i, 0);
      *counters[i] = named(label(QStringLiteral("0")), QString::fromLatin1(names[i]) + QString::number(n));
      g->addWidget(*counters[i], 5 + i, n);
    }
  }
  g->setRowStretch(11, 1);
  return page;
}

QWidget* TFormA::buildNetworkPage() {
  auto* page = named(new QWidget, QStringLiteral("TabREPEATER"));
  auto* v = new QVBoxLayout(page);
  auto* pairBox = new QHBoxLayout;
  v->addLayout(pairBox);
  for (int n = 1; n <= 2; ++n) {
    LineControls& l = line[n - 1];
    const QString s = QString::number(n);
    auto* box = named(new QGroupBox(QStringLiteral(" Linha %1 ").arg(n)), QStringLiteral("GBLinha") + s);
    auto* g = new QGridLayout(box);
    l.ChBoxTCP = named(new QCheckBox(QStringLiteral("Ativar o envio por TCP/IP ")), QStringLiteral("ChBoxTCP") + s);
    l.chkSameIP =
        named(new QCheckBox(QStringLiteral("Usar somente o host local (127.0.0.1)")), QStringLiteral("chkSameIP") + s);
    l.chkSameIP->setChecked(true);
    g->addWidget(l.ChBoxTCP, 0, 0, 1, 2);
    g->addWidget(l.chkSameIP, 1, 0, 1, 2);
    g->addWidget(label(QStringLiteral("Recebe")), 2, 0);
    g->addWidget(label(QStringLiteral("Receber pela porta local:")), 3, 0);
    l.edPortLocal = named(new TEditAlinh, QStringLiteral("edPortLocal") + s);
    l.edPortLocal->setAlinhamento(TEditAlinh::taRightJustify);
    g->addWidget(l.edPortLocal, 3, 1);
    g->addWidget(label(QStringLiteral("IP Local:")), 4, 0);
    l.EditIPLocal = named(new QLineEdit, QStringLiteral("EditIPLocal") + s);
    l.EditIPLocal->setEnabled(false);
    g->addWidget(l.EditIPLocal, 4, 1);
    g->addWidget(label(QStringLiteral("Enviar para: ")), 5, 0);
    g->addWidget(label(QStringLiteral("Porta remota")), 6, 0);
    l.edPortReceive = named(new TEditAlinh, QStringLiteral("edPortReceive") + s);
    l.edPortReceive->setAlinhamento(TEditAlinh::taRightJustify);
    g->addWidget(l.edPortReceive, 6, 1);
    g->addWidget(label(QStringLiteral("IP remoto")), 7, 0);
    l.edIPRemote = named(new QLineEdit, QStringLiteral("edIPRemote") + s);
    g->addWidget(l.edIPRemote, 7, 1);
    l.btPing = named(new QPushButton(QStringLiteral("Ping")), QStringLiteral("btPing") + s);
    l.btPing->setAutoDefault(false);
    l.edPing = named(new QLineEdit, QStringLiteral("edPing") + s);
    l.edPing->setReadOnly(true);
    g->addWidget(l.btPing, 8, 0);
    g->addWidget(l.edPing, 8, 1);
    l.chkPermiteReceive = named(new QCheckBox(QStringLiteral("Permitir receber comandos do Repeater")),
                                QStringLiteral("chkPermiteReceive") + s);
    g->addWidget(l.chkPermiteReceive, 9, 0, 1, 2);
    g->addWidget(label(QStringLiteral("Recebido:")), 10, 0);
    l.EditReceived = named(new QLineEdit, QStringLiteral("EditReceived") + s);
    l.EditReceived->setReadOnly(true);
    g->addWidget(l.EditReceived, 10, 1);
    l.btIPAvanc = named(new QPushButton(QStringLiteral("Enviar para mais IP's (modo avançado)")),
                        QStringLiteral("btIPAvanc") + s);
    l.btIPAvanc->setAutoDefault(false);
    g->addWidget(l.btIPAvanc, 11, 0, 1, 2);
    l.PanelGerenciador = named(label(QStringLiteral("Desconectado")), QStringLiteral("PanelGerenciador") + s);
    l.PanelGerenciador->setFrameShape(QFrame::Panel);
    g->addWidget(l.PanelGerenciador, 12, 0, 1, 2);
    pairBox->addWidget(box);

    connect(l.ChBoxTCP, &QCheckBox::clicked, this, [this, n](bool on) {
      LineControls& c = line[n - 1];
      m_pair->lines[n - 1].sending = on;
      settingsFromControls();
      if (!m_pair->ChBoxTCPClick(n)) {
        c.ChBoxTCP->setChecked(false);
        MessageBox::show(QStringLiteral("A portas de envio e recebimento não podem ser \"Zero\".\r\nReveja suas "
                                        "configurações na tela \" Serviço Externo via IP\""),
                         MessageBox::Critical, QStringLiteral("Erro na configuração"), this);
      }
      refresh();
    });
    connect(l.chkSameIP, &QCheckBox::clicked, this, [this, n](bool on) {
      LineControls& c = line[n - 1];
      m_pair->lines[n - 1].sameIp = on;
      if (on) {
        c.EditIPLocal->setText(QStringLiteral("127.0.0.1"));
        c.edIPRemote->setText(QStringLiteral("127.0.0.1"));
        m_pair->lines[n - 1].localIp = QStringLiteral("127.0.0.1");
        m_pair->lines[n - 1].remoteIp = QStringLiteral("127.0.0.1");
      }
      setChanged();
    });
    for (QLineEdit* e :
         {static_cast<QLineEdit*>(l.edPortLocal), static_cast<QLineEdit*>(l.edPortReceive), l.edIPRemote})
      connect(e, &QLineEdit::textChanged, this, &TFormA::setChanged);
    connect(l.chkPermiteReceive, &QCheckBox::clicked, this, [this, n](bool on) {
      m_pair->commands()->lines[n - 1].permitReceive = on;
      setChanged();
    });
    connect(l.btPing, &QPushButton::clicked, this, [this, n] {
      settingsFromControls();
      m_pair->commands()->btPingClick(n);
      refresh();
    });
    connect(l.btIPAvanc, &QPushButton::clicked, this, [this, n] { btIPAvancClick(n); });
  }

  auto* events =
      new QGroupBox(QStringLiteral(" Eventos a serem enviados aos Repeaters - válidos para ambas as linhas  "));
  auto* ev = new QVBoxLayout(events);
  chkSendDTMF = named(new QCheckBox(QStringLiteral("Teclas DTMF, digitadas e recebidas, em tempo real")),
                      QStringLiteral("chkSendDTMF"));
  chkSendFormatado =
      named(new QCheckBox(QStringLiteral("Número identificado formatado -> tipo+ddd+fone: x(xx)xxxx-xxxx ")),
            QStringLiteral("chkSendFormatado"));
  chkNumeroDiscado =
      named(new QCheckBox(QStringLiteral("Número chamado (chamadas efetuadas)")), QStringLiteral("chkNumeroDiscado"));
  chkIndexPhone = named(new QCheckBox(QStringLiteral("DDD+Fone sem formatação (para pesquisa em base de dados)")),
                        QStringLiteral("chkIndexPhone"));
  chkRing = named(new QCheckBox(QStringLiteral("RING (toque da campainha) e DIALTONE (tom de discar) ")),
                  QStringLiteral("chkRing"));
  chkNameFile =
      named(new QCheckBox(QStringLiteral("Nome do arquivo da gravação em curso (não será enviado o arquivo !)")),
            QStringLiteral("chkNameFile"));
  CheckTexto =
      named(new QCheckBox(QStringLiteral("Gerar arquivo texto com o nº  identificado")), QStringLiteral("CheckTexto"));
  for (QCheckBox* c :
       {chkSendDTMF, chkSendFormatado, chkNumeroDiscado, chkIndexPhone, chkRing, chkNameFile, CheckTexto}) {
    ev->addWidget(c);
    connect(c, &QCheckBox::clicked, this, &TFormA::setChanged);
  }
  btGeraTexto = named(new QPushButton(QStringLiteral("Clique aquí para especificar o nome do arquivo")),
                      QStringLiteral("btGeraTexto"));
  btGeraTexto->setAutoDefault(false);
  btGeraTexto->setEnabled(false);
  ev->addWidget(btGeraTexto);
  connect(CheckTexto, &QCheckBox::toggled, this, [this](bool on) {
    btGeraTexto->setEnabled(on);
    // The option takes effect at the next identification.
    m_pair->settings.CheckTexto = on;
  });
  connect(btGeraTexto, &QPushButton::clicked, this, &TFormA::btGeraTextoClick);
  v->addWidget(events);
  v->addStretch();
  return page;
}

QWidget* TFormA::buildTestPage() {
  auto* page = named(new QWidget, QStringLiteral("TabSheet1"));
  auto* g = new QGridLayout(page);
  for (int n = 1; n <= 2; ++n) {
    g->addWidget(label(QStringLiteral("Nome do arquivo gravação manual Linha %1").arg(n)), n - 1, 0);
    line[n - 1].EditManual = named(new QLineEdit, QStringLiteral("Edit") + QString::number(n + 4));
    g->addWidget(line[n - 1].EditManual, n - 1, 1);
  }
  auto* test = new QGroupBox;
  auto* tg = new QGridLayout(test);
  tg->addWidget(
      label(QStringLiteral(
          "Teste usado apenas para verificar o funcionamento da comunicação entre o PlugIn e seu aplicativo.")),
      0, 0, 1, 4);
  tg->addWidget(
      label(QStringLiteral("Pressione em \"Testar\" e verifique se os dados foram enviados para o seu aplicativo")), 1,
      0, 1, 4);
  const QStringList captions{QStringLiteral("Tipo"), QStringLiteral("DDD"), QStringLiteral("Fone"),
                             QStringLiteral("Linha")};
  const QStringList samples{QStringLiteral("1"), QStringLiteral("11"), QStringLiteral("33334444"), QStringLiteral("1")};
  QLineEdit** boxes[] = {&Edit1, &Edit2, &Edit3, &Edit4};
  for (int i = 0; i < 4; ++i) {
    *boxes[i] = named(new QLineEdit(samples[i]), QStringLiteral("Edit") + QString::number(i + 1));
    tg->addWidget(label(captions[i]), 2, i);
    tg->addWidget(*boxes[i], 3, i);
  }
  Button4 = named(new QPushButton(QStringLiteral("Testar")), QStringLiteral("Button4"));
  Button4->setAutoDefault(false);
  tg->addWidget(Button4, 4, 3);
  connect(Button4, &QPushButton::clicked, this, &TFormA::Button4Click);
  g->addWidget(test, 2, 0, 1, 2);
  g->setRowStretch(3, 1);
  return page;
}

void TFormA::Button4Click() {
  bool ok = false;
  int lineNumber = Edit4->text().trimmed().toInt(&ok);
  if (!ok) lineNumber = 1;
  LineStatus::FormatBina(m_pair, Edit1->text() + Edit2->text() + Edit3->text(), QStringLiteral("Dtmf"), lineNumber);
}

// --- creation --------------------------------------------------------------

void TFormA::FormCreate(const QString& programFolder) {
  LineMonitorGlobals& g = lineMonitor();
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
  m_pair->readSettings(programFolder, &folderFailed);
  controlsFromSettings();
  if (folderFailed)
    MessageBox::show(QStringLiteral("Erro ao acessar as pastas de gravações. O Sistema irá trabalhar com pastas "
                                    "\"Local\"\r\nAbra \"Configuração de gravação automática e reconfigure as pastas "
                                    "de gravações"),
                     MessageBox::Critical, QStringLiteral("Erro ao acessar pastas de gravações"), this);
  lbTitDetector->setText(QStringLiteral("Controle do Detector DTMF/FSK"));
  TimerRearma.start();

  if (m_pair->adapterIndex != -1 || g.firstRunMark || m_traits->earlierDesign) {
    TimerFecha.start();
    return;
  }
  g.firstRunMark = true;
  MessageBox::show(QStringLiteral("Pressione em OK para configurar a placa de som agora"), MessageBox::Information,
                   kSoundTitle, this);
  TimerFecha.stop();
  centre();
  showPage(0);
  show();
}

void TFormA::controlsFromSettings() {
  m_loading = true;
  const LinePairSettings& s = m_pair->settings;
  CbDevices->clear();
  CbDevices->addItems(m_pair->devices);
  CbDevices->setCurrentIndex(m_pair->deviceIndex);
  if (m_pair->deviceIndex < 0) CbDevices->setEditText(m_pair->deviceText);
  CBList->clear();
  CBList->addItems(m_pair->sources);
  CBList->setCurrentIndex(m_pair->sourceIndex);
  line[0].edNomeCanal->setText(s.LineName1);
  line[1].edNomeCanal->setText(s.LineName2);
  CBbuffer->setValue(s.BufferRecord);
  EditDDDLocal->setText(s.DDDLocal);
  lineMonitor().LocalAreaCode = s.DDDLocal;
  CheckTexto->setChecked(s.CheckTexto);
  line[0].SpinLimiteRing->setValue(s.SpinLimiteRing1);
  line[1].SpinLimiteRing->setValue(s.SpinLimiteRing2);
  line[0].chkTipoL->setChecked(s.chkTipoL1);
  line[1].chkTipoL->setChecked(s.chkTipoL2);
  for (int n = 1; n <= 2; ++n)
    (n == 1 ? GBDiaginL1 : GBDiaginL2)
        ->setTitle(QStringLiteral("Diagnósticos e testes ") + (n == 1 ? s.LineName1 : s.LineName2));
  chkAutoVol->setChecked(s.AutoVolume);
  CBTipoAdp->setCurrentIndex(m_pair->adapterIndex);
  Track1->setValue(s.Volume);
  lbVol->setText(QString::number(Track1->value()) + u'%');
  EditPasta->setText(s.EditPasta);
  for (int n = 0; n < 2; ++n) {
    const LinePair::Line& l = m_pair->lines[n];
    line[n].EditIPLocal->setText(l.localIp);
    line[n].edIPRemote->setText(l.remoteIp);
    line[n].edPortLocal->setText(l.localPort);
    line[n].edPortReceive->setText(l.remotePort);
    line[n].chkSameIP->setChecked(l.sameIp);
    line[n].ChBoxTCP->setChecked(l.sending);
  }
  line[0].chkPermiteReceive->setChecked(s.chkPermiteReceive1);
  line[1].chkPermiteReceive->setChecked(s.chkPermiteReceive2);
  m_pair->commands()->lines[0].permitReceive = s.chkPermiteReceive1;
  m_pair->commands()->lines[1].permitReceive = s.chkPermiteReceive2;
  m_pair->commands()->refreshPeers();
  chkSendDTMF->setChecked(s.chkSendDTMF);
  chkSendFormatado->setChecked(s.chkSendFormatado);
  chkIndexPhone->setChecked(s.chkIndexPhone);
  chkRing->setChecked(s.chkRing);
  chkNumeroDiscado->setChecked(s.chkNumeroDiscado);
  chkNameFile->setChecked(s.chkNameFile);
  line[0].cbBitRat->setCurrentIndex(s.cbBitRat1);
  line[1].cbBitRat->setCurrentIndex(s.cbBitRat2);
  CheckOffHook->setChecked(s.CheckOffHook);
  CheckAutoConfig->setChecked(s.CheckAutoConfig);
  lineMonitor().AutoConfigMixer = s.CheckAutoConfig;
  m_options->AutoConfigMixer = s.CheckAutoConfig;
  CheckAutoRec->setChecked(s.CheckAutoRec);
  CheckOffRing->setChecked(s.CheckOffRing);
  CheckOffTom->setChecked(s.CheckOffTom);
  CheckOffDial->setChecked(s.CheckOffDial);
  SpinPause->setValue(s.SpinPause);
  SpinStop->setValue(s.SpinStop);
  SpinMin->setValue(s.SpinMin);
  CheckAutoRecClick();
  if (m_traits->earlierDesign) earlierControlsFromSettings();
  m_loading = false;
  refresh();
}

void TFormA::settingsFromControls() {
  LinePairSettings& s = m_pair->settings;
  s.LineName1 = line[0].edNomeCanal->text();
  s.LineName2 = line[1].edNomeCanal->text();
  s.DDDLocal = EditDDDLocal->text();
  s.CheckTexto = CheckTexto->isChecked();
  s.AutoVolume = chkAutoVol->isChecked();
  s.CheckOffHook = CheckOffHook->isChecked();
  s.CheckAutoConfig = CheckAutoConfig->isChecked();
  s.chkPermiteReceive1 = line[0].chkPermiteReceive->isChecked();
  s.chkPermiteReceive2 = line[1].chkPermiteReceive->isChecked();
  s.chkSendDTMF = chkSendDTMF->isChecked();
  s.chkSendFormatado = chkSendFormatado->isChecked();
  s.chkIndexPhone = chkIndexPhone->isChecked();
  s.chkRing = chkRing->isChecked();
  s.chkNumeroDiscado = chkNumeroDiscado->isChecked();
  s.chkNameFile = chkNameFile->isChecked();
  s.cbBitRat1 = line[0].cbBitRat->currentIndex();
  s.cbBitRat2 = line[1].cbBitRat->currentIndex();
  s.CheckAutoRec = CheckAutoRec->isChecked();
  s.CheckOffRing = CheckOffRing->isChecked();
  s.CheckOffTom = CheckOffTom->isChecked();
  s.CheckOffDial = CheckOffDial->isChecked();
  s.SpinPause = SpinPause->value();
  s.SpinStop = SpinStop->value();
  s.SpinMin = SpinMin->value();
  s.EditPasta = EditPasta->text();
  s.chkTipoL1 = line[0].chkTipoL->isChecked();
  s.chkTipoL2 = line[1].chkTipoL->isChecked();
  s.SpinLimiteRing1 = line[0].SpinLimiteRing->value();
  s.SpinLimiteRing2 = line[1].SpinLimiteRing->value();
  if (m_traits->earlierDesign) earlierSettingsFromControls();
  s.Top = m_lastPosition.y();
  s.Left = m_lastPosition.x();
  for (int n = 0; n < 2; ++n) {
    LinePair::Line& l = m_pair->lines[n];
    l.localPort = line[n].edPortLocal->text();
    l.remotePort = line[n].edPortReceive->text();
    l.remoteIp = line[n].edIPRemote->text();
    l.sameIp = line[n].chkSameIP->isChecked();
    l.sending = line[n].ChBoxTCP->isChecked();
  }
}

void TFormA::refresh() {
  const LinePair& p = *m_pair;
  BnStart->setEnabled(p.startEnabled);
  BnStop->setEnabled(p.stopEnabled);
  btApply1->setEnabled(p.applyEnabled);
  CBbuffer->setEnabled(p.bufferEnabled);
  Track1->setEnabled(p.trackEnabled);
  btRemover->setEnabled(p.removeEnabled);
  PanelPlacaJaEmUso->setVisible(p.deviceInUse);
  PanelCODEC->setVisible(!p.usbCodec);
  PanelCODECDETECTADO->setVisible(p.usbCodec);
  lbID->setText(p.lbID.isEmpty() ? QStringLiteral("ID: ") : p.lbID);
  // The automatic volume moves the pair's volume; the slider follows it.
  if (Track1->value() != p.volume) {
    const QSignalBlocker quiet(Track1);
    Track1->setValue(p.volume);
  }
  lbVol->setText(QString::number(Track1->value()) + u'%');
  // The source list keeps its waiting text until the card's controls are read.
  if (!CBList->isEditable()) {
    if (CBList->count() != p.sources.size()) {
      CBList->clear();
      CBList->addItems(p.sources);
    }
    CBList->setCurrentIndex(p.sourceIndex);
  }
  for (int n = 0; n < 2; ++n) line[n].ChBoxTCP->setChecked(p.lines[n].sending);
  for (int n = 0; n < 2; ++n) {
    const bool off = !p.lines[n].sending;
    line[n].edPortLocal->setEnabled(off);
    line[n].edPortReceive->setEnabled(off);
    line[n].edIPRemote->setEnabled(off);
  }
}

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

void TFormA::applyAdapterVisibility() {
  const int index = CBTipoAdp->currentIndex();
  const bool one = index == 0;
  for (QLabel* l : {lbInfQTDLinha1, lbInfQTDLinha2, lbInfQTDLinha3}) l->setVisible(one);
  PanelLinha2->setVisible(!one);
  PanelBlank->setVisible(one);
  FlashPanel->setVisible(index == 2);
}

// --- start and stop ----------------------------------------------------------

void TFormA::reportStart(LinePair::StartResult result) {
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
  settingsFromControls();
  reportStart(m_pair->BnStartClick());
}

void TFormA::CbDevicesChange(int index) {
  m_pair->deviceIndex = index;
  m_pair->deviceText = CbDevices->itemText(index);
  if (m_pair->deviceText.isEmpty()) return;
  settingsFromControls();
  // The source list says why it waits while the card's mixer is read.
  CBList->clear();
  CBList->setEditable(true);
  CBList->setEditText(QStringLiteral("AGUARDE... Carregando controles..."));
  CBList->setEnabled(false);
  CBList->repaint();
  const LinePair::DeviceResult result = m_pair->CbDevicesChange();
  CBList->setEditable(false);
  CBList->setEnabled(true);
  if (result == LinePair::DeviceResult::InUse) QApplication::beep();
  CBList->clear();
  CBList->addItems(m_pair->sources);
  refresh();
}

void TFormA::CBTipoAdpChange(int index) {
  settingsFromControls();
  applyAdapterVisibility();
  m_pair->CBTipoAdpChange(index);
  refresh();
}

void TFormA::btApply1Click() {
  settingsFromControls();
  LinePair::SaveResult result;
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
  m_pair->BnStopClick();
  m_pair->removePair();
  CbDevices->clear();
  CBList->clear();
  refresh();
  reject();
}

// --- timers -----------------------------------------------------------------

void TFormA::TimerFechaTimer() {
  TimerFecha.stop();
  if (CbDevices->currentIndex() >= 0)
    CbDevicesChange(CbDevices->currentIndex());
  else if (!m_pair->deviceText.isEmpty())
    m_pair->deviceMissing();
  if (isVisible())
    hide();
  else
    formHidden();
}

void TFormA::TimerLedTimer() {
  TimerLed.stop();
  // No detector data for 16 seconds: the light goes out and stays out
  // until the next start of capture.
  if (lineMonitor().*(m_traits->watchdogCounter) >= 16) {
    Image1->setVisible(false);
    return;
  }
  m_pair->commands()->watchAddress();
  Image1->setVisible(!Image1->isVisible());
  TimerLed.start();
}

void TFormA::TimerRearmaTimer() {
  m_pair->EdSeq1 = line[0].EdSeq->text();
  m_pair->EdSeq2 = line[1].EdSeq->text();
  m_pair->TimerRearmaTimer();
  if (m_pair->WindowShown) lbRearma->setText(QString::number(m_pair->RearmTicks));
}

// --- pages and showing ---------------------------------------------------------

void TFormA::showPage(int index) {
  for (int i = 0; i < 4; ++i) PageControl1->setTabVisible(i, i == index);
  PageControl1->setCurrentIndex(index);
  SetaControles();
}

void TFormA::SetaControles() {
  const int active = PageControl1->currentIndex();
  PanelAudio->setStyleSheet(panelLook(PanelAudio, active == 0));
  PanelRecord->setStyleSheet(panelLook(PanelRecord, active == 1));
  PanelTCP->setStyleSheet(panelLook(PanelTCP, active == 3));
  if (active == 0 || active == 1 || active == 3) PanelHelp->setStyleSheet(panelLook(PanelHelp, false));
}

void TFormA::lbHelpClick() {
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
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TFormA::centre() {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    adjustSize();
    const QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
  }
}

void TFormA::showFromTray() {
  centre();
  showPage(0);
  exec();
}

void TFormA::showBusyPort(int n) {
  LineControls& l = line[n - 1];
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
  if (isVisible()) m_lastPosition = pos();
}

// --- network page -------------------------------------------------------------

void TFormA::refreshNetwork() {
  const RepeaterCommands& c = *m_pair->commands();
  for (int n = 0; n < 2; ++n) {
    LineControls& l = line[n];
    const RepeaterCommands::Line& cl = c.lines[n];
    l.EditReceived->setText(cl.received);
    if (l.PanelGerenciador->text() != cl.manager) {
      l.PanelGerenciador->setText(cl.manager);
      l.PanelGerenciador->repaint();
    }
    l.edPing->setText(cl.ping);
    l.btPing->setEnabled(c.pingEnabled);
    l.EditManual->setText(cl.manualName);
    // The address watch may have changed the line's own address.
    l.EditIPLocal->setText(m_pair->lines[n].localIp);
  }
  refresh();
}

void TFormA::btIPAvancClick(int n) {
  settingsFromControls();
  formAvancIP()->openFor(m_pair->lineNumber(n));
  m_pair->commands()->refreshPeers();
}

TFormAvancIP* TFormA::formAvancIP() {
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
  LineControls& l = line[n - 1];
  auto show = [](QLineEdit* box, const QString& text) {
    if (box->text() != text) box->setText(text);
  };
  show(l.EdSeq, s.call().EdSeq);
  show(l.EdFskFone, s.call().EdFskFone);
  show(l.EdFskNome, s.EdFskNome);
  show(l.EdfskData, s.EdfskData);
  show(l.edSTATUS, s.edSTATUS);
  show(l.edRing, s.edRing);
  show(l.EditFreqA, s.EditFreq1);
  show(l.EditFreqB, s.EditFreq2);
  show(l.edDB, s.edDB);
  show(l.EditOffHook, s.EditOffHook);
  if (!s.edDBMestre.isEmpty()) show(edDBMestre, s.edDBMestre);
  l.lbTom->setText(s.lbTom);
  if (earlier[n - 1].edStopHook) show(earlier[n - 1].edStopHook, s.edStopHook);
  if (PageControl1->currentWidget() == TabSuporte) {
    const CallRecorder& r = *m_pair->recorder(n);
    const std::pair<QLabel*, int> counters[] = {{l.lbMin, s.SilenceLimit},        {l.lbMax, s.LevelMargin},
                                                {l.lbRingCount, s.RingCount},     {l.lbVoicePeaks, r.VoicePeaks},
                                                {l.lbSilentPeaks, s.SilentPeaks}, {l.lbVoiceTicks, r.VoiceTicks}};
    for (const auto& [box, value] : counters) box->setText(QString::number(value));
  }
  if (Memo3->toPlainText() != m_pair->Memo3) Memo3->setPlainText(m_pair->Memo3);
  const QString memo4 = m_pair->Memo4.join(u'\n');
  if (Memo4->toPlainText() != memo4) Memo4->setPlainText(memo4);
}
