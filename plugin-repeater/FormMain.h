#pragma once

#include <QWidget>
#include <memory>

#include "plugin-repeater/SettingsFile.h"

class TFormZeltoPlugInFSK;

// The hidden main form. Made second, it fills the program-wide values the
// other windows read (system name and level, product texts) and opens the
// three settings files of the program folder; the tray icon takes its
// visibility from "ConfigGlobal.ini".
class TFormMain : public QWidget {
  Q_OBJECT
 public:
  TFormMain(const QString& programFolder, TFormZeltoPlugInFSK* tray, QWidget* parent = nullptr);
  const LineMonitorSettings& settings() const { return *m_settings; }

 private:
  std::unique_ptr<LineMonitorSettings> m_settings;
};
