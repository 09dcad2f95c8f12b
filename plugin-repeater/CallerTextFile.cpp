/*
 * Finds and writes the one-line file that holds a line's last caller index. fileName reads the
 * ArqTexto key of the pair's section, falling back to the home-folder default. write replaces the
 * file through QSaveFile, so the old content stays unless commit succeeds.
 */
#include "plugin-repeater/CallerTextFile.h"

#include <QDir>
#include <QSaveFile>

#include "platform/Cp1252.h"
#include "platform/OwnerOnly.h"

namespace CallerTextFile {

QString defaultFileName(int line) { return QDir::home().filePath(QStringLiteral("BinaLinha%1.txt").arg(line)); }

QString key(int lineInPair) { return QStringLiteral("ArqTexto") + QString::number(lineInPair); }

QString fileName(const SettingsFile& global, const QString& section, int lineInPair, int lineNumber) {
  return global.readString(section, key(lineInPair), defaultFileName(lineNumber));
}

bool write(const QString& fileName, const QString& callerIndex) {
  // A blank file name writes nothing.
  if (fileName.trimmed().isEmpty()) return false;
  QSaveFile f(fileName);
  // The callers' numbers are nobody else's business.
  if (!f.open(QIODevice::WriteOnly) || !OwnerOnly::restrict(f)) return false;
  // The text is encoded as Windows-1252 and ended with CR LF.
  const QByteArray bytes = Cp1252::encode(callerIndex) + "\r\n";
  if (f.write(bytes) != bytes.size()) {
    // After a short write the temporary file is discarded and the old file stays.
    f.cancelWriting();
    return false;
  }
  return f.commit();
}

void storeNames(const SettingsFile& global, const QString& section, const QString& name1, const QString& name2) {
  if (!name1.trimmed().isEmpty()) global.writeString(section, key(1), name1);
  if (!name2.trimmed().isEmpty()) global.writeString(section, key(2), name2);
}

}  // namespace CallerTextFile
