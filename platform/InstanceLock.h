#pragma once

#include <sys/types.h>

#include <QDeadlineTimer>
#include <QString>

// A lock file that one process holds while it runs (an advisory lock on the
// open file, released by the system when the process ends). The file records
// the holder's process id and start time so that another process can tell
// the holder apart from an unrelated process that reuses the id later.
class InstanceLock {
 public:
  explicit InstanceLock(const QString& path);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // True when this object holds the lock now (taken here or before).
  bool acquire();
  // Tries again while another process holds the lock, until the deadline.
  bool acquireBy(const QDeadlineTimer& deadline);
  // The errno of the last acquire that failed: EWOULDBLOCK while another
  // process holds the lock.
  int error() const { return m_error; }
  void release();
  bool held() const { return m_fd >= 0; }

  // The running process that holds the lock at path, or 0 when none does.
  static pid_t holder(const QString& path);

 private:
  QString m_path;
  int m_fd = -1;
  int m_error = 0;
};

// The start time of a running process (clock ticks since boot), 0 when it
// does not run; with the id it names one process for the whole uptime.
quint64 processStartTime(pid_t pid);
