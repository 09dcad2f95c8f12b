#pragma once

#include <QDate>
#include <QDateTime>

// Today's date and time. Tests fix it.
class Clock {
 public:
  static QDateTime now();
  static QDate today() { return now().date(); }
  static void setFixed(const QDateTime& at);  // an invalid value returns to the real clock
};
