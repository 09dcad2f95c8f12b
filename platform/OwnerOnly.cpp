#include "platform/OwnerOnly.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace OwnerOnly {

bool restrict(QFileDevice& file) { return file.setPermissions(kFile); }

bool prepare(const QString& path) {
  // Never follows a link planted in the name's place, nor waits on a pipe.
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                        S_IRUSR | S_IWUSR);
  if (fd < 0) return false;
  // A device named as the output keeps its own mode.
  struct stat st {};
  const bool ok = ::fstat(fd, &st) == 0 && (!S_ISREG(st.st_mode) || ::fchmod(fd, S_IRUSR | S_IWUSR) == 0);
  ::close(fd);
  return ok;
}

bool makeFolder(const QString& path) {
  const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  if (QFileInfo(folder).isDir()) return true;
  const QString above = QFileInfo(folder).path();
  if (above != folder && !makeFolder(above)) return false;
  const QByteArray native = QFile::encodeName(folder);
  // The umask can only take bits away from 0700: nobody else ever gets in,
  // and the owner's own bits are put back should the umask have taken them.
  if (::mkdir(native.constData(), S_IRWXU) != 0) return errno == EEXIST && QFileInfo(folder).isDir();
  return ::chmod(native.constData(), S_IRWXU) == 0;
}

}  // namespace OwnerOnly
