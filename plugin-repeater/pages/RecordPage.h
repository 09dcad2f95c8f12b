#pragma once

#include "plugin-repeater/pages/PairPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// The recording page's controls of one line.
struct LineRecordControls {
  QComboBox* cbBitRat = nullptr;
};

struct RecordControls {
  QCheckBox *CheckAutoRec = nullptr, *CheckOffRing = nullptr, *CheckOffTom = nullptr, *CheckOffDial = nullptr;
  QSpinBox *SpinPause = nullptr, *SpinStop = nullptr, *SpinMin = nullptr;
  QLabel *lbPause = nullptr, *lbPauseSgs = nullptr, *lbStop = nullptr, *lbStopSgs = nullptr;
  QLineEdit* EditPasta = nullptr;
};

// The recording page (TabRecord): the automatic recording's options, the
// recordings folder and each line's mp3 quality.
class RecordPage : public SettingsPageOf<RecordControls, LineRecordControls> {
 public:
  RecordPage(RecordControls& controls, LineRecordControls& line1, LineRecordControls& line2, LinePair* pair,
             PairPageHost& host);
};
