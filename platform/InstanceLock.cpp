/*
 * Holds a single-instance lock file. acquire() opens the file, takes an exclusive non-blocking
 * flock on it and writes "pid starttime" into it. The lock lasts until release() or the destructor
 * closes the descriptor. holder() lets another process see who holds the lock by probing with a
 * shared lock and reading that record. The record's start time, read from /proc, must still match
 * the running process with that id before the id is reported.
 */
#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <QThread>
#include <cerrno>

// After ") " the next field is field 3 (state), so field N sits at index N-3 and field 22, the
// start time, is index 19; 0 means the process or its stat file is gone.
quint64 processStartTime(pid_t pid) {
  QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QByteArray stat = f.readAll();
  // Field 22; the command name (field 2) may hold blanks, so count after ')'.
  const qsizetype close = stat.lastIndexOf(')');
  if (close < 0) return 0;
  const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
  if (fields.size() < 20) return 0;
  return fields.at(19).toULongLong();
}

InstanceLock::InstanceLock(const QString& path) : m_path(path) {}

InstanceLock::~InstanceLock() { release(); }

bool InstanceLock::acquire() {
  if (m_fd >= 0) return true;
  const QByteArray name = QFile::encodeName(m_path);
  // O_NOFOLLOW refuses a symbolic link placed at the path; the file is created readable only by
  // this user.
  const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    m_error = errno;
    return false;
  }
  // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK, which acquireBy() waits on.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    m_error = errno;
    ::close(fd);
    return false;
  }
  const pid_t pid = ::getpid();
  const QByteArray record = QByteArray::number(pid) + ' ' + QByteArray::number(processStartTime(pid)) + '\n';
  // Truncating first leaves no tail of a longer earlier record after the new one.
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, record.constData(), record.size(), 0) != record.size()) {
    m_error = errno;
    ::close(fd);
    return false;
  }
  m_fd = fd;
  m_error = 0;
  return true;
}

bool InstanceLock::acquireBy(const QDeadlineTimer& deadline) {
  while (!acquire()) {
    // Any error other than the lock being busy ends the wait at once.
    if (m_error != EWOULDBLOCK || deadline.hasExpired()) return false;
    QThread::msleep(20);
  }
  return true;
}

void InstanceLock::release() {
  if (m_fd < 0) return;
  if (::ftruncate(m_fd, 0) != 0) {
    // The lock goes with the descriptor; a stale record is harmless.
  }
  ::close(m_fd);
  m_fd = -1;
}

pid_t InstanceLock::holder(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return 0;
  // A lock we can take is held by nobody.
  if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
    ::close(fd);
    return 0;
  }
  char buf[64] = {};
  const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
  ::close(fd);
  if (n <= 0) return 0;
  const QList<QByteArray> parts = QByteArray(buf, n).trimmed().split(' ');
  if (parts.size() != 2) return 0;
  bool ok1 = false, ok2 = false;
  const pid_t pid = parts[0].toInt(&ok1);
  const quint64 start = parts[1].toULongLong(&ok2);
  // A different start time means the id now belongs to an unrelated process.
  if (!ok1 || !ok2 || pid <= 0 || start == 0 || processStartTime(pid) != start) return 0;
  return pid;
}
