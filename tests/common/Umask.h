#pragma once

#include <sys/stat.h>

#include <QFile>
#include <QString>
#include <QtTest>

// The process's umask for one test row, put back when it goes.
class UmaskScope {
 public:
  explicit UmaskScope(mode_t mask) : m_old(::umask(mask)) {}
  ~UmaskScope() { ::umask(m_old); }
  UmaskScope(const UmaskScope&) = delete;
  UmaskScope& operator=(const UmaskScope&) = delete;

 private:
  mode_t m_old;
};

// The permission bits of a file or folder (0600, 0700...); -1 when missing.
inline int modoDe(const QString& caminho) {
  struct stat st {};
  if (::lstat(QFile::encodeName(caminho).constData(), &st) != 0) return -1;
  return int(st.st_mode & 07777);
}

// The rows of the owner-only tests: the most open and the most closed umask
// writing a new file, and a file left readable by all that is written again.
inline void umaskRows() {
  QTest::addColumn<int>("mascara");
  QTest::addColumn<int>("anterior");  // the mode of the file already there; -1: none
  QTest::newRow("umask 000, new") << 0 << -1;
  QTest::newRow("umask 077, new") << 077 << -1;
  QTest::newRow("umask 022, over a 0644 file") << 022 << 0644;
}

// Leaves `caminho` as the row asks before it is written.
inline void fileBefore(const QString& caminho, int anterior) {
  if (anterior < 0) return;
  QFile f(caminho);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("antigo");
  f.close();
  QVERIFY(::chmod(QFile::encodeName(caminho).constData(), mode_t(anterior)) == 0);
}
