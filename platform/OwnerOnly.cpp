#include "platform/OwnerOnly.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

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

}  // namespace OwnerOnly
