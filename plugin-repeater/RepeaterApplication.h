#pragma once

#include <QApplication>

class TFormZeltoPlugInFSK;

// The line monitor's application: every exception that reaches the event
// loop goes to the tray window's handler instead of ending the program.
class RepeaterApplication : public QApplication {
 public:
  using QApplication::QApplication;
  TFormZeltoPlugInFSK* tray = nullptr;

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  void report(const QString& message, const QString& className);
};
