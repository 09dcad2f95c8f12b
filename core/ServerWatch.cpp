#include "core/ServerWatch.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <QDir>

#include "core/ServidorConfig.h"

namespace {
// The sockets the process holds: descriptor and inode.
QList<QPair<int, quint64>> sockets() {
  QList<QPair<int, quint64>> out;
  const QStringList fds = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System);
  for (const QString& n : fds) {
    bool ok = false;
    const int fd = n.toInt(&ok);
    struct stat st {};
    if (ok && ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode)) out.append({fd, quint64(st.st_ino)});
  }
  return out;
}

// The port of the peer of a TCP socket; -1 for anything else.
int peerPort(int fd) {
  sockaddr_storage a{};
  socklen_t n = sizeof a;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0) return -1;
  if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);
  if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&a)->sin6_port);
  return -1;
}
}  // namespace

ServerWatch::ServerWatch(int seconds)
    : m_seconds(seconds), m_deadline([this] {
        m_expired = true;
        cut();
      }) {}

bool ServerWatch::open(const ServidorConfig& cfg, const QString& name) {
  m_port = cfg.port;
  m_before.clear();
  for (const auto& s : sockets()) m_before.insert(s.second);
  Request r(this);
  return cfg.open(name);
}

ServerWatch::Request::Request(ServerWatch* w) : m_w(w) {
  if (m_w) m_w->m_deadline.arm(std::chrono::seconds(m_w->m_seconds));
}

ServerWatch::Request::~Request() {
  if (m_w) m_w->m_deadline.disarm();
}

// Every socket made since the connection began whose peer is the server's
// port (any port when the settings leave it to the driver). The waiting
// thread is inside the driver, so these stay open while they are cut.
void ServerWatch::cut() {
  for (const auto& s : sockets()) {
    if (m_before.contains(s.second)) continue;
    const int port = peerPort(s.first);
    if (port < 0 || (m_port > 0 && port != m_port)) continue;
    ::shutdown(s.first, SHUT_RDWR);
  }
}
