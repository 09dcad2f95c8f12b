/*
 * Reads and rewrites INI files as lists of lines that keep their own terminators, so a write gives
 * back untouched lines byte for byte. Both read and write follow the current section by its
 * bracketed header and match names without regard to case. A write notes the section's header, its
 * last non-blank line and the key's line, then rewrites, inserts or appends, and saves through
 * QSaveFile.
 */
#include "platform/ProfileIni.h"

#include <QFile>
#include <QList>
#include <QSaveFile>

#include "platform/Cp1252.h"

namespace {

struct Line {
  QByteArray text;  // without its terminator
  QByteArray eol;   // "\r\n", "\n" or "" for a last line without one
};

// Splits on LF, and a CR before it joins the terminator: "a\r\nb" gives ("a", "\r\n") and ("b",
// ""). Empty data gives no lines, and a final LF adds no empty last line.
QList<Line> splitLines(const QByteArray& data) {
  QList<Line> lines;
  qsizetype pos = 0;
  while (pos < data.size()) {
    qsizetype nl = data.indexOf('\n', pos);
    if (nl < 0) {
      lines.append({data.mid(pos), {}});
      break;
    }
    qsizetype end = nl;
    QByteArray eol = "\n";
    if (end > pos && data[end - 1] == '\r') {
      --end;
      eol = "\r\n";
    }
    lines.append({data.mid(pos, end - pos), eol});
    pos = nl + 1;
  }
  return lines;
}

QString trimBlanks(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && (s[b] == u' ' || s[b] == u'\t')) ++b;
  while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t' || s[e - 1] == u'\r')) --e;
  return s.mid(b, e - b);
}

// The section name of a "[name]" line, or a null string.
QString sectionName(const QString& line) {
  const QString t = trimBlanks(line);
  if (!t.startsWith(u'[')) return {};
  const qsizetype close = t.indexOf(u']');
  if (close < 0) return {};
  // The name is the text between '[' and the first ']', with blanks trimmed: "[ Geral ]x" gives
  // "Geral".
  return trimBlanks(t.mid(1, close - 1));
}

bool keyOf(const QString& line, QString* key, QString* value) {
  const qsizetype eq = line.indexOf(u'=');
  if (eq < 0) return false;
  const QString k = trimBlanks(line.left(eq));
  // A line whose key begins with ';' is a comment even when it holds '='.
  if (k.isEmpty() || k.startsWith(u';')) return false;
  *key = k;
  *value = trimBlanks(line.mid(eq + 1));
  return true;
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool readFile(const QString& file, QByteArray* data) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return false;
  *data = f.readAll();
  return true;
}

}  // namespace

QString ProfileIni::read(const QString& file, const QString& section, const QString& key, int maxChars) {
  QByteArray data;
  if (!readFile(file, &data)) return {};
  bool inSection = false;
  for (const Line& l : splitLines(data)) {
    const QString line = Cp1252::decode(l.text);
    const QString sec = sectionName(line);
    if (!sec.isNull()) {
      inSection = sameName(sec, section);
      continue;
    }
    QString k, v;
    if (inSection && keyOf(line, &k, &v) && sameName(k, key)) {
      // One pair of matching quotes, single or double, is removed; a lone quote stays.
      if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
      return v.left(maxChars);
    }
  }
  return {};
}

bool ProfileIni::write(const QString& file, const QString& section, const QString& key, const QString& value) {
  QByteArray data;
  readFile(file, &data);
  QList<Line> lines = splitLines(data);
  const QByteArray eolDefault = "\r\n";

  qsizetype sectionAt = -1, lastContent = -1, keyAt = -1;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString line = Cp1252::decode(lines[i].text);
    const QString sec = sectionName(line);
    if (!sec.isNull()) {
      // Once inside the section, the next header ends the scan, so only the first section with a
      // matching name is searched.
      if (sectionAt >= 0) break;  // end of our section
      // lastContent starts at the header, so a key added to an empty section goes right after it.
      if (sameName(sec, section)) sectionAt = lastContent = i;
      continue;
    }
    if (sectionAt < 0) continue;
    if (!trimBlanks(line).isEmpty()) lastContent = i;
    QString k, v;
    if (keyOf(line, &k, &v) && sameName(k, key)) {
      keyAt = i;
      break;
    }
  }

  if (keyAt >= 0) {
    const QString line = Cp1252::decode(lines[keyAt].text);
    // The key keeps its spelling in the file, but the blanks around '=' do not: "Porta = 1"
    // becomes "Porta=2".
    const QString existingKey = trimBlanks(line.left(line.indexOf(u'=')));
    lines[keyAt].text = Cp1252::encode(existingKey + u'=' + value);
  } else {
    // A last line without a terminator gets CRLF so that the new line does not join it.
    if (!lines.isEmpty() && lines.back().eol.isEmpty() && !lines.back().text.isEmpty()) lines.back().eol = eolDefault;
    const Line entry{Cp1252::encode(key + u'=' + value), eolDefault};
    if (sectionAt >= 0) {
      if (lines[lastContent].eol.isEmpty()) lines[lastContent].eol = eolDefault;
      lines.insert(lastContent + 1, entry);
    } else {
      lines.append({Cp1252::encode(u'[' + section + u']'), eolDefault});
      lines.append(entry);
    }
  }

  QByteArray out;
  out.reserve(data.size() + 64);
  for (const Line& l : lines) out += l.text + l.eol;
  QSaveFile f(file);
  if (!f.open(QIODevice::WriteOnly)) return false;
  // A short write is cancelled, and the old file stays as it was.
  if (f.write(out) != out.size()) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}
