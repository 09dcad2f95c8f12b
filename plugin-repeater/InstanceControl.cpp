/*
 * Lets only one line monitor run, through a lock file in the private runtime folder. A plain start
 * either takes the lock or reports that another holder has it. A restart sends the holder SIGTERM
 * and kills it only if it still holds the lock after askMs.
 */
#include "plugin-repeater/InstanceControl.h"

#include <QDeadlineTimer>
#include <QDir>
#include <csignal>

#include "platform/InstanceLock.h"
#include "platform/LocalMessages.h"

QString lineMonitorLockPath(QString* why) {
  const QString folder = privateRuntimeFolder(why);
  // No runtime folder means no lock path.
  if (folder.isEmpty()) return {};
  return QDir(folder).filePath(QStringLiteral("PlugInZeltoRepeater.lock"));
}

InstanceStart takeInstance(InstanceLock& lock, const QString& path, bool reboot, int askMs, int killMs) {
  if (path.isEmpty()) return InstanceStart::NoLock;
  if (lock.acquire()) return InstanceStart::Started;
  if (!reboot) return InstanceStart::AlreadyRunning;

  const pid_t first = InstanceLock::holder(path);
  if (first > 0) ::kill(first, SIGTERM);
  if (lock.acquireBy(QDeadlineTimer(askMs))) return InstanceStart::Started;
  // Only the very process the lock still records, never a reused id.
  const pid_t still = InstanceLock::holder(path);
  if (still > 0 && still == first) ::kill(still, SIGKILL);
  return lock.acquireBy(QDeadlineTimer(killMs)) ? InstanceStart::Started : InstanceStart::NotReplaced;
}
