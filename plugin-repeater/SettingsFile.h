#pragma once

#include <QString>
#include <QStringList>

// One settings file of the line monitor, read and written through the
// profile functions, so every write reaches the file at once and another
// program reading it sees the change. Integers are decimal (or hexadecimal after "$" or
// "0x"); a Boolean is an integer, written "1" or "0", and a value that is
// not a number reads as the default.
class SettingsFile {
 public:
  explicit SettingsFile(QString fileName = {}) : m_fileName(std::move(fileName)) {}

  const QString& fileName() const { return m_fileName; }
  // The default when the key is missing; an empty value is read as it is.
  QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
  int readInteger(const QString& section, const QString& key, int defaultValue) const;
  bool readBool(const QString& section, const QString& key, bool defaultValue) const;
  // A value the key already holds (as it reads back) leaves the file as it is.
  bool writeString(const QString& section, const QString& key, const QString& value) const;
  bool writeInteger(const QString& section, const QString& key, int value) const;
  bool writeBool(const QString& section, const QString& key, bool value) const;
  // The keys of a section in file order; empty when it is missing.
  QStringList keys(const QString& section) const;
  bool hasSection(const QString& section) const;
  // Removes the key's line; true also when there was none.
  bool deleteKey(const QString& section, const QString& key) const;
  // Removes the section with its keys; true also when there was none.
  bool deleteSection(const QString& section) const;

 private:
  QString m_fileName;
};

// The settings files of the program folder ("Config.ini" for the devices
// and window places, "ConfigGlobal.ini" for the line-pair settings,
// "ConfigIP.ini" for the destination lists), open for the whole run.
struct LineMonitorSettings {
  explicit LineMonitorSettings(const QString& programFolder);
  SettingsFile IniConfig;
  SettingsFile IniConfigGlobal;
  SettingsFile IniConfigIP;
};
