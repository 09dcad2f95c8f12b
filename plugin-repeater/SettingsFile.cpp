#include "plugin-repeater/SettingsFile.h"

#include <QDir>
#include <limits>

#include "platform/ProfileIni.h"

namespace {

bool parseInteger(const QString& text, int* out) {
  const QString t = text.trimmed();
  bool ok = false;
  qlonglong v = 0;
  if (t.startsWith(u'$'))
    v = t.mid(1).toLongLong(&ok, 16);
  else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    v = t.mid(2).toLongLong(&ok, 16);
  else
    v = t.toLongLong(&ok, 10);
  if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  *out = int(v);
  return true;
}

}  // namespace

QString SettingsFile::readString(const QString& section, const QString& key, const QString& defaultValue) const {
  // A missing key reads as the null string, a key without a value as "".
  const QString value = ProfileIni::read(m_fileName, section, key);
  return value.isNull() ? defaultValue : value;
}

int SettingsFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
  int value = 0;
  return parseInteger(ProfileIni::read(m_fileName, section, key), &value) ? value : defaultValue;
}

bool SettingsFile::readBool(const QString& section, const QString& key, bool defaultValue) const {
  return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool SettingsFile::writeString(const QString& section, const QString& key, const QString& value) const {
  return ProfileIni::write(m_fileName, section, key, value);
}

bool SettingsFile::writeInteger(const QString& section, const QString& key, int value) const {
  return writeString(section, key, QString::number(value));
}

bool SettingsFile::writeBool(const QString& section, const QString& key, bool value) const {
  return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

LineMonitorSettings::LineMonitorSettings(const QString& programFolder)
    : IniConfig(QDir(programFolder).filePath(QStringLiteral("Config.ini"))),
      IniConfigGlobal(QDir(programFolder).filePath(QStringLiteral("ConfigGlobal.ini"))),
      IniConfigIP(QDir(programFolder).filePath(QStringLiteral("ConfigIP.ini"))) {}
