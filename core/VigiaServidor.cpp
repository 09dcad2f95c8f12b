#include "core/VigiaServidor.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <QDir>

#include "core/ServidorConfig.h"

namespace {
// The sockets the process holds: descriptor and inode.
QList<QPair<int, quint64>> soquetes() {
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
int portaRemota(int fd) {
  sockaddr_storage a{};
  socklen_t n = sizeof a;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0) return -1;
  if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);
  if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&a)->sin6_port);
  return -1;
}
}  // namespace

VigiaServidor::VigiaServidor(int segundos)
    : m_segundos(segundos), m_prazo([this] {
        m_esgotou = true;
        corta();
      }) {}

bool VigiaServidor::abre(const ServidorConfig& cfg, const QString& nome) {
  m_porta = cfg.port;
  m_antes.clear();
  for (const auto& s : soquetes()) m_antes.insert(s.second);
  Espera e(this);
  return cfg.open(nome);
}

VigiaServidor::Espera::Espera(VigiaServidor* v) : m_v(v) {
  if (m_v) m_v->m_prazo.arma(std::chrono::seconds(m_v->m_segundos));
}

VigiaServidor::Espera::~Espera() {
  if (m_v) m_v->m_prazo.desarma();
}

// Every socket made since the connection began whose peer is the server's
// port (any port when the settings leave it to the driver). The waiting
// thread is inside the driver, so these stay open while they are cut.
void VigiaServidor::corta() {
  for (const auto& s : soquetes()) {
    if (m_antes.contains(s.second)) continue;
    const int porta = portaRemota(s.first);
    if (porta < 0 || (m_porta > 0 && porta != m_porta)) continue;
    ::shutdown(s.first, SHUT_RDWR);
  }
}
