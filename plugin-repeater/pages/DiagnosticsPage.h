#pragma once

#include "plugin-repeater/pages/PairPage.h"

class CallRecorder;
class LineStatus;
class QLabel;

// The diagnostics page's counters of one line: the quiet threshold ("dB
// Mín") and the level margin ("dB Máx"), rings, voice and silent peaks, the
// voice start's ticks; and the line's tone.
struct LineDiagnosticsControls {
  QLabel* lbTom = nullptr;
  QLabel *lbMin = nullptr, *lbMax = nullptr, *lbRingCount = nullptr, *lbVoicePeaks = nullptr, *lbSilentPeaks = nullptr,
         *lbVoiceTicks = nullptr;
};

struct DiagnosticsControls {
  QLabel *lbRearma = nullptr, *lbTitDetector = nullptr;
};

// The diagnostics page (TabSuporte): the re-arm ticks and both lines'
// tones and counters.
class DiagnosticsPage : public PairPageOf<DiagnosticsControls, LineDiagnosticsControls> {
 public:
  DiagnosticsPage(DiagnosticsControls& controls, LineDiagnosticsControls& line1, LineDiagnosticsControls& line2);

  // The line's tone; its counters too when `counters` (they are read only
  // while the page is the selected one).
  void showLine(int line, const LineStatus& status, const CallRecorder& recorder, bool counters);
};
