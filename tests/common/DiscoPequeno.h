#pragma once

#include <sys/mount.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>

// A folder of the test's own; mounted, a memory disk of 64 KiB.
struct SmallDisk {
  QString path;
  bool mounted = false;
  bool ready = false;
  QString why;
  SmallDisk(const QString& folder, bool mount) : path(folder) {
    if (!QDir().mkpath(path)) {
      why = QStringLiteral("no folder");
      return;
    }
    if (mount) {
      mounted = ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, "size=64k") == 0;
      if (!mounted) {
        why = QString::fromLocal8Bit(std::strerror(errno));
        return;
      }
    }
    ready = true;
  }
  ~SmallDisk() {
    if (mounted) ::umount2(QFile::encodeName(path).constData(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // Takes every byte left on the disk of `file`; true when it is full.
  static bool fill(const QString& file) {
    QFile filler(file);
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    const QByteArray block(1024, 'x');
    while (filler.write(block) == block.size()) {
    }
    return true;
  }
};
