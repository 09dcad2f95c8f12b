/*
 * Keeps the program-wide values in one static that is built on first use. It also reads the two
 * start switches by their position, and formats the system name and the log time using the
 * system's locale.
 */
#include "plugin-repeater/LineMonitor.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSysInfo>

LineMonitorGlobals& lineMonitor() {
  static LineMonitorGlobals globals;
  return globals;
}

StartArguments parseStartArguments(const QStringList& arguments) {
  StartArguments a;
  // arguments[0] is the program itself.
  a.reboot = arguments.size() > 1 && arguments[1] == QLatin1String("-REBOOT");
  // "-D" counts at the second position, whatever the first argument is.
  a.diagnostics = arguments.size() > 2 && arguments[2] == QLatin1String("-D");
  return a;
}

void GetOSVersion(QString* name, int* level) {
  *level = 10;
  QString text = QSysInfo::prettyProductName();
  if (text.isEmpty()) text = QStringLiteral("Plataforma Desconhecida");
  *name = text + QStringLiteral(" Build (xx) ") + QSysInfo::kernelVersion();
}

QString logDateTime(const QDateTime& at) {
  const QLocale locale;
  QString time = locale.timeFormat(QLocale::LongFormat);
  // The zone name is not part of the logs' time.
  time.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")));
  return at.toString(locale.dateFormat(QLocale::ShortFormat) + u' ' + time.trimmed());
}
