#pragma once

#include <QString>

// Reads and writes Windows profile (INI) files the way the Windows profile
// functions do: Windows-1252 text, section and key names compared without
// regard to letter case, values trimmed of blanks and of one pair of
// enclosing quotes, a missing file, section or key read as the empty text.
// A write changes only the line of its key (or adds the key, the section or
// the file) and leaves every other byte of the file as it was.
class ProfileIni {
 public:
  // At most maxChars characters of the value are returned: settings files
  // written elsewhere rely on longer values being cut at 254.
  static QString read(const QString& file, const QString& section, const QString& key, int maxChars = 254);
  static bool write(const QString& file, const QString& section, const QString& key, const QString& value);
};
