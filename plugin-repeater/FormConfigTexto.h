#pragma once

#include <QDialog>

#include "plugin-repeater/SettingsFile.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The names of the caller text files of a pair's two lines.
class TFormConfigTexto : public QDialog {
  Q_OBJECT
 public:
  explicit TFormConfigTexto(QWidget* parent = nullptr);

  // The settings file and section of the window that opens the dialog.
  void setSettings(const SettingsFile& global) { m_global = global; }
  QString IniSection;

  QLabel *Label1 = nullptr, *Label2 = nullptr;
  QLineEdit *Edit1 = nullptr, *Edit2 = nullptr;
  QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr;

 private:
  void choose(int lineInPair);
  void Button3Click();

  SettingsFile m_global;
};
