#pragma once

#include <QWidget>

class LinePair;
class LineStatus;
class PairPageHost;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class SpectrumView;
class TEditAlinh;

// The controls of one line's box on the audio page.
struct LineBoxControls {
  QLineEdit* edNomeCanal = nullptr;
  QLabel* lbNomeCanal = nullptr;
  SpectrumView* WaveView = nullptr;
  QLineEdit *EdSeq = nullptr, *EdFskFone = nullptr, *EdFskNome = nullptr, *EdfskData = nullptr, *edSTATUS = nullptr;
  TEditAlinh* edRing = nullptr;
  QLineEdit *EditFreqA = nullptr, *EditFreqB = nullptr, *edDB = nullptr, *EditOffHook = nullptr;
  QLabel* lbStatusCH = nullptr;
  QLabel* lbLimiteRing = nullptr;
  QSpinBox* SpinLimiteRing = nullptr;
  QPushButton* btClearResult = nullptr;
  QCheckBox* chkTipoL = nullptr;
};

// A line's name, spectrum, caller and status boxes, and its ring
// sensitivity (`n` is 1 or 2 within the pair).
class LineBox : public QWidget {
 public:
  LineBox(int n, LineBoxControls& controls, LinePair* pair, PairPageHost& host);

  // The boxes take what the line's status says, each only when it differs.
  void showStatus(const LineStatus& status);
  // The number boxes empty, as a reset of the line leaves them.
  void clearNumbers();

 private:
  LineBoxControls& m_line;
};
