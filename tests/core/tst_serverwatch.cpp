#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSqlDatabase>
#include <QSqlQuery>

#include "core/Deadline.h"
#include "core/ScopedConnections.h"
#include "core/ServerWatch.h"
#include "core/ServidorConfig.h"
#include "tests/common/StallingServer.h"
#include "tests/common/TestProgram.h"

namespace {
// A TCP connection of the process's own to 127.0.0.1:port; -1 on failure.
int connectTo(quint16 port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// Whether the socket was shut down on this side: a read then ends at once.
// Its peer sends nothing, so one that is still open has nothing to read.
bool shutDown(int fd) {
  char c = 0;
  return ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}
}  // namespace

class TstServerWatch : public QObject {
  Q_OBJECT
 private slots:
  // A statement the server never answers fails at the bound, and the cut
  // reaches the watched connection only: another socket of the process to
  // the same server and port, opened while the connection is in use, stays
  // open.
  void cutReachesOnlyTheWatchedConnection() {
    TestPostgres pg;
    QString why;
    if (!TestPostgres::available(&pg, &why)) QFAIL(qPrintable(why));
    const ServidorConfig real = pg.config();
    StallingServer server(real, StallingServer::Stall::AtText, "SELECT 40 + 2");
    ServidorConfig cfg = real;
    cfg.host = QStringLiteral("127.0.0.1");
    cfg.port = server.port();
    cfg.timeoutSeconds = 2;

    const QString name = QStringLiteral("cnVigiado");
    ScopedConnections connections({name});
    ServerWatch watch(cfg.timeoutValido());
    QVERIFY(watch.open(cfg, name));
    const int other = connectTo(server.port());
    QVERIFY(other >= 0);

    Deadline guard([] { qFatal("the stalled statement still waits after 60 s"); });
    guard.arm(std::chrono::seconds(60));
    bool ran = true;
    {
      ServerWatch::Request r(&watch);
      QSqlQuery q(QSqlDatabase::database(name, false));
      ran = q.exec(QStringLiteral("SELECT 40 + 2"));
    }
    guard.disarm();
    QVERIFY(server.stalled());
    QVERIFY(!ran);
    QVERIFY(watch.expired());
    QVERIFY2(!shutDown(other), "another socket to the server's port was cut");
    ::close(other);
  }
};

FRUMENTO_CORE_TEST_MAIN(TstServerWatch)
#include "tst_serverwatch.moc"
