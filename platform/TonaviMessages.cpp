/*
 * Builds the records the plug-in and its manager exchange, each a payload of fixed layout wrapped
 * by LocalMessage::record, and reads them back; the socket and lock paths sit in the private
 * runtime folder.
 */
#include "platform/TonaviMessages.h"

#include <QDir>
#include <QtEndian>

namespace Tonavi {
namespace {
// An empty folder gives an empty path, not a bare name in the working folder.
QString inRuntime(const QString& name, QString* error) {
  const QString folder = privateRuntimeFolder(error);
  return folder.isEmpty() ? QString() : QDir(folder).filePath(name);
}
}  // namespace

QString managerSocketPath(QString* error) { return inRuntime(QStringLiteral("tonavi-manager"), error); }
QString plugInLockPath(QString* error) { return inRuntime(QStringLiteral("tonavi-plugin.lock"), error); }

LocalMessage digitRecord(char digit) {
  QByteArray data(2, '\0');
  if (digit != '#' && digit != '*') data[0] = digit;
  return LocalMessage::record(Digit, kRecordTag, data);
}

LocalMessage heartbeatRecord(qint32 counter) {
  QByteArray data(4, '\0');
  // Little-endian whatever the machine, as heartbeatValue reads it: 1 goes as 01 00 00 00.
  qToLittleEndian<qint32>(counter, data.data());
  return LocalMessage::record(Heartbeat, kRecordTag, data);
}

LocalMessage levelRecord(const QString& levelText) {
  QByteArray data = levelText.left(2).toLatin1();
  data.append('\0');
  return LocalMessage::record(Level, kRecordTag, data);
}

LocalMessage clearRecord() { return LocalMessage::record(Clear, kRecordTag, QByteArrayLiteral("CLEAR BUFFER\0")); }

// Told from the records by its wParam 0, since DetectorMode's tag equals kRecordTag.
LocalMessage keepAlive(Mode mode) { return LocalMessage::record(0, static_cast<quint32>(mode), QByteArray()); }

QString recordText(const LocalMessage& record) {
  // With no NUL the whole data is the text.
  const qsizetype nul = record.data.indexOf('\0');
  return QString::fromLatin1(nul < 0 ? record.data : record.data.left(nul));
}

bool heartbeatValue(const LocalMessage& record, qint32* counter) {
  if (record.kind != LocalMessage::Data || record.wParam != Heartbeat || record.data.size() != 4) return false;
  *counter = qFromLittleEndian<qint32>(record.data.constData());
  return true;
}
}  // namespace Tonavi
