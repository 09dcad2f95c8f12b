#pragma once

#include <QObject>
#include <QString>
#include <utility>

#include "platform/Clock.h"
#include "plugin-repeater/LineMonitor.h"
#include "tests/plugin-repeater/LinePairFixture.h"

// The set-up of the tests that identify callers, as the base of their test
// class: the line tests' day and language, and before each test the local
// area code given and an empty privacy list. A test program that uses it
// includes "moc_LineTestCase.cpp" once.
class LineTestCase : public QObject {
  Q_OBJECT
 public:
  explicit LineTestCase(QString areaCode) : m_areaCode(std::move(areaCode)) {}

 private slots:
  void initTestCase() { initLineTests(); }
  void init() {
    lineMonitor().LocalAreaCode = m_areaCode;
    lineMonitor().ListaPrivacidade.clear();
  }
  void cleanupTestCase() { Clock::setFixed(QDateTime()); }

 private:
  QString m_areaCode;
};
