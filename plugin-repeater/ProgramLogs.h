#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The two logs of the line monitor: the exception log (the program file's
// name with ".log") and the watchdog log "FalhaDetector.log". Both are
// plain text, appended, lines ending in CR LF.
namespace ProgramLogs {

QString exceptionLogPath(const QString& programFile);
QString watchdogLogPath(const QString& programFolder);

// One record of an unexpected exception.
QByteArray exceptionRecord(const QString& version, const QDateTime& at, const QString& message,
                           const QString& className, const QString& funcao);
// One record of a detector that stopped delivering data.
QByteArray watchdogRecord(const QString& product, const QDateTime& startedAt, const QDateTime& at,
                          const QString& systemName, const QString& failure);

bool append(const QString& path, const QByteArray& record);

// Appends one record to the program's exception log, with the step noted
// in FuncaoLog (which is then cleared).
bool logException(const QString& message, const QString& className);

}  // namespace ProgramLogs

// What the program's exception handler does with an exception.
enum class ExceptionAction {
  Log,       // appended to the exception log, nothing shown
  BusyPort,  // a local port that cannot be bound: shown, not logged
};
ExceptionAction classifyException(const QString& message);

// The lines (1, 2) whose local-port box text occurs in a busy-port message.
QList<int> busyPortLines(const QString& message, const QString& port1, const QString& port2);
