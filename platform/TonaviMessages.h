#pragma once

#include <QByteArray>
#include <QString>

#include "platform/LocalMessages.h"

// The messages between the DTMF plug-in and its manager (the caller-ID
// control of the main program). The manager listens at managerSocketPath();
// the plug-in connects there and announces itself with START.
namespace Tonavi {
inline const QByteArray kStart = QByteArrayLiteral("tonavi_QUELT_START");
inline const QByteArray kConfig = QByteArrayLiteral("tonavi_QUELT_CONFIG");
inline const QByteArray kClose = QByteArrayLiteral("tonavi_QUELT_CLOSE");

// The plug-in's exit code when the operator ended it ("&Desativar PlugIn"):
// its manager does not start it again by itself.
constexpr int kEndedByOperator = 4;

// Records: wParam is the kind, the tag is always 1.
enum RecordKind { Digit = 1, Heartbeat = 2, Level = 5, Clear = 6 };
constexpr quint32 kRecordTag = 1;
// The manager's keep-alive: a record whose tag says the mode.
enum Mode { CallerId = 0, DetectorMode = 1 };

QString managerSocketPath(QString* error = nullptr);
QString plugInLockPath(QString* error = nullptr);

// The plug-in's records. A digit goes as the character and a NUL; "#" and
// "*" as an empty text (two NULs).
LocalMessage digitRecord(char digit);
LocalMessage heartbeatRecord(qint32 counter);
LocalMessage levelRecord(const QString& levelText);
LocalMessage clearRecord();
LocalMessage keepAlive(Mode mode);

// The text of a received record up to its first NUL (digit, level, clear).
QString recordText(const LocalMessage& record);
// The counter of a heartbeat record; false when the record is not one.
bool heartbeatValue(const LocalMessage& record, qint32* counter);
}  // namespace Tonavi
