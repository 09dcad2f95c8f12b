#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>

// A pseudo-terminal: its slave is a real character device, standing for a
// receipt printer on a serial or USB port; what is written to it is read
// back from the master.
class Pty {
 public:
  Pty() {
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) qFatal("no pseudo-terminal");
    m_slave = QString::fromLocal8Bit(ptsname(m_master));
  }
  ~Pty() { ::close(m_master); }
  QString device() const { return m_slave; }
  // What arrived until nothing more comes for a moment.
  QByteArray read() {
    QByteArray out;
    pollfd p{m_master, POLLIN, 0};
    while (::poll(&p, 1, 100) > 0 && (p.revents & POLLIN)) {
      char buf[4096];
      const ssize_t n = ::read(m_master, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, n);
    }
    return out;
  }

 private:
  int m_master = -1;
  QString m_slave;
};
