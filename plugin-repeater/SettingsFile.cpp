#include "plugin-repeater/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <limits>

#include "platform/Cp1252.h"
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

// The lines of a file with the section each belongs to ("" before the first).
struct IniLine {
  QByteArray bytes;  // with its line end
  QString section;
  QString key;  // null for lines that hold no key
};

QList<IniLine> iniLines(const QString& fileName) {
  QList<IniLine> out;
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) return out;
  const QByteArray data = f.readAll();
  QString section;
  qsizetype pos = 0;
  while (pos < data.size()) {
    qsizetype end = data.indexOf('\n', pos);
    end = end < 0 ? data.size() : end + 1;
    IniLine line{data.mid(pos, end - pos), {}, {}};
    const QString text = Cp1252::decode(line.bytes).trimmed();
    if (text.startsWith(u'[') && text.contains(u']')) {
      section = text.mid(1, text.indexOf(u']') - 1).trimmed();
    } else if (text.contains(u'=') && !text.startsWith(u';')) {
      line.key = text.left(text.indexOf(u'=')).trimmed();
    }
    line.section = section;
    out.append(line);
    pos = end;
  }
  return out;
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

QStringList SettingsFile::keys(const QString& section) const {
  QStringList out;
  for (const IniLine& l : iniLines(m_fileName))
    if (!l.key.isNull() && sameName(l.section, section)) out << l.key;
  return out;
}

bool SettingsFile::hasSection(const QString& section) const {
  for (const IniLine& l : iniLines(m_fileName))
    if (sameName(l.section, section)) return true;
  return false;
}

namespace {

// Writes the file without the lines `drop` picks; true when nothing was dropped.
template <class Drop>
bool rewriteWithout(const QString& fileName, Drop drop) {
  QByteArray out;
  bool found = false;
  for (const IniLine& l : iniLines(fileName)) {
    if (drop(l)) {
      found = true;
      continue;
    }
    out += l.bytes;
  }
  if (!found) return true;
  QSaveFile f(fileName);
  if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size()) return false;
  return f.commit();
}

}  // namespace

bool SettingsFile::deleteKey(const QString& section, const QString& key) const {
  return rewriteWithout(m_fileName, [&](const IniLine& l) {
    return !l.key.isNull() && sameName(l.section, section) && sameName(l.key, key);
  });
}

bool SettingsFile::deleteSection(const QString& section) const {
  return rewriteWithout(m_fileName, [&](const IniLine& l) { return sameName(l.section, section); });
}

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
  // Every line set-up writes its destination and ports again: a value that
  // is already there costs no rewrite of the file and no wait for the disk,
  // which held up the first client command behind the set-ups of a start.
  const QString stored = ProfileIni::read(m_fileName, section, key);
  if (!stored.isNull() && stored == value) return true;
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
