#pragma once

#include "plugin-repeater/SettingsFile.h"

// Writes to a settings file that reach it all at once or not at all: the
// writes go to a copy beside the file, which replaces the file on commit.
// A transaction dropped without commit leaves the file as it was.
class SettingsTransaction {
 public:
  explicit SettingsTransaction(const SettingsFile& target);
  ~SettingsTransaction();
  SettingsTransaction(const SettingsTransaction&) = delete;
  SettingsTransaction& operator=(const SettingsTransaction&) = delete;

  // False when the copy could not be made.
  bool ready() const { return m_ready; }
  const SettingsFile& file() const { return m_copy; }
  bool commit();

 private:
  QString m_target;
  SettingsFile m_copy;
  bool m_ready = false;
  bool m_done = false;
};
