/*
 * Builds one line's box on the audio page: a name edit, a spectrum view, read-only boxes for
 * caller numbers, FSK name and date, status, ring, frequencies and level, plus the ring limit and
 * a clear button. Every control lands in the caller's LineBoxControls under a name ending in the
 * line number. Edits mark the host changed, and showStatus copies a LineStatus into the boxes.
 */
#include "plugin-repeater/pages/LineBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>

#include "audio/view/SpectrumView.h"
#include "plugin-repeater/EditAlinh.h"
#include "plugin-repeater/LinePair.h"
#include "plugin-repeater/LineStatus.h"
#include "plugin-repeater/Named.h"
#include "plugin-repeater/pages/PairPage.h"

// n picks the names and the pair's line; the widget keeps only the controls reference.
LineBox::LineBox(int n, LineBoxControls& controls, LinePair* pair, PairPageHost& host) : m_line(controls) {
  LineBoxControls& l = m_line;
  const QString s = QString::number(n);
  auto* g = new QGridLayout(this);
  g->setContentsMargins(0, 0, 0, 0);
  // Two boxes side by side fit a 1024-pixel screen.
  g->setHorizontalSpacing(3);
  l.lbNomeCanal = named(label(QStringLiteral("Nome da linha")), QStringLiteral("lbNomeCanal") + s);
  l.edNomeCanal = named(new QLineEdit, QStringLiteral("edNomeCanal") + s);
  // A name holds up to nine letters, digits or hyphens; the validator is owned by the edit.
  l.edNomeCanal->setMaxLength(9);
  l.edNomeCanal->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9-]*")), l.edNomeCanal));
  g->addWidget(l.lbNomeCanal, 0, 0);
  g->addWidget(l.edNomeCanal, 0, 1);
  l.WaveView = named(new SpectrumView, QStringLiteral("WaveView") + s);
  l.WaveView->setMinimumSize(180, 60);
  g->addWidget(l.WaveView, 1, 0, 1, 4);
  // A captioned read-only edit, with the caption at col and the edit at col + 1.
  auto field = [&](int row, int col, const QString& caption, const QString& name) {
    auto* e = named(new QLineEdit, name);
    e->setReadOnly(true);
    g->addWidget(label(caption), row, col);
    g->addWidget(e, row, col + 1);
    return e;
  };
  // Wide enough for the longest text a box shows, however narrow the window.
  auto fits = [](QLineEdit* e, const QString& longest) {
    // The text's width in the box's own font, plus 16 pixels.
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(longest) + 16);
  };
  // Nine wide letters, matching the name's maximum length.
  fits(l.edNomeCanal, QStringLiteral("MMMMMMMMM"));
  l.EdSeq = field(2, 0, QStringLiteral("Fone-DTMF"), QStringLiteral("EdSeq") + s);
  l.EdFskFone = field(3, 0, QStringLiteral("Fone-FSK"), QStringLiteral("EdFskFone") + s);
  l.EdFskNome = field(4, 0, QStringLiteral("Nome (FSK)"), QStringLiteral("EdFskNome") + s);
  l.EdfskData = field(5, 0, QStringLiteral("Data e hora (FSK)"), QStringLiteral("EdfskData") + s);
  l.edSTATUS = field(2, 2, QStringLiteral("Status"), QStringLiteral("edSTATUS") + s);
  // A caller with a category digit and a nine-digit number; a caller's name.
  for (QLineEdit* e : {l.EdSeq, l.EdFskFone, l.EdFskNome, l.EdfskData}) fits(e, QStringLiteral("0(00)00000-0000"));
  fits(l.edSTATUS, QStringLiteral("DISCANDO..."));
  // The ring count is right-aligned beside the status, with its caption in column 2.
  l.edRing = named(new TEditAlinh, QStringLiteral("edRing") + s);
  l.edRing->setAlinhamento(TEditAlinh::taRightJustify);
  l.edRing->setReadOnly(true);
  g->addWidget(label(QStringLiteral("Ring")), 3, 2);
  g->addWidget(l.edRing, 3, 3);
  // Line 1's two frequency boxes are EditFreqA1 and EditFreqA2, line 2's
  // EditFreqB1 and EditFreqB2.
  const QString freq = n == 1 ? QStringLiteral("EditFreqA") : QStringLiteral("EditFreqB");
  l.EditFreqA = field(4, 2, QStringLiteral("Frequencias"), freq + u'1');
  // The second frequency box has no caption; it sits under the first in column 3.
  l.EditFreqB = named(new QLineEdit, freq + u'2');
  l.EditFreqB->setReadOnly(true);
  g->addWidget(l.EditFreqB, 5, 3);
  l.edDB = field(6, 2, QStringLiteral("dB"), QStringLiteral("edDB") + s);
  // Beside the name and under the frequencies, so that the box stays short.
  auto* reading = new QHBoxLayout;
  reading->setSpacing(6);
  reading->addWidget(label(QStringLiteral("Status da linha:")));
  l.lbStatusCH = named(label(QStringLiteral("Lendo")), QStringLiteral("lbStatusCH") + s);
  reading->addWidget(l.lbStatusCH, 1);
  g->addLayout(reading, 0, 2, 1, 2);
  l.lbLimiteRing = named(label(QStringLiteral("Frequencia RING")), QStringLiteral("lbLimiteRing") + s);
  g->addWidget(l.lbLimiteRing, 6, 0);
  l.SpinLimiteRing = named(new QSpinBox, QStringLiteral("SpinLimiteRing") + s);
  // The ring limit runs from 5 to 100; the audio page saves it as SpinLimiteRing1 or
  // SpinLimiteRing2.
  l.SpinLimiteRing->setRange(5, 100);
  g->addWidget(l.SpinLimiteRing, 6, 1);
  l.btClearResult = named(new QPushButton(QStringLiteral("Limpar")), QStringLiteral("btClearResult") + s);
  l.btClearResult->setAutoDefault(false);
  g->addWidget(l.btClearResult, 7, 3);
  l.chkTipoL = named(new QCheckBox(QStringLiteral("Não detectar o tipo de chamada nesta linha")),
                     QStringLiteral("chkTipoL") + s);
  g->addWidget(l.chkTipoL, 7, 0, 1, 3);
  l.EditOffHook = named(new QLineEdit, QStringLiteral("EditOffHook") + s);
  // Hidden, yet showStatus still writes EditOffHook into it.
  l.EditOffHook->setVisible(false);
  g->addWidget(l.EditOffHook, 8, 0);

  const auto changed = [&host] { host.setChanged(); };
  connect(l.edNomeCanal, &QLineEdit::textChanged, this, changed);
  connect(l.SpinLimiteRing, &QSpinBox::valueChanged, this, changed);
  connect(l.chkTipoL, &QCheckBox::clicked, this, changed);
  // Clear empties this box's number fields and the pair's stored sequence for this line, then has
  // the line's status run its own clear.
  connect(l.btClearResult, &QPushButton::clicked, this, [this, n, pair] {
    clearNumbers();
    (n == 1 ? pair->EdSeq1 : pair->EdSeq2).clear();
    pair->status(n)->btClearResultClick();
  });
}

void LineBox::clearNumbers() {
  m_line.EdSeq->clear();
  m_line.EdFskFone->clear();
}

// showText leaves a box alone when its text is unchanged, so cursors and selections stay while the
// status repeats.
void LineBox::showStatus(const LineStatus& s) {
  const LineBoxControls& l = m_line;
  showText(l.EdSeq, s.call().EdSeq);
  showText(l.EdFskFone, s.call().EdFskFone);
  showText(l.EdFskNome, s.data().EdFskNome);
  showText(l.EdfskData, s.data().EdfskData);
  showText(l.edSTATUS, s.edSTATUS);
  showText(l.edRing, s.edRing);
  showText(l.EditFreqA, s.EditFreq1);
  showText(l.EditFreqB, s.EditFreq2);
  showText(l.edDB, s.edDB);
  showText(l.EditOffHook, s.EditOffHook);
}
