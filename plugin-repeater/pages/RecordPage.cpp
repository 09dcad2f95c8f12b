/*
 * Builds the recording tab: four checkboxes and three spin boxes for options shared by both lines,
 * the recording folder with a chooser, and an mp3 bit rate per line with its size per minute. Each
 * option control marks the host changed. The bindings made last let SettingsPageOf copy the same
 * controls to and from LinePairSettings. The folder chooser also writes the pair's recording
 * options directly.
 */
#include "plugin-repeater/pages/RecordPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "audio/Mp3Writer.h"
#include "platform/FileDialog.h"
#include "plugin-repeater/LinePair.h"
#include "plugin-repeater/Named.h"
#include "plugin-repeater/pages/PairPage.h"

RecordPage::RecordPage(RecordControls& controls, LineRecordControls& line1, LineRecordControls& line2, LinePair* pair,
                       PairPageHost& host)
    : SettingsPageOf(controls, line1, line2, pair, host) {
  RecordControls& c = m_c;
  const auto changed = [&host] { host.setChanged(); };
  setObjectName(QStringLiteral("TabRecord"));
  auto* v = new QVBoxLayout(this);
  auto* options = new QGroupBox(QStringLiteral(" Opções de gravações (válidas para as duas linhas) "));
  auto* g = new QGridLayout(options);
  c.CheckAutoRec = named(new QCheckBox(QStringLiteral("Gravar em modo automático")), QStringLiteral("CheckAutoRec"));
  c.CheckOffRing = named(new QCheckBox(QStringLiteral("Toque da campainha finaliza gravação (use somente se não "
                                                      "tiver serviço de bina habiltado na linha) ")),
                         QStringLiteral("CheckOffRing"));
  c.CheckOffTom =
      named(new QCheckBox(QStringLiteral("Tom de discar finaliza gravação em curso")), QStringLiteral("CheckOffTom"));
  c.CheckOffDial = named(new QCheckBox(QStringLiteral("Ao iniciar uma nova chamada, finalizar gravação em curso")),
                         QStringLiteral("CheckOffDial"));
  int row = 0;
  // The checkboxes take rows 0 to 3 across all three columns, and row keeps counting for the spin
  // boxes.
  for (QCheckBox* box : {c.CheckAutoRec, c.CheckOffRing, c.CheckOffTom, c.CheckOffDial}) {
    g->addWidget(box, row++, 0, 1, 3);
    connect(box, &QCheckBox::clicked, this, changed);
  }
  // Makes a spin box with its captions in columns 0 and 2 on the next row. The two captions are
  // handed back when asked for, and a change marks the host changed.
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
    connect(s, &QSpinBox::valueChanged, this, changed);
    return s;
  };
  // Pause is 2 to 100 seconds from 10, stop is 2 to 320 from 60, and the minimum length is 5 to
  // 100 from 5, on rows 4 to 6.
  c.SpinPause = spin(QStringLiteral("PAUSAR após silencio de"), QStringLiteral("sgs"), QStringLiteral("SpinPause"), 2,
                     100, 10, &c.lbPause, &c.lbPauseSgs);
  c.SpinStop = spin(QStringLiteral("PARAR após pausado por"), QStringLiteral("sgs"), QStringLiteral("SpinStop"), 2, 320,
                    60, &c.lbStop, &c.lbStopSgs);
  // Only the leading captions are named, so the window can find them.
  c.lbPause->setObjectName(QStringLiteral("lbPause"));
  c.lbStop->setObjectName(QStringLiteral("lbStop"));
  c.SpinMin = spin(QStringLiteral("Descartar gravações cujo tempo seja menor que"), QStringLiteral("segundos"),
                   QStringLiteral("SpinMin"), 5, 100, 5);
  v->addWidget(options);

  auto* folder = new QHBoxLayout;
  folder->addWidget(
      label(QStringLiteral("Salvar arquivos de gravações em (neste PC ou numa pasta compartilhada na rede local)")));
  c.EditPasta = named(new QLineEdit, QStringLiteral("EditPasta"));
  auto* choose = named(new QPushButton(QStringLiteral("...")), QStringLiteral("btSelePasta"));
  choose->setAutoDefault(false);
  folder->addWidget(c.EditPasta, 1);
  folder->addWidget(choose);
  v->addLayout(folder);
  connect(c.EditPasta, &QLineEdit::textChanged, this, changed);
  connect(choose, &QPushButton::clicked, this, [this, pair] {
    QLineEdit* edit = m_c.EditPasta;
    // The edit is reset to the pair's folder so the dialog opens there. A cancelled dialog returns
    // empty text and leaves that folder shown.
    edit->setText(pair->recordingOptions.BaseFolder);
    QString chosen = FileDialog::getExistingDirectory(
        window(), QStringLiteral("Selecione a pasta onde serão salvas as gravações"), edit->text());
    if (chosen.isEmpty()) return;
    // A chosen folder always ends with a slash, e.g. "D:/Rec" becomes "D:/Rec/", and goes to both
    // the edit and the pair.
    if (!chosen.endsWith(u'/')) chosen += u'/';
    edit->setText(chosen);
    pair->recordingOptions.BaseFolder = chosen;
  });

  auto* quality = new QGroupBox(QStringLiteral(" Qualidade da gravação mp3 "));
  auto* q = new QGridLayout(quality);
  for (int n = 1; n <= 2; ++n) {
    auto* box = named(new QComboBox, QStringLiteral("cbBitRat") + QString::number(n));
    for (int rate : Mp3Writer::kBitRates) box->addItem(QString::number(rate) + QStringLiteral(" Kbps"));
    m_lines[n - 1]->cbBitRat = box;
    // The two lines side by side.
    const int at = 4 * (n - 1);
    q->addWidget(label(QStringLiteral("Qualidade mp3")), 0, at);
    q->addWidget(box, 0, at + 1);
    // A minute of mono sound at the chosen rate.
    auto* kb = named(label(QString()), QStringLiteral("lbKBTest") + QString::number(n));
    q->addWidget(kb, 0, at + 2);
    q->addWidget(label(QStringLiteral("KB por minuto")), 0, at + 3);
    // Size per minute is the rate times 60 over 8, e.g. 128 Kbps gives 960 KB; an index of -1 or
    // past the table leaves it empty. The handler is connected after the items are added, so the
    // label stays empty until the index changes.
    connect(box, &QComboBox::currentIndexChanged, this, [kb, changed](int index) {
      constexpr auto& rates = Mp3Writer::kBitRates;
      kb->setText(index >= 0 && index < int(rates.size()) ? QString::number(rates[size_t(index)] * 60 / 8) : QString());
      changed();
    });
  }
  v->addWidget(quality);
  v->addStretch();

  // Each binding ties a control to a settings field, so the copies in SettingsPageOf move them
  // both ways.
  m_settings.bind(c.EditPasta, &LinePairSettings::EditPasta);
  m_settings.bind(m_lines[0]->cbBitRat, &LinePairSettings::cbBitRat1);
  m_settings.bind(m_lines[1]->cbBitRat, &LinePairSettings::cbBitRat2);
  m_settings.bind(c.CheckAutoRec, &LinePairSettings::CheckAutoRec);
  m_settings.bind(c.CheckOffRing, &LinePairSettings::CheckOffRing);
  m_settings.bind(c.CheckOffTom, &LinePairSettings::CheckOffTom);
  m_settings.bind(c.CheckOffDial, &LinePairSettings::CheckOffDial);
  m_settings.bind(c.SpinPause, &LinePairSettings::SpinPause);
  m_settings.bind(c.SpinStop, &LinePairSettings::SpinStop);
  m_settings.bind(c.SpinMin, &LinePairSettings::SpinMin);
}
