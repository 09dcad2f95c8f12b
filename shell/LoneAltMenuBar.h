#pragma once

#include <QMenuBar>

// The main frame's menu bar: Alt pressed and released alone arms it (the
// next letter opens a menu), an Alt chord never does, whatever took or
// refused its letter.
class LoneAltMenuBar : public QMenuBar {
 public:
  using QMenuBar::QMenuBar;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
