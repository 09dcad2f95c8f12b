#include "plugin-repeater/InstanceControl.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>
#include <csignal>

#include "platform/InstanceLock.h"
#include "platform/LocalMessages.h"

QString lineMonitorLockPath(QString* why) {
  const QString folder = privateRuntimeFolder(why);
  if (folder.isEmpty()) return {};
  return QDir(folder).filePath(QStringLiteral("PlugInZeltoRepeater.lock"));
}

namespace {

// Takes the lock once its holder is gone, polling until the deadline.
bool acquireBy(InstanceLock& lock, const QDeadlineTimer& deadline) {
  while (!lock.acquire()) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(20);
  }
  return true;
}

}  // namespace

InstanceStart takeInstance(InstanceLock& lock, const QString& path, bool reboot, int askMs, int killMs) {
  if (path.isEmpty()) return InstanceStart::NoLock;
  if (lock.acquire()) return InstanceStart::Started;
  if (!reboot) return InstanceStart::AlreadyRunning;

  const pid_t first = InstanceLock::holder(path);
  if (first > 0) ::kill(first, SIGTERM);
  if (acquireBy(lock, QDeadlineTimer(askMs))) return InstanceStart::Started;
  // Only the very process the lock still records, never a reused id.
  const pid_t still = InstanceLock::holder(path);
  if (still > 0 && still == first) ::kill(still, SIGKILL);
  return acquireBy(lock, QDeadlineTimer(killMs)) ? InstanceStart::Started : InstanceStart::NotReplaced;
}
