#pragma once

#include "plugin-repeater/pages/PairPage.h"

class LinePair;
class QLineEdit;
class QPushButton;
class RepeaterCommands;

// The name of the line's manual recording (Edit5 / Edit6).
struct LineTestControls {
  QLineEdit* EditManual = nullptr;
};

// Caller identification test: "Tipo", "DDD", "Fone", "Linha" and "Testar".
struct TestControls {
  QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr;
  QPushButton* Button4 = nullptr;
};

// The tests page (TabSheet1): the manual recordings' names and a made-up
// caller sent as if a line had identified it.
class TestPage : public PairPageOf<TestControls, LineTestControls> {
 public:
  TestPage(TestControls& controls, LineTestControls& line1, LineTestControls& line2, LinePair* pair);

  void showCommands(const RepeaterCommands& commands);

 private:
  void Button4Click();

  LinePair* m_pair;
};
