#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The program-wide values of the line monitor, filled once at start-up and
// read by every window of the program.
struct LineMonitorGlobals {
  QString NomeProduto = QStringLiteral("PlugIn Zelto Repeaters - FSK / DTMF [Versão 2.0.1.4]");
  QString VersaoProduto = QStringLiteral("2.0.1.4");
  QString NomeSistemaOperacional;
  // 5 and below: the old mixer model that selects the recording source;
  // 6 and above only set the volume. Every system other than the old
  // Windows ones counts as 10.
  int NivelSistemaOperacional = 10;
  // The folder of the running program, with a final "/".
  QString programFolder;
  // The program file, whose name with ".log" names the exception log.
  QString programFile;
  // "-D" as second argument: the line windows show their diagnostics.
  bool diagnostics = false;

  // Seconds without detector data of the windows of lines 1-2, 3-4, 5-6.
  int WatchDogCountA = 0;
  int WatchDogCountB = 0;
  int WatchDogCountC = 0;
  // The step a recording timer is carrying out, for the exception log.
  QString FuncaoLog;

  QString LocalAreaCode;
  QString DeviceLines12, DeviceLines34, DeviceLines56;
  bool AutoConfigMixer = true;
  // Numbers never recorded automatically, read once at start-up.
  QStringList ListaPrivacidade;
  // Set while a pair window shows the first-run box, so the other pair
  // windows do not show it too.
  bool firstRunMark = false;
};

LineMonitorGlobals& lineMonitor();

// The switches of the command line: "-REBOOT" only as first argument, "-D"
// only as second.
struct StartArguments {
  bool reboot = false;
  bool diagnostics = false;
};
StartArguments parseStartArguments(const QStringList& arguments);

// The system's name as the logs show it, with its build, and its level.
void GetOSVersion(QString* name, int* level);

// Date and time in the system's short date and long time format (without
// the time-zone name), as the logs write them.
QString logDateTime(const QDateTime& at);
