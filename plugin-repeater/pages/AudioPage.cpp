/*
 * Builds the line pair's audio tab and keeps it in step with the LinePair. The tab holds the sound
 * device and recording source lists, the adapter type with its flash options, the volume slider
 * and dial-tone level, the local area code, and one LineBox per line. Most handlers write the
 * user's choice into the pair, call the pair's matching change method and ask the host to refresh.
 * refresh() then copies the pair's decided state back into enabled states, panels and lists.
 * controlsFromSettings and settingsFromControls move the saved settings in and out. The host's
 * loading() flag keeps the slider and buffer handlers from treating that load as a user change.
 */
#include "plugin-repeater/pages/AudioPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "audio/SoundOptions.h"
#include "plugin-repeater/LineMonitor.h"
#include "plugin-repeater/LinePair.h"
#include "plugin-repeater/LineStatus.h"
#include "plugin-repeater/Named.h"
#include "plugin-repeater/pages/PairPage.h"

// Every widget goes into the caller's AudioControls with an object name, so the window can reach
// it by name. The two LineBoxes fill line1 and line2 the same way.
AudioPage::AudioPage(AudioControls& controls, LineBoxControls& line1, LineBoxControls& line2, LinePair* pair,
                     SoundOptions* options, PairPageHost& host)
    : SettingsPageOf(controls, line1, line2, pair, host), m_options(options) {
  AudioControls& c = m_c;
  setObjectName(QStringLiteral("TabAudio"));
  auto* v = new QVBoxLayout(this);
  // Narrow margins, and every row kept short: the window fits a 1024x768
  // screen.
  v->setContentsMargins(4, 4, 4, 4);
  auto* top = new QHBoxLayout;
  v->addLayout(top);
  top->addWidget(label(QStringLiteral("Selecione um dispositivo de áudio")));
  c.CbDevices = named(new QComboBox, QStringLiteral("CbDevices"));
  top->addWidget(c.CbDevices, 1);
  c.lbCBList = named(label(QStringLiteral("Entrada de gravação")), QStringLiteral("lbCBList"));
  top->addWidget(c.lbCBList);
  c.CBList = named(new QComboBox, QStringLiteral("CBList"));
  top->addWidget(c.CBList, 1);
  c.lbID = named(label(QStringLiteral("ID: ")), QStringLiteral("lbID"));
  top->addWidget(c.lbID);
  c.CheckAutoConfig = named(new QCheckBox(QStringLiteral("Auto-Config Windows")), QStringLiteral("CheckAutoConfig"));
  top->addWidget(c.CheckAutoConfig);
  // The recording-source list and its caption show only when the monitor's system level is below
  // 6. refresh() never changes their visibility afterwards.
  const bool oldMixer = lineMonitor().NivelSistemaOperacional < 6;
  c.lbCBList->setVisible(oldMixer);
  c.CBList->setVisible(oldMixer);

  auto* adapter = named(new QGroupBox(QStringLiteral(" Selecione o tipo de Adaptador ")), QStringLiteral("GBTipoAdp"));
  auto* av = new QVBoxLayout(adapter);
  auto* adapterRow = new QHBoxLayout;
  av->addLayout(adapterRow);
  c.CBTipoAdp = named(new QComboBox, QStringLiteral("CBTipoAdp"));
  // The adapter types come from LinePair. applyAdapterVisibility treats index 0 as the one-line
  // adapter and index 2 as the one with flash options.
  c.CBTipoAdp->addItems(LinePair::adapterTypes());
  adapterRow->addWidget(c.CBTipoAdp, 0, Qt::AlignTop);
  c.lbInfQTDLinha1 = named(label(QStringLiteral("Tipo do adaptador: 1 Linha simples. Neste caso, use o conector "
                                                "\"Microfone\" da placa de som. Para 2 Linhas simples, use o "
                                                "conector \"Line In\", \"Entrada\" ou \"Entrada de linha\" da placa "
                                                "de som).")),
                           QStringLiteral("lbInfQTDLinha1"));
  c.lbInfQTDLinha1->setWordWrap(true);
  c.lbInfQTDLinha2 = named(label(QStringLiteral("- Para 1 linha: Use tonavi 1L")), QStringLiteral("lbInfQTDLinha2"));
  c.lbInfQTDLinha3 = named(label(QStringLiteral("- Para 2 linhas: Use tonavi 2L")), QStringLiteral("lbInfQTDLinha3"));
  // The three hints start hidden and show only while adapter index 0 is chosen.
  for (QLabel* l : {c.lbInfQTDLinha1, c.lbInfQTDLinha2, c.lbInfQTDLinha3}) {
    av->addWidget(l);
    l->setVisible(false);
  }
  // The hook adapter's options beside its choice: the start option above
  // the flash ones.
  c.FlashPanel = named(new QWidget, QStringLiteral("FlashPanel"));
  auto* fg = new QGridLayout(c.FlashPanel);
  fg->setContentsMargins(0, 0, 0, 0);
  c.CheckOffHook = named(new QCheckBox(QStringLiteral("Iniciar a gravação ao retirar o fone do gancho")),
                         QStringLiteral("CheckOffHook"));
  c.chkFlash1 = named(new QCheckBox(QStringLiteral("Minha linha possui FLASH ->")), QStringLiteral("chkFlash1"));
  c.SpinFlash = named(new QSpinBox, QStringLiteral("SpinFlash"));
  // Flash time in milliseconds, from 50 to 5000, starting at 300.
  c.SpinFlash->setRange(50, 5000);
  c.SpinFlash->setValue(300);
  fg->addWidget(c.CheckOffHook, 0, 0, 1, 4);
  fg->addWidget(c.chkFlash1, 1, 0);
  fg->addWidget(label(QStringLiteral("Tempo Flash")), 1, 1);
  fg->addWidget(c.SpinFlash, 1, 2);
  // The hook adapter's hang-up decision reads these as they stand.
  connect(c.chkFlash1, &QCheckBox::toggled, this, [pair](bool on) { pair->lineOptions.chkFlash1 = on; });
  connect(c.SpinFlash, &QSpinBox::valueChanged, this, [pair](int ms) { pair->lineOptions.SpinFlash = ms; });
  fg->addWidget(label(QStringLiteral("ms (não finalizar chamada com o Flash)")), 1, 3);
  fg->setColumnStretch(4, 1);
  adapterRow->addWidget(c.FlashPanel, 1);
  v->addWidget(adapter);

  c.PanelCODEC = named(new QFrame, QStringLiteral("PanelCODEC"));
  auto* ch = new QVBoxLayout(c.PanelCODEC);
  auto* volumeRow = new QHBoxLayout;
  ch->addLayout(volumeRow);
  volumeRow->addWidget(label(QStringLiteral("Volume:")));
  c.Track1 = named(new QSlider(Qt::Horizontal), QStringLiteral("Track1"));
  // Volume as a percentage from 0 to 100; lbVol shows the same number with a percent sign, e.g. 35
  // gives "35%".
  c.Track1->setRange(0, 100);
  volumeRow->addWidget(c.Track1, 1);
  c.lbVol = named(label(QStringLiteral("0%")), QStringLiteral("lbVol"));
  volumeRow->addWidget(c.lbVol);
  auto* idealRow = new QHBoxLayout;
  ch->addLayout(idealRow);
  idealRow->addWidget(label(QStringLiteral(" -> Ideal: Durante o tom de discar, este valor ->")));
  c.edDBMestre = named(new QLineEdit, QStringLiteral("edDBMestre"));
  // Read-only; showLineStatus fills it from a line's status.
  c.edDBMestre->setReadOnly(true);
  c.edDBMestre->setMaximumWidth(60);
  idealRow->addWidget(c.edDBMestre);
  idealRow->addWidget(label(QStringLiteral("deve ficar entre -10 e -15")));
  idealRow->addStretch();
  v->addWidget(c.PanelCODEC);
  c.chkAutoVol =
      named(new QCheckBox(QStringLiteral("Para ajustar automático: marque e tire o fone do gancho (linha 1)")),
            QStringLiteral("chkAutoVol"));
  c.PanelCODECDETECTADO = named(new QFrame, QStringLiteral("PanelCODECDETECTADO"));
  auto* cd = new QHBoxLayout(c.PanelCODECDETECTADO);
  cd->addWidget(
      label(QStringLiteral("Adaptador USB Audio CODEC QUELT - 2L detectado. Não precisa configurar volume e "
                           "entrada de gravação !")));
  // The detected-codec notice and the in-use warning start hidden. refresh() shows them from the
  // pair's usbCodec and deviceInUse.
  c.PanelCODECDETECTADO->setVisible(false);
  v->addWidget(c.PanelCODECDETECTADO);
  c.PanelPlacaJaEmUso = named(new QFrame, QStringLiteral("PanelPlacaJaEmUso"));
  c.PanelPlacaJaEmUso->setStyleSheet(
      QStringLiteral("QFrame#PanelPlacaJaEmUso { background: #d01010; } QLabel { color: "
                     "white; font-weight: bold; }"));
  auto* pu = new QHBoxLayout(c.PanelPlacaJaEmUso);
  pu->addWidget(label(QStringLiteral("Esta placa já está em uso ! Selecione outra.")));
  c.PanelPlacaJaEmUso->setVisible(false);
  v->addWidget(c.PanelPlacaJaEmUso);

  auto* row = new QHBoxLayout;
  row->addWidget(c.chkAutoVol);
  row->addStretch();
  c.btRemover = named(new QPushButton(QStringLiteral("Remover linhas")), QStringLiteral("btRemover"));
  // Disabled until refresh() finds the pair's removeEnabled set.
  c.btRemover->setEnabled(false);
  c.btRemover->setAutoDefault(false);
  row->addWidget(c.btRemover);
  row->addWidget(label(QStringLiteral("DDDLocal")));
  c.EditDDDLocal = named(new QLineEdit, QStringLiteral("EditDDDLocal"));
  c.EditDDDLocal->setMaximumWidth(50);
  row->addWidget(c.EditDDDLocal);
  c.CBbuffer = named(new QSpinBox, QStringLiteral("CBbuffer"));
  // Hidden, with a range of 0 to 2, starting at 1. A change still reaches the pair through its
  // handler, and refresh() decides whether it is enabled.
  c.CBbuffer->setRange(0, 2);
  c.CBbuffer->setValue(1);
  c.CBbuffer->setVisible(false);
  row->addWidget(c.CBbuffer);
  v->addLayout(row);

  auto* boxes = new QHBoxLayout;
  c.GBDiaginL1 = named(new QGroupBox, QStringLiteral("GBDiaginL1"));
  c.GBDiaginL2 = named(new QGroupBox, QStringLiteral("GBDiaginL2"));
  auto* b1 = new QVBoxLayout(c.GBDiaginL1);
  b1->setContentsMargins(4, 4, 4, 4);
  m_boxes[0] = new LineBox(1, line1, pair, host);
  b1->addWidget(m_boxes[0]);
  auto* b2 = new QVBoxLayout(c.GBDiaginL2);
  b2->setContentsMargins(4, 4, 4, 4);
  c.PanelLinha2 = named(new QFrame, QStringLiteral("PanelLinha2"));
  auto* p2 = new QVBoxLayout(c.PanelLinha2);
  p2->setContentsMargins(0, 0, 0, 0);
  m_boxes[1] = new LineBox(2, line2, pair, host);
  p2->addWidget(m_boxes[1]);
  b2->addWidget(c.PanelLinha2);
  c.PanelBlank = named(new QFrame, QStringLiteral("PanelBlank"));
  c.PanelBlank->setVisible(false);
  b2->addWidget(c.PanelBlank, 1);
  boxes->addWidget(c.GBDiaginL1);
  boxes->addWidget(c.GBDiaginL2);
  v->addLayout(boxes, 1);

  // QComboBox::activated comes only from the user's choice, so the setCurrentIndex calls in
  // controlsFromSettings and refresh() do not run these handlers.
  connect(c.CbDevices, &QComboBox::activated, this, &AudioPage::CbDevicesChange);
  connect(c.CBList, &QComboBox::activated, this, [this](int index) {
    m_pair->sourceIndex = index;
    m_pair->CBListChange();
    m_host.refresh();
  });
  connect(c.CBTipoAdp, &QComboBox::activated, this, &AudioPage::CBTipoAdpChange);
  // valueChanged also fires for setValue, so the loading() check stops controlsFromSettings from
  // writing the saved volume back as a change. If Track1Change leaves the pair on another value,
  // the slider moves to it and this handler runs once more. For example, a drag to 80 answered
  // with 70 stores 80, then 70, and stops once slider and pair agree.
  connect(c.Track1, &QSlider::valueChanged, this, [this](int value) {
    if (m_host.loading()) return;
    m_pair->volume = value;
    m_pair->Track1Change();
    if (m_c.Track1->value() != m_pair->volume) m_c.Track1->setValue(m_pair->volume);
    m_host.refresh();
  });
  connect(c.CBbuffer, &QSpinBox::valueChanged, this, [this](int value) {
    if (m_host.loading()) return;
    m_pair->bufferValue = value;
    m_pair->CBbufferChange();
    m_host.refresh();
  });
  // clicked comes only from the user. The flag goes to both the line monitor and the sound
  // options, which controlsFromSettings also sets together.
  connect(c.CheckAutoConfig, &QCheckBox::clicked, this, [this](bool on) {
    lineMonitor().AutoConfigMixer = on;
    m_options->AutoConfigMixer = on;
    m_host.setChanged();
  });
  // textChanged fires for setText too, so the monitor's area code follows both typing and the load
  // in controlsFromSettings.
  connect(c.EditDDDLocal, &QLineEdit::textChanged, this, [this](const QString& text) {
    lineMonitor().LocalAreaCode = text;
    m_host.setChanged();
  });
  // These two only mark the page changed; settingsFromControls reads their state.
  for (QCheckBox* box : {c.chkAutoVol, c.CheckOffHook})
    connect(box, &QCheckBox::clicked, this, [this] { m_host.setChanged(); });
}

// Both lists are rebuilt from the pair before the saved values go in. With deviceIndex below 0,
// setCurrentIndex leaves no item chosen, and the stored device text is passed to setEditText.
void AudioPage::controlsFromSettings(const LinePairSettings& s) {
  AudioControls& c = m_c;
  c.CbDevices->clear();
  c.CbDevices->addItems(m_pair->devices);
  c.CbDevices->setCurrentIndex(m_pair->deviceIndex);
  if (m_pair->deviceIndex < 0) c.CbDevices->setEditText(m_pair->deviceText);
  c.CBList->clear();
  c.CBList->addItems(m_pair->sources);
  c.CBList->setCurrentIndex(m_pair->sourceIndex);
  m_lines[0]->edNomeCanal->setText(s.LineName1);
  m_lines[1]->edNomeCanal->setText(s.LineName2);
  c.CBbuffer->setValue(s.BufferRecord);
  c.EditDDDLocal->setText(s.DDDLocal);
  lineMonitor().LocalAreaCode = s.DDDLocal;
  m_lines[0]->SpinLimiteRing->setValue(s.SpinLimiteRing1);
  m_lines[1]->SpinLimiteRing->setValue(s.SpinLimiteRing2);
  m_lines[0]->chkTipoL->setChecked(s.chkTipoL1);
  m_lines[1]->chkTipoL->setChecked(s.chkTipoL2);
  // Each group's title ends with that line's saved name.
  for (int n = 1; n <= 2; ++n)
    (n == 1 ? c.GBDiaginL1 : c.GBDiaginL2)
        ->setTitle(QStringLiteral("Diagnósticos e testes ") + (n == 1 ? s.LineName1 : s.LineName2));
  c.chkAutoVol->setChecked(s.AutoVolume);
  // setCurrentIndex emits no activated signal, so neither CBTipoAdpChange nor
  // applyAdapterVisibility runs here.
  c.CBTipoAdp->setCurrentIndex(m_pair->adapterIndex);
  c.Track1->setValue(s.Volume);
  // Under loading() the slider handler returns early, so lbVol is set here from the slider's own
  // value. That value has already been clamped by setValue, e.g. a saved 150 shows "100%".
  c.lbVol->setText(QString::number(c.Track1->value()) + u'%');
  c.CheckOffHook->setChecked(s.CheckOffHook);
  c.CheckAutoConfig->setChecked(s.CheckAutoConfig);
  // setChecked emits no clicked signal, so both copies of the flag are set here directly.
  lineMonitor().AutoConfigMixer = s.CheckAutoConfig;
  m_options->AutoConfigMixer = s.CheckAutoConfig;
}

// Only these fields are copied back; the device, source, adapter and volume stay in the pair. This
// override does not call the bound-settings copy of SettingsPageOf.
void AudioPage::settingsFromControls(LinePairSettings& s) const {
  s.LineName1 = m_lines[0]->edNomeCanal->text();
  s.LineName2 = m_lines[1]->edNomeCanal->text();
  s.DDDLocal = m_c.EditDDDLocal->text();
  s.AutoVolume = m_c.chkAutoVol->isChecked();
  s.CheckOffHook = m_c.CheckOffHook->isChecked();
  s.CheckAutoConfig = m_c.CheckAutoConfig->isChecked();
  s.chkTipoL1 = m_lines[0]->chkTipoL->isChecked();
  s.chkTipoL2 = m_lines[1]->chkTipoL->isChecked();
  s.SpinLimiteRing1 = m_lines[0]->SpinLimiteRing->value();
  s.SpinLimiteRing2 = m_lines[1]->SpinLimiteRing->value();
}

void AudioPage::refresh() {
  const LinePair& p = *m_pair;
  AudioControls& c = m_c;
  // Enabled states and panels follow the pair. With usbCodec set, the volume panel gives way to
  // the detected-codec notice.
  c.CBbuffer->setEnabled(p.bufferEnabled);
  c.Track1->setEnabled(p.trackEnabled);
  c.btRemover->setEnabled(p.removeEnabled);
  c.PanelPlacaJaEmUso->setVisible(p.deviceInUse);
  c.PanelCODEC->setVisible(!p.usbCodec);
  c.PanelCODECDETECTADO->setVisible(p.usbCodec);
  c.lbID->setText(p.lbID.isEmpty() ? QStringLiteral("ID: ") : p.lbID);
  // The automatic volume moves the pair's volume; the slider follows it.
  if (c.Track1->value() != p.volume) {
    // The blocker keeps setValue from running the slider handler, which would write the value back
    // to the pair and ask for another refresh.
    const QSignalBlocker quiet(c.Track1);
    c.Track1->setValue(p.volume);
  }
  c.lbVol->setText(QString::number(c.Track1->value()) + u'%');
  // The source list keeps its waiting text until the card's controls are read.
  if (!c.CBList->isEditable()) {
    // The list is rebuilt only when its count differs, e.g. 0 items against 3 sources, and then
    // the pair's index is chosen.
    if (c.CBList->count() != p.sources.size()) {
      c.CBList->clear();
      c.CBList->addItems(p.sources);
    }
    c.CBList->setCurrentIndex(p.sourceIndex);
  }
}

void AudioPage::showLineStatus(int n, const LineStatus& s) {
  // n is 1 or 2. The dial-tone level box is overwritten only by a non-empty reading, so the last
  // level stays.
  m_boxes[n - 1]->showStatus(s);
  if (!s.edDBMestre.isEmpty()) showText(m_c.edDBMestre, s.edDBMestre);
}

void AudioPage::clearNumbers() {
  // Empties the caller-number boxes of both lines.
  for (LineBox* box : m_boxes) box->clearNumbers();
}

void AudioPage::CbDevicesChange(int index) {
  QComboBox* sources = m_c.CBList;
  // The index and its text are stored even when the text is empty, and an empty text ends the
  // method here.
  m_pair->deviceIndex = index;
  m_pair->deviceText = m_c.CbDevices->itemText(index);
  if (m_pair->deviceText.isEmpty()) return;
  // Every page's controls are copied into the settings before the pair handles the new device.
  m_host.settingsFromControls();
  // The source list says why it waits while the card's mixer is read.
  sources->clear();
  sources->setEditable(true);
  sources->setEditText(QStringLiteral("AGUARDE... Carregando controles..."));
  sources->setEnabled(false);
  // The pair's CbDevicesChange runs before control returns to the event loop, so repaint() draws
  // the waiting text now.
  sources->repaint();
  const LinePair::DeviceResult result = m_pair->CbDevicesChange();
  // Once the list is no longer editable, refresh() manages it again. An InUse result also beeps.
  sources->setEditable(false);
  sources->setEnabled(true);
  if (result == LinePair::DeviceResult::InUse) QApplication::beep();
  sources->clear();
  sources->addItems(m_pair->sources);
  m_host.refresh();
}

void AudioPage::CBTipoAdpChange(int index) {
  // The controls are copied into the settings first. Then the panels switch to the new type, the
  // pair takes the index, and the host redraws.
  m_host.settingsFromControls();
  applyAdapterVisibility();
  m_pair->CBTipoAdpChange(index);
  m_host.refresh();
}

void AudioPage::applyAdapterVisibility() {
  const int index = m_c.CBTipoAdp->currentIndex();
  const bool one = index == 0;
  for (QLabel* l : {m_c.lbInfQTDLinha1, m_c.lbInfQTDLinha2, m_c.lbInfQTDLinha3}) l->setVisible(one);
  m_c.PanelLinha2->setVisible(!one);
  m_c.PanelBlank->setVisible(one);
  m_c.FlashPanel->setVisible(index == 2);
}
