#pragma once

#include <QString>

class InstanceLock;

// One line monitor per user. The running one holds a lock file that records
// its process; a restart ("-REBOOT") replaces that process and no other.
QString lineMonitorLockPath(QString* why = nullptr);

enum class InstanceStart {
  Started,         // this process holds the lock
  AlreadyRunning,  // another one runs and this is no restart
  NotReplaced,     // a restart whose predecessor did not end
  NoLock,          // the lock file cannot be made
};

// Without reboot: takes the lock or reports the running instance. With
// reboot: the process recorded in the lock is asked to quit (it finishes
// its recordings and ends), and only when it is still there after askMs is
// it killed; after killMs more the restart gives up.
InstanceStart takeInstance(InstanceLock& lock, const QString& path, bool reboot, int askMs = 10000, int killMs = 3000);
