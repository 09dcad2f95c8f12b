#include "core/ServerWatch.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>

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

quint64 inode(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? quint64(st.st_ino) : 0;
}

// The port of the peer of a TCP socket; -1 for anything else.
int peerPort(int fd) {
  int type = 0;
  socklen_t size = sizeof type;
  if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_STREAM) return -1;
  sockaddr_storage a{};
  socklen_t n = sizeof a;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0) return -1;
  if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);
  if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&a)->sin6_port);
  return -1;
}

int duplicate(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); }

QSet<quint64> socketInodes() {
  QSet<quint64> out;
  for (const auto& s : sockets()) out.insert(s.second);
  return out;
}

// Duplicates of the TCP sockets to `port` (any port for 0) made since
// `before`. Each is checked on the duplicate, which nobody else can close
// and reuse meanwhile.
QList<int> newSocketsTo(const QSet<quint64>& before, int port) {
  QList<int> out;
  for (const auto& [n, ino] : sockets()) {
    if (before.contains(ino)) continue;
    const int fd = duplicate(n);
    if (fd < 0) continue;
    const int p = peerPort(fd);
    if (inode(fd) == ino && p >= 0 && (port <= 0 || p == port))
      out.append(fd);
    else
      ::close(fd);
  }
  return out;
}

// The socket PostgreSQL's driver says is the connection's; -1 for another
// driver.
int driverSocket(const QSqlDatabase& db) {
  const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
  if (!h.isValid() || qstrcmp(h.typeName(), "PGconn*") != 0) return -1;
  PGconn* conn = *static_cast<PGconn* const*>(h.constData());
  return conn ? PQsocket(conn) : -1;
}
}  // namespace

ServerWatch::ServerWatch(int seconds)
    : m_seconds(seconds), m_deadline([this] {
        m_expired = true;
        cut();
      }) {}

ServerWatch::~ServerWatch() {
  // The bound runs under the deadline's lock: once disarmed it is over.
  m_deadline.disarm();
  for (const int fd : m_sockets) ::close(fd);
}

bool ServerWatch::open(const ServidorConfig& cfg, const QString& name) {
  m_port = cfg.port;
  m_before = socketInodes();
  {
    Request r(this);
    if (!cfg.open(name)) return false;
  }
  const int own = driverSocket(QSqlDatabase::database(name, false));
  const int fd = own >= 0 ? duplicate(own) : -1;
  if (fd >= 0)
    m_sockets.append(fd);
  else
    // The ODBC driver names no socket: the connection's is the one its
    // login made to the server.
    m_sockets = newSocketsTo(m_before, m_port);
  m_open = true;
  return true;
}

ServerWatch::Request::Request(ServerWatch* w) : m_w(w) {
  if (m_w) m_w->m_deadline.arm(std::chrono::seconds(m_w->m_seconds));
}

ServerWatch::Request::~Request() {
  if (m_w) m_w->m_deadline.disarm();
}

// The waiting thread is inside the driver; the driver takes the shut
// socket for a lost connection.
void ServerWatch::cut() {
  if (m_open) {
    for (const int fd : m_sockets) ::shutdown(fd, SHUT_RDWR);
    return;
  }
  // Inside the login, where no driver names its socket yet.
  for (const int fd : newSocketsTo(m_before, m_port)) {
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
  }
}
