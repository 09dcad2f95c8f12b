#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/ConsultaCep.h"
#include "tests/common/TestProgram.h"

namespace {
// A postal-code service on 127.0.0.1 that answers one request from a thread
// of its own with blocking writes, as fast as the connection takes them.
class ServicoRapido {
 public:
  // `declarado`: the Content-Length sent (-1: none, the body ends with the
  // connection); `enviar`: the body bytes actually written.
  // `comprimido`: instead, this body (zlib data) is sent as the whole reply
  // with "Content-Encoding: deflate", and the connection stays open.
  ServicoRapido(qint64 declarado, qint64 enviar, const QByteArray& comprimido = {}) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(m_fd, 1);
    socklen_t n = sizeof a;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &n);
    m_porta = ntohs(a.sin_port);
    m_thread = std::thread([this, declarado, enviar, comprimido] {
      const int c = ::accept(m_fd, nullptr, nullptr);
      if (c < 0) return;
      char pedido[4096];
      [[maybe_unused]] const ssize_t lido = ::recv(c, pedido, sizeof pedido, 0);
      if (!comprimido.isEmpty()) {
        QByteArray r = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Encoding: deflate\r\n";
        if (declarado >= 0) r += "Content-Length: " + QByteArray::number(declarado) + "\r\n";
        r += "\r\n" + comprimido;
        ::send(c, r.constData(), r.size(), MSG_NOSIGNAL);
        esperaParar();
        ::close(c);
        return;
      }
      QByteArray cabecalho = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\n";
      if (declarado >= 0) cabecalho += "Content-Length: " + QByteArray::number(declarado) + "\r\n";
      cabecalho += "\r\n<webservicecep>";
      ::send(c, cabecalho.constData(), cabecalho.size(), MSG_NOSIGNAL);
      const QByteArray bloco(64 * 1024, 'x');
      for (qint64 feito = 0; feito < enviar && !m_parar; feito += bloco.size())
        if (::send(c, bloco.constData(), bloco.size(), MSG_NOSIGNAL) < 0) break;
      if (declarado > enviar) esperaParar();  // keeps the connection open
      ::close(c);
    });
  }
  ~ServicoRapido() {
    {
      std::lock_guard<std::mutex> trava(m_travaParar);
      m_parar = true;
    }
    m_pararAvisado.notify_all();
    ::shutdown(m_fd, SHUT_RDWR);
    ::close(m_fd);
    m_thread.join();
  }
  ConsultaCep::Servico servico(int limiteMs) const {
    ConsultaCep::Servico s;
    s.servidor = QStringLiteral("127.0.0.1:%1").arg(m_porta);
    s.tempoLimiteMs = limiteMs;
    return s;
  }

 private:
  int m_fd = -1;
  quint16 m_porta = 0;
  std::atomic<bool> m_parar{false};
  std::mutex m_travaParar;
  std::condition_variable m_pararAvisado;

  // Holds the connection open until the test ends with the server.
  void esperaParar() {
    std::unique_lock<std::mutex> trava(m_travaParar);
    m_pararAvisado.wait(trava, [this] { return m_parar.load(); });
  }
  std::thread m_thread;
};

// A postal-code service on 127.0.0.1 that refuses every request with one
// status and a small body, compressed or not.
class ServicoRecusa : public QObject {
 public:
  ServicoRecusa(int status, const QByteArray& motivo, bool comprimido) {
    QVERIFY(m_srv.listen(QHostAddress::LocalHost, 0));
    QByteArray corpo = "<webservicecep><resultado_txt>" + motivo + "</resultado_txt></webservicecep>";
    QByteArray cabecalho =
        "HTTP/1.1 " + QByteArray::number(status) + ' ' + motivo + "\r\nContent-Type: text/xml\r\nConnection: close\r\n";
    if (comprimido) {
      corpo = qCompress(corpo, 9).mid(4);
      cabecalho += "Content-Encoding: deflate\r\n";
    }
    m_resposta = cabecalho + "Content-Length: " + QByteArray::number(corpo.size()) + "\r\n\r\n" + corpo;
    connect(&m_srv, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = m_srv.nextPendingConnection()) {
        s->setParent(this);
        connect(s, &QTcpSocket::readyRead, s, [this, s] {
          m_pedido[s] += s->readAll();
          if (!m_pedido[s].contains("\r\n\r\n")) return;
          s->write(m_resposta);
          s->disconnectFromHost();
        });
      }
    });
  }
  ConsultaCep::Servico servico() const {
    ConsultaCep::Servico s;
    s.servidor = QStringLiteral("127.0.0.1:%1").arg(m_srv.serverPort());
    s.tempoLimiteMs = 20000;
    return s;
  }

 private:
  QTcpServer m_srv;
  QByteArray m_resposta;
  QHash<QTcpSocket*, QByteArray> m_pedido;
};

// Kilobytes of a line of /proc/self/status ("VmRSS", "VmHWM").
qint64 memoria(const char* campo) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& linha : f.readAll().split('\n'))
    if (linha.startsWith(campo)) return linha.mid(qstrlen(campo) + 1).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

// `ocupadaMs`: the window's thread is busy that long right after the
// request, as when it paints or the computer is slow; the network layer
// goes on receiving meanwhile.
RespostaCep consulta(const ConsultaCep::Servico& servico, int ocupadaMs = 0) {
  ConsultaCep c;
  QSignalSpy spy(&c, &ConsultaCep::concluida);
  c.consulta(QStringLiteral("13010000"), servico);
  QThread::msleep(ocupadaMs);
  if (!spy.wait(60000)) return {};
  return spy.at(0).at(0).value<RespostaCep>();
}

const QString kGrande = QStringLiteral("A resposta do serviço de CEP passa de 65536 bytes.");
}  // namespace

class TstCepResposta : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { qRegisterMetaType<RespostaCep>(); }

  // A reply far larger than the cap, sent as fast as the connection goes:
  // the program's memory does not grow with it.
  void fastHugeReplyIsCutWithoutGrowingMemory() {
    const qint64 antes = memoria("VmRSS");
    ServicoRapido s(-1, qint64(400) * 1024 * 1024);
    const RespostaCep r = consulta(s.servico(60000), 1500);
    QVERIFY(r.falhou);
    QCOMPARE(r.descricao, kGrande);
    const qint64 crescimento = memoria("VmHWM") - antes;
    QVERIFY2(crescimento < 64 * 1024, qPrintable(QStringLiteral("grew %1 KiB").arg(crescimento)));
  }

  // A small compressed reply that expands past the cap, on a connection
  // that stays open: it fails as too large at once, not at the time limit.
  void compressedReplyPastTheCapFailsAtOnce_data() {
    QTest::addColumn<int>("megabytes");
    QTest::newRow("declared length") << 5;
    QTest::newRow("no declared length") << 5;
    QTest::newRow("past the network layer's own limit") << 64;
  }
  void compressedReplyPastTheCapFailsAtOnce() {
    QFETCH(int, megabytes);
    QByteArray xml = "<webservicecep><resultado_txt>";
    xml += QByteArray(megabytes * 1024 * 1024, 'x');
    xml += "</resultado_txt></webservicecep>";
    // qCompress puts the length in 4 bytes before the zlib data.
    const QByteArray comprimido = qCompress(xml, 9).mid(4);
    ServicoRapido s(QTest::currentDataTag() == QByteArray("declared length") ? comprimido.size() : -1, 0, comprimido);
    const RespostaCep r = consulta(s.servico(20000));
    QVERIFY(r.falhou);
    QCOMPARE(r.descricao, kGrande);
  }

  // Statuses that the network layer reports as an unknown-content error,
  // like a compressed reply past its own limit: a refused request is a
  // failure of the service, with its reason, never a reply too large.
  void refusedRequestIsNotTooLarge_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("motivo");
    QTest::addColumn<bool>("comprimido");
    QTest::newRow("402") << 402 << QByteArray("Payment Required") << false;
    QTest::newRow("413") << 413 << QByteArray("Content Too Large") << false;
    QTest::newRow("422") << 422 << QByteArray("Unprocessable Entity") << false;
    QTest::newRow("429") << 429 << QByteArray("Too Many Requests") << false;
    QTest::newRow("429 compressed") << 429 << QByteArray("Too Many Requests") << true;
    QTest::newRow("451") << 451 << QByteArray("Unavailable For Legal Reasons") << false;
  }
  void refusedRequestIsNotTooLarge() {
    QFETCH(int, status);
    QFETCH(QByteArray, motivo);
    QFETCH(bool, comprimido);
    ServicoRecusa s(status, motivo, comprimido);
    const RespostaCep r = consulta(s.servico());
    QVERIFY(r.falhou);
    QVERIFY2(r.descricao != kGrande, qPrintable(r.descricao));
    QCOMPARE(r.numero, qint32(QNetworkReply::UnknownContentError));
    QVERIFY2(r.descricao.contains(QString::fromLatin1(motivo)), qPrintable(r.descricao));
    QCOMPARE(r.origem, QStringLiteral("QNetworkAccessManager"));
  }

  // A declared length past the cap fails at once, without waiting for the
  // body or the time limit.
  void declaredLengthPastTheCapFailsAtOnce() {
    ServicoRapido s(qint64(1) << 30, 100);
    const RespostaCep r = consulta(s.servico(5000));
    QVERIFY(r.falhou);
    QCOMPARE(r.descricao, kGrande);
  }
};

FRUMENTO_CORE_TEST_MAIN(TstCepResposta)
#include "tst_cep_resposta.moc"
