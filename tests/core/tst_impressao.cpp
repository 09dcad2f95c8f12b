#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <atomic>
#include <optional>
#include <thread>

#include "platform/TicketPrinter.h"
#include "tests/common/TestProgram.h"
#include "tests/common/Umask.h"
#include "tests/orders/Pty.h"

namespace {
// Every byte a ticket may hold, CR LF and the cut's NUL among them.
QByteArray allBytes() {
  QByteArray b;
  for (int i = 0; i < 256; ++i) b.append(char(i));
  return b + QByteArray("\r\n\035V\000\r\n", 7);
}

// The print service that `make test` starts, and the folder its test queue
// prints into; the tests fail without it.
const char* const kNoCups = "CUPS_SERVER is not set: run the tests through `make test`";
QString cupsOutput() {
  const auto env = QProcessEnvironment::systemEnvironment();
  return env.value("CUPS_SERVER").isEmpty() ? QString() : env.value("FRUMENTO_TEST_CUPS_OUTPUT");
}

// A print server of the test's own at a socket: it takes every connection
// and passes what comes on to the real one until that has begun its given
// number of answers; from then on the requests go nowhere, as with a server
// that was stopped or hangs.
class StallingServer : public QObject {
 public:
  StallingServer(const QString& path, int answers) : m_answers(answers) {
    m_server.listen(path);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
      while (QLocalSocket* client = m_server.nextPendingConnection()) pass(client);
    });
  }
  bool listening() const { return m_server.isListening(); }

 private:
  void pass(QLocalSocket* client) {
    auto* real = new QLocalSocket(client);
    real->connectToServer(QProcessEnvironment::systemEnvironment().value("CUPS_SERVER"));
    real->waitForConnected(5000);
    connect(client, &QLocalSocket::readyRead, this, [this, client, real] {
      if (m_begun < m_answers) real->write(client->readAll());
    });
    connect(real, &QLocalSocket::readyRead, this, [this, client, real] {
      const QByteArray bytes = real->readAll();
      if (bytes.startsWith("HTTP/")) ++m_begun;
      client->write(bytes);
    });
  }
  QLocalServer m_server;
  int m_answers;
  int m_begun = 0;
};

// A TCP port whose queue of connections waiting to be taken is full:
// further connections are never answered, as with a server that hangs
// before it takes them.
class ListenerThatNeverAccepts {
 public:
  ListenerThatNeverAccepts() {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(m_fd, 0) != 0 ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    m_port = ntohs(a.sin_port);
  }
  ~ListenerThatNeverAccepts() {
    for (int c : m_clients) ::close(c);
    if (m_fd >= 0) ::close(m_fd);
  }
  bool listening() const { return m_port != 0; }
  quint16 port() const { return m_port; }
  // Adds a waiting connection while the queue has room.
  bool queueFull() {
    tcp_info info{};
    socklen_t len = sizeof info;
    if (::getsockopt(m_fd, IPPROTO_TCP, TCP_INFO, &info, &len) != 0) return false;
    // On a listening socket: the connections queued, and the queue's length.
    if (info.tcpi_unacked > info.tcpi_sacked) return true;
    const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(m_port);
    ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
    m_clients << c;
    return false;
  }

 private:
  int m_fd = -1;
  quint16 m_port = 0;
  QList<int> m_clients;
};

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

class TstImpressao : public QObject {
  Q_OBJECT
 private slots:
  void cupomGoesToTheProgramFolderReplacingTheLastTicket_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("CUPOM") << "CUPOM";
    QTest::newRow("cupom") << "cupom";
    QTest::newRow("Cupom") << "Cupom";
  }
  void cupomGoesToTheProgramFolderReplacingTheLastTicket() {
    QFETCH(QString, name);
    QTemporaryDir folder;
    const QString file = folder.path() + "/Cupom.txt";
    QVERIFY(TicketPrinter::print(name, "um cupom bem mais comprido que o segundo\r\n", folder.path()).ok());
    const TicketPrinter::Result r = TicketPrinter::print(name, allBytes(), folder.path());
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(readFile(file), allBytes());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"Cupom.txt"});
  }

  // A ticket holds the client's name, address and telephone.
  void cupomIsForItsOwnerOnly_data() { umaskRows(); }
  void cupomIsForItsOwnerOnly() {
    QFETCH(int, mascara);
    QFETCH(int, anterior);
    QTemporaryDir folder;
    const QString file = folder.path() + "/Cupom.txt";
    fileBefore(file, anterior);
    const UmaskScope comMascara{mode_t(mascara)};
    QVERIFY(TicketPrinter::print("CUPOM", allBytes(), folder.path()).ok());
    QCOMPARE(readFile(file), allBytes());
    QCOMPARE(modoDe(file), 0600);
  }

  void deviceReceivesTheBytesUnchanged_data() {
    QTest::addColumn<bool>("typedInCapitals");
    QTest::newRow("as named") << false;
    QTest::newRow("typed in capitals") << true;
  }
  void deviceReceivesTheBytesUnchanged() {
    QFETCH(bool, typedInCapitals);
    // A terminal device left as it is would turn every LF into CR LF.
    Pty pty;
    const QString name = typedInCapitals ? pty.device().toUpper() : pty.device();
    const TicketPrinter::Result r = TicketPrinter::print(name, allBytes(), QDir::tempPath());
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(pty.read(), allBytes());
  }

  void printerThatStopsTakingBytesFails() {
    Pty pty;  // nobody reads the other end
    TicketPrinter::setDeviceTimeout(300);
    const TicketPrinter::Result r = TicketPrinter::print(pty.device(), QByteArray(1 << 20, 'x'), QDir::tempPath());
    TicketPrinter::setDeviceTimeout(10000);
    QCOMPARE(r.code, TicketPrinter::DeviceIoError);
    QVERIFY(r.message.contains(pty.device()));
  }

  void namesThatAreNoPrinterAreRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << "" << int(TicketPrinter::BadName) << "Nenhuma impressora de cupom foi configurada.";
    QTest::newRow("missing device") << "@/LPT1" << int(TicketPrinter::Unavailable)
                                    << "A impressora \"@/LPT1\" não foi encontrada.";
    QTest::newRow("ordinary file") << "@/ordinario.txt" << int(TicketPrinter::Unavailable)
                                   << "\"@/ordinario.txt\" não é o dispositivo de uma impressora.";
    QTest::newRow("unknown queue") << "IMPRESSORA_QUE_NAO_EXISTE" << int(TicketPrinter::Unavailable)
                                   << "A impressora \"IMPRESSORA_QUE_NAO_EXISTE\" não foi encontrada.";
    QTest::newRow("old share name") << "\\\\BALCAO\\EPSON" << int(TicketPrinter::Unavailable)
                                    << "A impressora \"\\\\BALCAO\\EPSON\" não foi encontrada.";
  }
  void namesThatAreNoPrinterAreRefused() {
    QFETCH(QString, name);
    QFETCH(int, code);
    QFETCH(QString, message);
    QVERIFY2(!cupsOutput().isEmpty(), kNoCups);
    QTemporaryDir folder;
    name.replace('@', folder.path());
    message.replace('@', folder.path());
    QFile ordinary(folder.path() + "/ordinario.txt");
    QVERIFY(ordinary.open(QIODevice::WriteOnly));
    ordinary.write("nada");
    ordinary.close();
    const TicketPrinter::Result r = TicketPrinter::print(name, allBytes(), folder.path());
    QCOMPARE(int(r.code), code);
    QCOMPARE(r.message, message);
    // Nothing is created in the printer's place, nothing overwritten.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"ordinario.txt"});
    QCOMPARE(readFile(ordinary.fileName()), QByteArray("nada"));
  }

  // Nothing listens where the print server should be (none on this
  // computer, or not running): the ticket says so, not that the server did
  // not answer. A server whose connection is never taken within the time
  // does not answer.
  void printServiceThatIsMissingOrSilentIsReported_data() {
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("message");
    const QString unavailable =
        "A impressora \"BALCAO\" não recebeu o cupom: o serviço de impressão não está disponível.";
    QTest::newRow("no socket") << "@/nenhum.sock" << unavailable;
    QTest::newRow("closed port") << "closed" << unavailable;
    QTest::newRow("port that never takes the connection")
        << "full"
        << "A impressora \"BALCAO\" ou o serviço de impressão não respondeu.";
  }
  void printServiceThatIsMissingOrSilentIsReported() {
    QFETCH(QString, server);
    QFETCH(QString, message);
    QTemporaryDir folder;
    server.replace('@', folder.path());
    std::optional<ListenerThatNeverAccepts> full;
    if (server == "closed") {
      QTcpServer s;
      QVERIFY(s.listen(QHostAddress::LocalHost));
      server = QStringLiteral("127.0.0.1:%1").arg(s.serverPort());
    } else if (server == "full") {
      full.emplace();
      QVERIFY(full->listening());
      QTRY_VERIFY2(full->queueFull(), "the listener's queue did not fill");
      server = QStringLiteral("127.0.0.1:%1").arg(full->port());
    }
    TicketPrinter::setDeviceTimeout(1000);
    const auto restore = qScopeGuard([] {
      TicketPrinter::setDeviceTimeout(10000);
      cupsSetServer(nullptr);
    });
    cupsSetServer(QFile::encodeName(server).constData());
    const TicketPrinter::Result r = TicketPrinter::print("BALCAO", allBytes(), folder.path());
    QCOMPARE(r.code, TicketPrinter::DeviceIoError);
    QCOMPARE(r.message, message);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
  }

  // A print server that takes the connection and never answers, before or
  // after the queue was looked up: the ticket ends at the device's time-out
  // and says who did not answer, not that the printer is missing.
  void printServerThatStopsAnsweringIsReported_data() {
    QTest::addColumn<int>("answers");
    QTest::newRow("silent from the start") << 0;
    QTest::newRow("silent after the look-up") << 1;
  }
  void printServerThatStopsAnsweringIsReported() {
    QFETCH(int, answers);
    const QString out = cupsOutput();
    QVERIFY2(!out.isEmpty(), kNoCups);
    const QStringList before = QDir(out).entryList({"job-*.prn"}, QDir::Files);
    QTemporaryDir folder;
    const QString path = folder.path() + "/parado.sock";
    StallingServer server(path, answers);
    QVERIFY(server.listening());
    const QString queue = QProcessEnvironment::systemEnvironment().value("FRUMENTO_TEST_CUPS_QUEUE");
    TicketPrinter::setDeviceTimeout(1000);
    const auto restore = qScopeGuard([] { TicketPrinter::setDeviceTimeout(10000); });
    // The print server's name is the thread's own; this thread serves.
    TicketPrinter::Result r;
    std::atomic<bool> done{false};
    std::thread printing([&] {
      cupsSetServer(QFile::encodeName(path).constData());
      r = TicketPrinter::print(queue, allBytes(), folder.path());
      done = true;
    });
    const auto joined = qScopeGuard([&] { printing.join(); });
    QTRY_VERIFY_WITH_TIMEOUT(done, 60000);
    QCOMPARE(r.code, TicketPrinter::DeviceIoError);
    QCOMPARE(r.message, QStringLiteral("A impressora \"%1\" ou o serviço de impressão não respondeu.").arg(queue));
    QCOMPARE(QDir(out).entryList({"job-*.prn"}, QDir::Files), before);
  }

  void cupsQueueReceivesARawJob() {
    const QString out = cupsOutput();
    QVERIFY2(!out.isEmpty(), kNoCups);
    const QStringList before = QDir(out).entryList({"job-*.prn"}, QDir::Files);
    // Queue names are looked up without regard to letter case.
    const QString queue = QProcessEnvironment::systemEnvironment().value("FRUMENTO_TEST_CUPS_QUEUE").toLower();
    const TicketPrinter::Result r = TicketPrinter::print(queue, allBytes(), QDir::tempPath());
    QVERIFY2(r.ok(), qPrintable(r.message));
    auto newJobs = [&] {
      QStringList jobs = QDir(out).entryList({"job-*.prn"}, QDir::Files);
      for (const QString& b : before) jobs.removeAll(b);
      return jobs;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!newJobs().isEmpty(), 30000);
    const QStringList jobs = newJobs();
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(readFile(out + "/" + jobs[0]), allBytes());
  }
};

FRUMENTO_CORE_TEST_MAIN(TstImpressao)
#include "tst_impressao.moc"
