/*
 * Tests the program's update check: comparing version strings, reading the published version and
 * checksum from a hosted PostgreSQL table, asking the user, and downloading the new program from a
 * local HTTP server, which replaces the file only when its SHA-256 matches. ServidorHttp serves
 * the download and records each requested path. Hospedado opens a hosted database as cnServidor,
 * publishes a row to TB_PARAMETRO, or points the saved config at a closed port. Each check row
 * writes the old file, starts the server, publishes the row and queues the answers to the message
 * boxes. It then compares the return value, the boxes shown, the paths requested and the file's
 * content. The stalled-server test uses StallingServer and a Deadline to show that the check ends
 * after the connection time-out while the event loop keeps running.
 */
#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "core/AtualizacaoConfig.h"
#include "core/BancoServidor.h"
#include "core/Dados.h"
#include "core/Deadline.h"
#include "core/ServidorConfig.h"
#include "platform/MessageBox.h"
#include "shell/Atualizacao.h"
#include "shell/MdiPrincipal.h"
#include "tests/common/StallingServer.h"
#include "tests/common/TestSupport.h"

namespace {
// A download server on 127.0.0.1 answering every request with one status
// and body, and noting the paths asked for.
class ServidorHttp : public QObject {
 public:
  // Listening on port 0 lets the system choose a free port on the loopback address; host() reads
  // back the port actually given.
  ServidorHttp(int status, QByteArray corpo) : m_status(status), m_corpo(std::move(corpo)) {
    m_tcp.listen(QHostAddress::LocalHost, 0);
    connect(&m_tcp, &QTcpServer::newConnection, this, [this] {
      QTcpSocket* s = m_tcp.nextPendingConnection();
      // A request can arrive over several reads, so its bytes are gathered until the blank line
      // that ends the headers; a request body is never awaited.
      connect(s, &QTcpSocket::readyRead, s, [this, s] {
        m_pedido += s->readAll();
        if (!m_pedido.contains("\r\n\r\n")) return;
        // The path is the second space-separated word of the request line, e.g. "GET
        // /DemoFrumento/Frumento.exe HTTP/1.1" gives "/DemoFrumento/Frumento.exe"; value(1) yields
        // an empty string when there is no second word.
        caminhos << QString::fromLatin1(m_pedido.split(' ').value(1));
        m_pedido.clear();
        // Content-Length is the body's size, and Connection: close with the disconnect below ends
        // each exchange after one answer.
        s->write(QStringLiteral("HTTP/1.1 %1 X\r\nContent-Length: %2\r\nConnection: close\r\n\r\n")
                     .arg(m_status)
                     .arg(m_corpo.size())
                     .toLatin1() +
                 m_corpo);
        s->disconnectFromHost();
      });
    });
  }
  QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_tcp.serverPort()); }
  QStringList caminhos;

 private:
  QTcpServer m_tcp;
  int m_status;
  QByteArray m_corpo;
  // Shared by every connection and cleared only after a complete header block, so requests on
  // overlapping connections would be mixed together.
  QByteArray m_pedido;
};

// A database of its own on the test PostgreSQL with the hosted tables, set
// as cnServidor's.
class Hospedado {
 public:
  // If cnServidor cannot be opened with the new database's config, qFatal stops the whole run,
  // since no row could be published.
  Hospedado() : m_db(QStringLiteral("frumento_atual")) {
    if (!AbreConexaoServidor()) qFatal("no hosted connection");
  }
  // The body runs before m_db is destroyed, because members are destroyed after the destructor's
  // body.
  ~Hospedado() { FechaRecordset(); }
  // Either value may be a null QVariant, which is bound as SQL NULL, as in the rows with no
  // version or no checksum.
  void publica(const QVariant& versao, const QVariant& sha256) {
    Executa(QStringLiteral("INSERT INTO TB_PARAMETRO (Cd_Versao, Cd_Sha256) VALUES (?, ?)"), {versao, sha256},
            kCnServidor);
  }
  // The open connection is closed first, so the next check has to reconnect with the saved config,
  // whose port 1 refuses it.
  void recusa() {
    FechaConexaoServidor();
    ServidorConfig c = m_db.config();
    c.port = 1;  // nothing listens there
    c.save();
  }
  ServidorConfig config() const { return m_db.config(); }

 private:
  TestHostedDatabase m_db;
};

// Lower-case hex digest, the form the check compares with Cd_Sha256.
QString sha256(const QByteArray& b) { return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex(); }

// Drains the recorded boxes and formats each one as "<style> <text>", e.g. style 64 with "Sua
// versão está atualizada. Versão 3.2.0" becomes "64 Sua versão está atualizada. Versão 3.2.0".
QStringList caixas() {
  QStringList out;
  for (const auto& c : MessageBox::takeShown()) out << QStringLiteral("%1 %2").arg(c.style).arg(c.text);
  return out;
}
}  // namespace

class TstAtualizacao : public QObject {
  Q_OBJECT
 private slots:
  void versionsCompareAsNumbers_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    // The expected sign of the comparison: 1, 0 or -1.
    QTest::addColumn<int>("sinal");  // 2: not versions
    QTest::newRow("two-digit part") << "3.10.0"
                                    << "3.9.0" << 1;
    QTest::newRow("equal") << "3.2.0"
                           << "3.2.0" << 0;
    QTest::newRow("blanks around") << " 3.2.0  "
                                   << "3.2.0" << 0;
    QTest::newRow("missing part") << "3.2"
                                  << "3.2.0" << 0;
    QTest::newRow("older") << "3.1.9"
                           << "3.2.0" << -1;
    QTest::newRow("longer newer") << "3.2.0.1"
                                  << "3.2.0" << 1;
    QTest::newRow("empty") << ""
                           << "3.2.0" << 2;
    QTest::newRow("letters") << "3.2.0-beta"
                             << "3.2.0" << 2;
    QTest::newRow("empty part") << "3..2"
                                << "3.2.0" << 2;
    QTest::newRow("sign") << "-3.2.0"
                          << "3.2.0" << 2;
  }
  void versionsCompareAsNumbers() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sinal);
    bool ok = false;
    const int r = comparaVersoes(a, b, &ok);
    QCOMPARE(ok, sinal != 2);
    // Only the sign is compared, since (r > 0) - (r < 0) turns any positive r into 1 and any
    // negative r into -1; r is ignored when ok is false.
    if (ok) QCOMPARE((r > 0) - (r < 0), sinal);
  }

  void check_data() {
    const QString antiga = QStringLiteral("Atenção !!! Sua versão está desatualizada. Atualize para versão 3.10.0");
    const QString pergunta = QStringLiteral("36 Confirma atualização ?");
    QTest::addColumn<QVariant>("versao");
    QTest::addColumn<QString>("assinatura");  // certa, errada or none
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("resposta");
    QTest::addColumn<QStringList>("caixas");
    QTest::addColumn<bool>("encerra");
    QTest::addColumn<bool>("instalada");
    QTest::addColumn<int>("pedidos");
    // Once the blanks are trimmed and the missing parts are filled, these versions are equal to or
    // older than 3.2.0. So only this box appears, nothing is requested and the check returns
    // false.
    const QStringList atual{"64 Sua versão está atualizada. Versão 3.2.0"};
    QTest::newRow("same with blanks") << QVariant("3.2.0  ") << "certa" << 200 << 0 << atual << false << false << 0;
    QTest::newRow("older") << QVariant("3.1.9") << "certa" << 200 << 0 << atual << false << false << 0;
    QTest::newRow("shorter form") << QVariant("3.2") << "certa" << 200 << 0 << atual << false << false << 0;
    const QString recusada = QStringLiteral("48 Ops. Você não atualizou seu programa Frumento.");
    // A null published version counts as another version; the box's text ends where the version
    // number would stand.
    QTest::newRow("Null version, declined")
        << QVariant() << "certa" << 200 << int(MessageBox::No)
        << QStringList({QStringLiteral("64 Atenção !!! Sua versão está desatualizada. Atualize para versão "), pergunta,
                        recusada})
        << false << false << 0;
    QTest::newRow("newer, declined") << QVariant("3.10.0") << "certa" << 200 << int(MessageBox::No)
                                     << QStringList({"64 " + antiga, pergunta,
                                                     "48 Ops. Você não atualizou seu programa Frumento."})
                                     << false << false << 0;
    QTest::newRow("newer, good file") << QVariant("3.10.0") << "certa" << 200 << int(MessageBox::Yes)
                                      << QStringList(
                                             {"64 " + antiga, pergunta, "64 Atualização realizada com sucessso !"})
                                      << true << true << 1;
    const QString naoVerificado =
        QStringLiteral("48 Não foi possível verificar o arquivo da nova versão. A atualização não foi feita.");
    // A mismatching checksum still downloads once but keeps the old file, and with no checksum
    // nothing is requested at all. In these rows ProcuraAtualizacao returns true once the user
    // says yes, whatever the download's outcome.
    QTest::newRow("newer, bad checksum") << QVariant("3.10.0") << "errada" << 200 << int(MessageBox::Yes)
                                         << QStringList({"64 " + antiga, pergunta, naoVerificado}) << true << false
                                         << 1;
    QTest::newRow("newer, no checksum published")
        << QVariant("3.10.0") << "none" << 200 << int(MessageBox::Yes)
        << QStringList({"64 " + antiga, pergunta, naoVerificado}) << true << false << 0;
    QTest::newRow("newer, server error") << QVariant("3.10.0") << "certa" << 404 << int(MessageBox::Yes)
                                         << QStringList(
                                                {"64 " + antiga, pergunta, "48 Ocorreu um erro durante a conexão. "})
                                         << true << false << 1;
  }
  void check() {
    QFETCH(QVariant, versao);
    QFETCH(QString, assinatura);
    QFETCH(int, status);
    QFETCH(int, resposta);
    QFETCH(QStringList, caixas);
    QFETCH(bool, encerra);
    QFETCH(bool, instalada);
    QFETCH(int, pedidos);
    TestProgram p;
    Hospedado h;
    const QByteArray nova("programa novo\n");
    const QByteArray velha("programa em uso\n");
    // The file that the update replaces starts with the old content, so the test can tell whether
    // it was overwritten.
    QFile f(arquivoAtualizacao());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(velha);
    f.close();
    ServidorHttp http(status, nova);
    AtualizacaoConfig{http.host()}.save();
    // "certa" publishes the real hash of nova, "errada" the hash of other bytes, and "none" a
    // null.
    h.publica(versao, assinatura == "certa"    ? QVariant(sha256(nova))
                      : assinatura == "errada" ? QVariant(sha256("outro"))
                                               : QVariant());
    // Answers are used in the order queued: Ok for the notice box, then resposta for the
    // confirmation; a row with resposta 0 expects no question.
    if (resposta) {
      MessageBox::setNextAnswer(MessageBox::Ok);  // the box that shows the new version
      MessageBox::setNextAnswer(resposta);
    }

    QCOMPARE(ProcuraAtualizacao(), encerra);
    QCOMPARE(::caixas(), caixas);
    // QStringList(n, s) holds n copies, so pedidos 0 expects no request and 1 expects exactly one,
    // for the program's path.
    QCOMPARE(http.caminhos, QStringList(pedidos, QStringLiteral("/DemoFrumento/Frumento.exe")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), instalada ? nova : velha);
    // The installed file must be executable by its owner, like the program it replaces.
    if (instalada) QVERIFY(f.permissions() & QFileDevice::ExeOwner);
    // Nothing half-downloaded is left beside it.
    QCOMPARE(QDir(p.folder()).entryList({"Frumento*"}, QDir::Files | QDir::Hidden), QStringList({"Frumento"}));
  }

  // "&Procurar Atualizações" in the main window's menu, with no version
  // published in the row: another version, so the user is told and asked.
  void menuItemCountsANullVersionAsAnother() {
    // The program is started first, so the main window and its menu exist before the null row is
    // published.
    TestProgram p;
    QVERIFY(p.runMain());
    Hospedado h;
    h.publica(QVariant(), QVariant());
    MdiPrincipal* w = MDIPrincipal();
    auto* item = w->findChild<QAction*>(QStringLiteral("mnuProcuraAtualizacao"));
    QVERIFY(item);
    // Boxes from start-up are dropped so that only the check's boxes are compared.
    MessageBox::clear();
    MessageBox::setNextAnswer(MessageBox::Ok);
    MessageBox::setNextAnswer(MessageBox::No);
    item->trigger();
    QCOMPARE(caixas(),
             QStringList({QStringLiteral("64 Atenção !!! Sua versão está desatualizada. Atualize para versão "),
                          QStringLiteral("36 Confirma atualização ?"),
                          QStringLiteral("48 Ops. Você não atualizou seu programa Frumento.")}));
    // The main window only hides when closed, so it is deleted to unload it.
    delete w;
  }

  void unreachableServerSaysNothing() {
    TestProgram p;
    Hospedado h;
    // A newer version is published and the port is then made unreachable. The failed connection
    // must show no box at all, not even an error.
    h.publica("9.0.0", QVariant());
    h.recusa();
    QCOMPARE(ProcuraAtualizacao(), false);
    QCOMPARE(caixas(), QStringList());
  }

  // A server that takes the connection and then stops answering, before
  // the login is answered, after it, or at the version's query, holds the
  // check no longer than the connection's time-out, and the screen's thread
  // goes on meanwhile (a timer of its own ticks while the check waits). The
  // check then ends as without a connection: nothing is shown.
  void aStalledServerEndsTheCheckSilently_data() {
    QTest::addColumn<int>("trava");
    QTest::addColumn<QByteArray>("gatilho");
    QTest::newRow("never answers the login") << int(StallingServer::Stall::Always) << QByteArray();
    QTest::newRow("stops after the login") << int(StallingServer::Stall::AfterLogin) << QByteArray();
    QTest::newRow("stops at the query") << int(StallingServer::Stall::AtText) << QByteArray("TB_PARAMETRO");
  }
  void aStalledServerEndsTheCheckSilently() {
    QFETCH(int, trava);
    QFETCH(QByteArray, gatilho);
    TestProgram p;
    Hospedado h;
    h.publica("9.0.0", QVariant());
    // With the direct connection closed, the check must open a new one from the saved config,
    // which points at the stalling server.
    FechaConexaoServidor();  // the check goes through the stalling server only
    StallingServer travado(h.config(), StallingServer::Stall(trava), gatilho);
    ServidorConfig cfg = h.config();
    cfg.host = QStringLiteral("127.0.0.1");
    cfg.port = travado.port();
    // A 2-second time-out keeps the test short; the check must give up after about that time.
    cfg.timeoutSeconds = 2;
    QVERIFY(cfg.save());

    bool respondeu = false;
    QTimer relogio;
    relogio.setInterval(10);
    // The timer fires only while this thread's event loop runs, so respondeu becomes true only if
    // the loop ran during the wait after the server had stalled.
    connect(&relogio, &QTimer::timeout, this, [&] { respondeu = respondeu || travado.stalled(); });
    relogio.start();
    // Far beyond the time-out: a check that waits this long waits for ever.
    Deadline guarda([] { qFatal("the version check still waits for the stalled server after 60 s"); });
    guarda.arm(std::chrono::seconds(60));
    QCOMPARE(ProcuraAtualizacao(), false);
    guarda.disarm();
    QVERIFY(travado.stalled());
    QVERIFY2(respondeu, "the screen's thread did not run while the check waited for the server");
    QCOMPARE(caixas(), QStringList());
  }
};

FRUMENTO_TEST_MAIN(TstAtualizacao)
#include "tst_atualizacao.moc"
