/*
 * Builds and appends the text records of the exception log and the watchdog log. A record is a
 * list of labelled texts that lines() turns into UTF-8 lines ending in CR LF, closed by an empty
 * line and a rule; append() adds it to the end of the file. logException() joins these with the
 * program-wide file path, version and noted step. Two free functions sort an exception's message
 * for the handler: whether it is a busy port and which lines' ports it names.
 */
#include "plugin-repeater/ProgramLogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/Clock.h"
#include "plugin-repeater/LineMonitor.h"

namespace ProgramLogs {

namespace {
// The rule of 74 dashes that closes every record.
const QString kRule(74, u'-');

// Every text, an empty one too, becomes one line ending in CR LF, so an empty QString gives a
// blank line.
QByteArray lines(const QStringList& texts) {
  QByteArray out;
  for (const QString& t : texts) out += t.toUtf8() + "\r\n";
  return out;
}
}  // namespace

QString exceptionLogPath(const QString& programFile) {
  const QFileInfo info(programFile);
  // Same folder, base name up to the last dot: "/opt/z/Repeater.exe" gives "/opt/z/Repeater.log".
  return info.dir().filePath(info.completeBaseName() + QStringLiteral(".log"));
}

QString watchdogLogPath(const QString& programFolder) {
  return QDir(programFolder).filePath(QStringLiteral("FalhaDetector.log"));
}

QByteArray exceptionRecord(const QString& version, const QDateTime& at, const QString& message,
                           const QString& className, const QString& funcao) {
  return lines({QStringLiteral("Versão: ") + version, QStringLiteral("Data e hora: ") + logDateTime(at),
                QStringLiteral("Mensagem: ") + message, QStringLiteral("Classe do erro: ") + className,
                QStringLiteral("Function: ") + funcao, QString(), kRule});
}

QByteArray watchdogRecord(const QString& product, const QDateTime& startedAt, const QDateTime& at,
                          const QString& systemName, const QString& failure) {
  // The leading empty text puts a blank line before each watchdog record, and its class line
  // carries no value.
  return lines({QString(), QStringLiteral("Aplicativo: ") + product,
                QStringLiteral("Aplicativo iniciado em: ") + logDateTime(startedAt),
                QStringLiteral("Data e hora do erro: ") + logDateTime(at),
                QStringLiteral("Sistemna operacional: ") + systemName, QStringLiteral("Mensagem: ") + failure,
                QStringLiteral("Classe do erro: "), QString(), kRule});
}

bool append(const QString& path, const QByteArray& record) {
  QFile f(path);
  // Opened for appending, so earlier records stay; the file is created if it is not there.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
  // True only when every byte of the record is written.
  return f.write(record) == record.size();
}

bool logException(const QString& message, const QString& className) {
  LineMonitorGlobals& g = lineMonitor();
  const bool ok = append(exceptionLogPath(g.programFile),
                         exceptionRecord(g.VersaoProduto, Clock::now(), message, className, g.FuncaoLog));
  // FuncaoLog is cleared whether or not the write worked, so the next record shows only a step
  // noted after this one.
  g.FuncaoLog.clear();
  return ok;
}

}  // namespace ProgramLogs

ExceptionAction classifyException(const QString& message) {
  // Any message holding that text counts as a busy port; every other message is logged.
  return message.contains(QLatin1String("#3815")) ? ExceptionAction::BusyPort : ExceptionAction::Log;
}

QList<int> busyPortLines(const QString& message, const QString& port1, const QString& port2) {
  QList<int> out;
  // A plain text search on purpose: the message's wording around the port
  // varies, so port 80 also matches 800 and both lines may be marked busy.
  if (!port1.isEmpty() && message.contains(port1)) out << 1;
  if (!port2.isEmpty() && message.contains(port2)) out << 2;
  return out;
}
