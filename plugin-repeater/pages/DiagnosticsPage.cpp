/*
 * Lays out the diagnostics tab as one grid: the detector title and re-arm count at the top, then
 * each line's tone, then a column of six counters per line. showLine fills in the tone and, when
 * asked, the counters, taking them from a line's status and its call recorder.
 */
#include "plugin-repeater/pages/DiagnosticsPage.h"

#include <QGridLayout>
#include <QLabel>

#include "plugin-repeater/CallRecorder.h"
#include "plugin-repeater/LineStatus.h"
#include "plugin-repeater/Named.h"
#include "plugin-repeater/pages/PairPage.h"

DiagnosticsPage::DiagnosticsPage(DiagnosticsControls& controls, LineDiagnosticsControls& line1,
                                 LineDiagnosticsControls& line2)
    : PairPageOf(controls, line1, line2) {
  DiagnosticsControls& c = m_c;
  setObjectName(QStringLiteral("TabSuporte"));
  auto* g = new QGridLayout(this);
  c.lbTitDetector = named(label(QString()), QStringLiteral("lbTitDetector"));
  g->addWidget(c.lbTitDetector, 0, 0, 1, 2);
  g->addWidget(label(QStringLiteral("Rearme")), 1, 0);
  c.lbRearma = named(label(QStringLiteral("0")), QStringLiteral("lbRearma"));
  g->addWidget(c.lbRearma, 1, 1);
  for (int n = 1; n <= 2; ++n) {
    g->addWidget(label(QStringLiteral("Tom linha %1").arg(n)), 1 + n, 0);
    m_lines[n - 1]->lbTom = named(label(QStringLiteral("Normal")), QStringLiteral("lbTom") + QString::number(n));
    g->addWidget(m_lines[n - 1]->lbTom, 1 + n, 1);
  }
  static const char* const captions[] = {"dB Mín",     "dB Máx", "Rings", "Picos de voz", "Picos de silêncio",
                                         "Voz (ticks)"};
  static const char* const names[] = {"lbMin", "lbMax", "lbRingCount", "lbVoicePeaks", "lbSilentPeaks", "lbVoiceTicks"};
  for (int n = 1; n <= 2; ++n) {
    LineDiagnosticsControls& l = *m_lines[n - 1];
    QLabel** counters[] = {&l.lbMin, &l.lbMax, &l.lbRingCount, &l.lbVoicePeaks, &l.lbSilentPeaks, &l.lbVoiceTicks};
    g->addWidget(label(QStringLiteral("Linha%1").arg(n)), 4, n);
    for (int i = 0; i < 6; ++i) {
      if (n == 1) g->addWidget(label(QString::fromUtf8(captions[i])), 5 + i, 0);
      *counters[i] = named(label(QStringLiteral("0")), QString::fromLatin1(names[i]) + QString::number(n));
      g->addWidget(*counters[i], 5 + i, n);
    }
  }
  // Row 11 takes the spare height, keeping the grid at the top.
  g->setRowStretch(11, 1);
}

void DiagnosticsPage::showLine(int n, const LineStatus& s, const CallRecorder& r, bool counters) {
  LineDiagnosticsControls& l = *m_lines[n - 1];
  l.lbTom->setText(s.data().lbTom);
  if (!counters) return;
  // Four counters come from the status data, and the voice peaks and ticks come from the recorder,
  // in the order the labels were made.
  const std::pair<QLabel*, int> values[] = {{l.lbMin, s.data().SilenceLimit},        {l.lbMax, s.data().LevelMargin},
                                            {l.lbRingCount, s.data().RingCount},     {l.lbVoicePeaks, r.VoicePeaks},
                                            {l.lbSilentPeaks, s.data().SilentPeaks}, {l.lbVoiceTicks, r.VoiceTicks}};
  for (const auto& [box, value] : values) box->setText(QString::number(value));
}
