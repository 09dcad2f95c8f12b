#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/BancoServidor.h"
#include "core/Dados.h"
#include "core/Globals.h"
#include "core/Schema.h"
#include "core/ServidorConfig.h"
#include "core/Sincronizacao.h"
#include "platform/FormRegistry.h"
#include "shell/Atualizacao.h"
#include "shell/ExitSequence.h"
#include "tests/common/StallingServer.h"
#include "tests/common/TestSupport.h"

namespace {
const QStringList kTabelas = {"TB_Usuario", "TB_Categoria", "TB_Cliente", "TB_Entregador",
                              "TB_Item",    "TB_Pedido",    "TB_Produto"};

// A database of its own on the test PostgreSQL with the hosted tables,
// named in cnServidor's settings, and a connection of the test to read it.
class Hospedado {
 public:
  Hospedado() : m_db(QStringLiteral("frumento_sinc")) {
    if (!m_db.config().open(m_verifica)) qFatal("hosted database: %s", qPrintable(m_db.config().database));
  }
  ~Hospedado() {
    QSqlDatabase::database(m_verifica, false).close();
    QSqlDatabase::removeDatabase(m_verifica);
  }

  void exec(const QString& sql, const QVariantList& valores = {}) const {
    QSqlQuery q(QSqlDatabase::database(m_verifica, false));
    bool ok = valores.isEmpty() ? q.exec(sql) : q.prepare(sql);
    for (const QVariant& v : valores) q.addBindValue(v);
    if (ok && !valores.isEmpty()) ok = q.exec();
    if (!ok) qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
  }
  // The first row's values as texts: "NULL", dates as yyyy-MM-dd HH:mm:ss.
  QStringList linha(const QString& sql) const {
    QSqlQuery q(QSqlDatabase::database(m_verifica, false));
    if (!q.exec(sql)) qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    QStringList out;
    if (q.next())
      for (int i = 0; i < q.record().count(); ++i) {
        const QVariant v = q.value(i);
        out << (v.isNull()                           ? QStringLiteral("NULL")
                : v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString("yyyy-MM-dd HH:mm:ss")
                                                     : v.toString());
      }
    return out;
  }
  int conta(const QString& sql) const { return linha(sql).value(0).toInt(); }

  ServidorConfig config() const { return m_db.config(); }

 private:
  TestHostedDatabase m_db;
  // The test's own connection to it.
  const QString m_verifica = QStringLiteral("verifica_") + m_db.config().database;
};

void local(const QString& sql, const QVariantList& valores = {}) { Executa(sql, valores, kCnAuxiliar); }

// A small pizzeria: two of everything, an apostrophe, blanks, an empty
// text, dates with and without time, and two equal item lines in one order.
void preencheLocal() {
  local("INSERT INTO TB_Usuario VALUES (1, '2024-01-02', 'Ana', 'ANA', 'h1', 1, NULL)");
  local("INSERT INTO TB_Usuario VALUES (2, '2024-01-03', 'Bia', 'BIA', 'h2', 4, NULL)");
  local("INSERT INTO TB_Categoria VALUES (1, 'PIZZAS', NULL), (2, 'BEBIDAS', NULL)");
  local(
      "INSERT INTO TB_Cliente (cli_ID, cli_Telefone, cli_Nome, cli_RG, cli_Logradouro, cli_Data_Nasc) "
      "VALUES (1, '3333-4444', 'O''Brien', '', '  Rua A  ', '1980-05-06')");
  local("INSERT INTO TB_Cliente (cli_ID, cli_Telefone, cli_Nome) VALUES (2, '99999-8888', 'Maria')");
  local(
      "INSERT INTO TB_Entregador (ent_ID, ent_Telefone, ent_Data, ent_Nome) VALUES (1, '1111-2222', '2024-01-01', "
      "'João')");
  local(
      "INSERT INTO TB_Pedido (ped_Ono, ped_usu_id, ped_Data, ped_cli_Nome, ped_Total, ped_cli_Telefone, ped_Status) "
      "VALUES (1, 1, '2024-03-05 19:30:00', 'O''Brien', 57.5, '3333-4444', 'CONCLUIDO'), "
      "(2, 1, '2024-03-06', 'Maria', 45.5, '99999-8888', 'CONCLUIDO')");
  local(
      "INSERT INTO TB_Item (ite_Ono, ite_Nome, ite_Quantidade, ite_Preco, ite_Total, ite_cat) VALUES "
      "(1, 'MUSSARELA', 1, 45.5, 45.5, 'PIZZAS'), (1, 'COCA', 1, 6, 6, 'BEBIDAS'), "
      "(1, 'COCA', 1, 6, 6, 'BEBIDAS'), (2, 'MUSSARELA', 1, 45.5, 45.5, 'PIZZAS')");
  local(
      "INSERT INTO TB_Produto (pro_ID, pro_Categoria, pro_Produto, pro_Preco) VALUES "
      "(1, 'PIZZAS', 'MUSSARELA', 45.5), (2, 'BEBIDAS', 'COCA', 6)");
}

// Another company's rows with the same keys, and both companies' rows.
void preencheOutraEmpresa(const Hospedado& h) {
  h.exec("INSERT INTO TB_Empresa VALUES (7, NULL), (99, '2020-01-01 00:00:00')");
  h.exec("INSERT INTO tb_cliente (Id_Empresa, cli_ID, cli_Telefone, cli_Nome) VALUES (99, 1, '3333-4444', 'Outro')");
  h.exec("INSERT INTO tb_pedido (Id_Empresa, ped_Ono, ped_Total) VALUES (99, 1, 10)");
  h.exec(
      "INSERT INTO tb_item (Id_Empresa, ite_Ono, ite_Nome, ite_Quantidade, ite_Preco, ite_Total, ite_cat) "
      "VALUES (99, 1, 'COCA', 1, 6, 6, 'BEBIDAS')");
  h.exec(
      "INSERT INTO tb_produto (Id_Empresa, pro_ID, pro_Categoria, pro_Produto, pro_Preco) "
      "VALUES (99, 2, 'BEBIDAS', 'COCA', 6)");
}

// The pizzeria of company 7 beside another company on the hosted side.
struct Scenario {
  TestProgram p;
  Hospedado h;
  Scenario() {
    p.openDatabase();
    preencheLocal();
    preencheOutraEmpresa(h);
    strIdEmpresa = QStringLiteral("7");
  }
};

// The flags of a local table in rowid order ("-" for Null).
QString flags(const QString& tabela) {
  QString out;
  Recordset rs;
  rs.Open(QStringLiteral("SELECT fl_sincroniza FROM %1 ORDER BY rowid").arg(tabela), {}, kCnAuxiliar);
  for (; !rs.eof(); rs.MoveNext()) out += rs.isNull("fl_sincroniza") ? QStringLiteral("-") : rs.text("fl_sincroniza");
  return out;
}

QStringList todasFlags() {
  QStringList out;
  for (const QString& t : kTabelas) out << flags(t);
  return out;
}

// Runs the copy's window as the menu does, or as `abre` opens it. Returns
// the failure it shows (after closing it with its button), or an empty text
// when the window closed by itself; `etapa` gets the caption above it.
QString executaJanela(const std::function<void()>& abre = {}, QString* etapa = nullptr) {
  QString falha;
  QTimer olha;
  olha.setInterval(20);
  QObject::connect(&olha, &QTimer::timeout, [&] {
    QWidget* f = FormRegistry::find(WindowName::frmSincroniza);
    auto* fechar = f ? f->findChild<QPushButton*>(QStringLiteral("btnFechar")) : nullptr;
    if (!fechar || !fechar->isVisible()) return;
    falha = f->findChild<QLabel*>(QStringLiteral("Label2"))->text();
    if (etapa) *etapa = f->findChild<QLabel*>(QStringLiteral("lblProcesso"))->text();
    QTest::mouseClick(fechar, Qt::LeftButton);
  });
  olha.start();
  if (abre)
    abre();
  else if (!FormRegistry::show(WindowName::frmSincroniza, true))
    qFatal("no frmSincroniza");
  return falha;
}

const QString kSemConexao = QString::fromUtf8("Não foi possível conectar ao servidor do backup.");

// The columns of each CREATE TABLE of a hosted script, by table name.
QMap<QString, QStringList> colunasDoScript(const QString& driver) {
  QMap<QString, QStringList> out;
  static const QRegularExpression create(QStringLiteral("^CREATE TABLE (\\w+) \\((.*)\\)$"),
                                         QRegularExpression::DotMatchesEverythingOption);
  for (const QString& c : comandosServidor(driver)) {
    const auto m = create.match(c);
    if (!m.hasMatch()) continue;
    QStringList cols;
    for (const QString& l : m.captured(2).split(u'\n'))
      if (!l.trimmed().isEmpty()) cols << l.trimmed().section(u' ', 0, 0);
    out.insert(m.captured(1).toLower(), cols);
  }
  return out;
}
}  // namespace

class TstSincroniza : public QObject {
  Q_OBJECT
 private slots:
  void hostedScriptsFollowTheLocalTables() {
    TestProgram p;
    p.openDatabase();
    const auto pg = colunasDoScript(QStringLiteral("QPSQL"));
    const auto ms = colunasDoScript(QStringLiteral("QODBC"));
    QCOMPARE(ms, pg);
    QCOMPARE(pg.value("tb_empresa"), QStringList({"Cd_Empresa", "Dt_Sincronizacao"}));
    QVERIFY(pg.value("tb_parametro").contains("Cd_Versao"));
    for (const auto& t : Sincronizacao::tabelas()) {
      QStringList esperadas{"Id_Empresa"};
      Recordset rs;
      rs.Open(QStringLiteral("PRAGMA table_info(%1)").arg(t.tabela), {}, kCnBanco);
      for (; !rs.eof(); rs.MoveNext()) esperadas << rs.text("name");
      QCOMPARE(pg.value(t.tabela), esperadas);
    }
  }

  void migrationAddsTheFlagIndexesOnce() {
    TestProgram p;
    p.openDatabase();
    const auto indices = [] {
      return ValorUnico("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name LIKE '%Sincroniza'").toInt();
    };
    // The names are widened (version 2) before.
    migraBanco(kCnBanco);
    QCOMPARE(schemaVersion(kCnBanco), kSchemaVersionInicial);
    QCOMPARE(indices(), 0);
    local("PRAGMA user_version = 2");
    migraBanco(kCnBanco);
    QCOMPARE(schemaVersion(kCnBanco), schemaVersionAtual());
    QCOMPARE(indices(), 7);
    // A current database is left alone; the step run again mends what it
    // finds missing.
    local("DROP INDEX IX_Item_Sincroniza");
    migraBanco(kCnBanco);
    QCOMPARE(indices(), 6);
    local("PRAGMA user_version = 2");
    migraBanco(kCnBanco);
    QCOMPARE(indices(), 7);
    QCOMPARE(schemaVersion(kCnBanco), schemaVersionAtual());
  }

  void firstCopySendsEveryRowAndTheSecondNothing() {
    Scenario c;
    const Hospedado& h = c.h;

    QCOMPARE(executaJanela(), QString());
    QVERIFY(!FormRegistry::find(WindowName::frmSincroniza));
    QVERIFY(!cnServidor().isOpen());
    QCOMPARE(todasFlags(), QStringList({"NN", "NN", "NN", "N", "NNNN", "NN", "NN"}));
    const auto hospedadas = [&] {
      QStringList n;
      for (const QString& t : kTabelas)
        n << QString::number(h.conta(QStringLiteral("SELECT count(*) FROM %1 WHERE Id_Empresa = 7").arg(t.toLower())));
      return n;
    };
    QCOMPARE(hospedadas(), QStringList({"2", "2", "2", "1", "4", "2", "2"}));

    // Values as the hosted columns hold them.
    QCOMPARE(h.linha("SELECT cli_Nome, cli_RG, cli_Logradouro, cli_Data_Nasc, fl_sincroniza FROM tb_cliente "
                     "WHERE Id_Empresa = 7 AND cli_ID = 1"),
             QStringList({"O'Brien", "NULL", "Rua A", "1980-05-06 00:00:00", "NULL"}));
    QCOMPARE(h.linha("SELECT ped_Data, ped_Total FROM tb_pedido WHERE Id_Empresa = 7 AND ped_Ono = 1"),
             QStringList({"2024-03-05 19:30:00", "57.5"}));
    QCOMPARE(h.conta("SELECT count(*) FROM tb_item WHERE Id_Empresa = 7 AND ite_Ono = 1 AND ite_Nome = 'COCA'"), 2);

    // The company's date is the server's; the other company keeps its own
    // and its rows.
    QVERIFY(h.conta("SELECT count(*) FROM TB_Empresa WHERE Cd_Empresa = 7 "
                    "AND Dt_Sincronizacao > CURRENT_TIMESTAMP - INTERVAL '1 minute'") == 1);
    QCOMPARE(h.linha("SELECT Dt_Sincronizacao FROM TB_Empresa WHERE Cd_Empresa = 99"),
             QStringList({"2020-01-01 00:00:00"}));
    QCOMPARE(h.linha("SELECT cli_Nome FROM tb_cliente WHERE Id_Empresa = 99"), QStringList({"Outro"}));
    QCOMPARE(h.conta("SELECT count(*) FROM tb_item WHERE Id_Empresa = 99"), 1);
    QCOMPARE(h.conta("SELECT count(*) FROM tb_produto WHERE Id_Empresa = 99"), 1);

    h.exec("UPDATE TB_Empresa SET Dt_Sincronizacao = NULL WHERE Cd_Empresa = 7");
    QCOMPARE(executaJanela(), QString());
    QCOMPARE(hospedadas(), QStringList({"2", "2", "2", "1", "4", "2", "2"}));
    QCOMPARE(h.conta("SELECT count(*) FROM TB_Empresa WHERE Dt_Sincronizacao IS NOT NULL"), 2);
  }

  void changedRowsReplaceTheirHostedRowOnce() {
    Scenario c;
    const Hospedado& h = c.h;
    QCOMPARE(executaJanela(), QString());

    // A client edited, an order cancelled (its items zeroed without their
    // flag), a product saved unchanged and another with a new price, a user
    // saved unchanged, and the marks of one order's items lost.
    local("UPDATE TB_Cliente SET cli_Nome = 'O''Brien Jr', fl_sincroniza = 'S' WHERE cli_ID = 1");
    local("UPDATE TB_Pedido SET ped_Status = 'CANCELADO', ped_Total = 0, fl_sincroniza = 'S' WHERE ped_Ono = 1");
    local("UPDATE TB_Item SET ite_Quantidade = 0, ite_Preco = 0, ite_Total = 0 WHERE ite_Ono = 1");
    local("UPDATE TB_Produto SET fl_sincroniza = 'S' WHERE pro_ID = 1");
    local("UPDATE TB_Produto SET pro_Preco = 7, fl_sincroniza = 'S' WHERE pro_ID = 2");
    local("UPDATE TB_Usuario SET fl_sincroniza = 'S' WHERE usu_ID = 2");
    local("UPDATE TB_Item SET fl_sincroniza = NULL WHERE ite_Ono = 2");
    QCOMPARE(executaJanela(), QString());

    QCOMPARE(todasFlags(), QStringList({"NN", "NN", "NN", "N", "NNNN", "NN", "NN"}));
    QCOMPARE(h.linha("SELECT count(*), max(cli_Nome), max(fl_sincroniza) FROM tb_cliente "
                     "WHERE Id_Empresa = 7 AND cli_Telefone = '3333-4444'"),
             QStringList({"1", "O'Brien Jr", "S"}));
    QCOMPARE(h.linha("SELECT cli_Nome FROM tb_cliente WHERE Id_Empresa = 99"), QStringList({"Outro"}));
    QCOMPARE(h.linha("SELECT count(*), max(ped_Status) FROM tb_pedido WHERE Id_Empresa = 7 AND ped_Ono = 1"),
             QStringList({"1", "CANCELADO"}));
    QCOMPARE(h.conta("SELECT count(*) FROM tb_pedido WHERE Id_Empresa = 99"), 1);
    QCOMPARE(h.conta("SELECT count(*) FROM tb_usuario WHERE Id_Empresa = 7"), 2);
    QCOMPARE(h.conta("SELECT count(*) FROM tb_produto WHERE Id_Empresa = 7 AND pro_ID = 1"), 1);
    QCOMPARE(h.conta("SELECT count(*) FROM tb_produto WHERE Id_Empresa = 7 AND pro_ID = 2"), 2);
    QCOMPARE(h.conta("SELECT count(*) FROM tb_produto WHERE Id_Empresa = 7 AND pro_ID = 2 AND pro_Preco = 7"), 1);
    QCOMPARE(h.conta("SELECT count(*) FROM tb_item WHERE Id_Empresa = 7"), 4);
    QCOMPARE(h.conta("SELECT count(*) FROM tb_item WHERE Id_Empresa = 7 AND ite_Total > 0"), 4);
  }

  void aRowChangedDuringItsCopyStaysToBeSent() {
    TestProgram p;
    p.openDatabase();
    Hospedado h;
    preencheLocal();
    QVERIFY(AbreConexaoServidor());
    QList<int> passos;
    Sincronizacao copia;
    copia.setAviso([&](const Sincronizacao::Progresso& pr) {
      if (pr.total == 0) passos << pr.passo;
      // Another counter edits a client after the clients were sent.
      if (pr.passo == 3 && pr.enviadas == pr.total && pr.total > 0)
        local("UPDATE TB_Cliente SET cli_Nome = 'Maria Clara', fl_sincroniza = 'S' WHERE cli_ID = 2");
    });
    copia.SincronizaDados(7);
    QCOMPARE(passos, QList<int>({1, 2, 3, 4, 5, 6, 7}));
    QCOMPARE(flags("TB_Cliente"), QStringLiteral("NS"));
    QCOMPARE(h.linha("SELECT cli_Nome FROM tb_cliente WHERE Id_Empresa = 7 AND cli_ID = 2"), QStringList({"Maria"}));

    copia.setAviso({});
    copia.SincronizaDados(7);
    QCOMPARE(flags("TB_Cliente"), QStringLiteral("NN"));
    QCOMPARE(h.linha("SELECT count(*), max(cli_Nome) FROM tb_cliente WHERE Id_Empresa = 7 AND cli_ID = 2"),
             QStringList({"1", "Maria Clara"}));
  }

  void aFailedTableIsRolledBackAndKeepsItsFlags() {
    Scenario c;
    const Hospedado& h = c.h;
    // More items than go in one statement; the hosted side refuses the last.
    for (int i = 0; i < 300; ++i)
      local("INSERT INTO TB_Item (ite_Ono, ite_Nome, ite_Quantidade) VALUES (3, ?, 1)",
            {i == 299 ? QStringLiteral("RECUSADO") : QStringLiteral("ITEM %1").arg(i)});
    h.exec("ALTER TABLE tb_item ADD CONSTRAINT recusa CHECK (ite_Nome <> 'RECUSADO')");

    const QString falha = executaJanela();
    QVERIFY2(falha.contains("recusa"), qPrintable(falha));
    QVERIFY(!FormRegistry::find(WindowName::frmSincroniza));
    const QStringList f = todasFlags();
    QCOMPARE(f.mid(0, 4), QStringList({"NN", "NN", "NN", "N"}));
    QCOMPARE(f.mid(4), QStringList({QString(304, u'-'), "--", "--"}));
    QCOMPARE(h.conta("SELECT count(*) FROM tb_item WHERE Id_Empresa = 7"), 0);
    QCOMPARE(h.conta("SELECT count(*) FROM tb_cliente WHERE Id_Empresa = 7"), 2);
    QCOMPARE(h.conta("SELECT count(*) FROM TB_Empresa WHERE Cd_Empresa = 7 AND Dt_Sincronizacao IS NULL"), 1);
  }

  void aCopyThatCannotStartChangesNothing_data() {
    QTest::addColumn<QString>("empresa");
    QTest::addColumn<bool>("recusa");
    QTest::addColumn<QString>("falha");
    QTest::newRow("server refuses") << "7" << true << kSemConexao;
    QTest::newRow("company not a number")
        << "7 OR 1=1" << false << "O identificador da empresa (\"7 OR 1=1\") não é um número.";
    QTest::newRow("company empty") << "" << false << "O identificador da empresa (\"\") não é um número.";
  }
  // The copy waits for a server that takes the connection and never
  // answers off the screen's thread: the window goes on answering (a timer
  // of the screen's thread ticks), from the menu and at the exit, and the
  // wait ends with the failure within the connection's time-out, also when
  // the file asks to wait for ever. So it does for a server that stops
  // answering after the login, or in the middle of a table: the tables sent
  // before stay sent, nothing of that table arrives, and its rows stay to be
  // sent.
  void aSilentServerFreezesNothing_data() {
    QTest::addColumn<bool>("saida");
    QTest::addColumn<int>("prazo");  // TimeoutSeconds as the file holds it
    QTest::addColumn<bool>("foraDaFaixa");
    QTest::addColumn<QString>("trava");  // "": never answers; "login", "copia": stops there
    QTest::newRow("menu, time-out 0 (the default instead)") << false << 0 << true << "";
    QTest::newRow("exit, time-out 2") << true << 2 << false << "";
    QTest::newRow("menu, stops after the login") << false << 2 << false << "login";
    QTest::newRow("exit, stops after the login") << true << 2 << false << "login";
    QTest::newRow("menu, stops during the clients") << false << 2 << false << "copia";
    QTest::newRow("exit, stops during the clients") << true << 2 << false << "copia";
  }
  void aSilentServerFreezesNothing() {
    QFETCH(bool, saida);
    QFETCH(int, prazo);
    QFETCH(bool, foraDaFaixa);
    QFETCH(QString, trava);
    Scenario c;
    // The clients' statement goes once the users and categories are committed.
    StallingServer travado(c.h.config(),
                           trava.isEmpty()                   ? StallingServer::Stall::Always
                           : trava == QLatin1String("login") ? StallingServer::Stall::AfterLogin
                                                             : StallingServer::Stall::AtText,
                           QByteArray("INSERT INTO tb_cliente"));
    ServidorConfig cfg = c.h.config();
    cfg.host = QStringLiteral("127.0.0.1");
    cfg.port = travado.port();
    cfg.timeoutSeconds = prazo;
    QVERIFY(cfg.save());
    if (foraDaFaixa)
      QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("TimeoutSeconds=%1 fora").arg(prazo)));

    bool respondeu = false;
    QTimer relogio;
    relogio.setInterval(10);
    connect(&relogio, &QTimer::timeout, this, [&] {
      QWidget* f = FormRegistry::find(WindowName::frmSincroniza);
      auto* fechar = f ? f->findChild<QWidget*>(QStringLiteral("btnFechar")) : nullptr;
      // A tick while the copy still waits: no failure on the window yet.
      if (travado.stalled() && f && f->isVisible() && fechar && fechar->isHidden()) respondeu = true;
    });
    relogio.start();

    QString etapa, falha;
    int fim = 0;
    if (saida) {
      strServidor = QStringLiteral("servidor");
      strBackupOnline = QStringLiteral("S");
      ExitSequence sequencia({[] {}, nullptr, [&] { ++fim; }});
      falha = executaJanela(
          [&] {
            MessageBox::setNextAnswer(MessageBox::Yes);
            QVERIFY(sequencia.encerraSistema());
          },
          &etapa);
      QCOMPARE(fim, 1);
      QDir(ExitSequence::pastaBackup()).removeRecursively();
    } else {
      falha = executaJanela({}, &etapa);
    }
    QVERIFY(travado.stalled());
    QVERIFY2(respondeu, "the window did not answer while the copy waited for the server");
    QCOMPARE(etapa, QString::fromUtf8("Backup não concluído."));
    QCOMPARE(falha, trava.isEmpty()
                        ? kSemConexao
                        : QString::fromUtf8("O servidor do backup não respondeu em %1 segundos.").arg(prazo));
    QVERIFY(!FormRegistry::find(WindowName::frmSincroniza));
    if (trava == QLatin1String("copia")) {
      QCOMPARE(todasFlags(), QStringList({"NN", "NN", "--", "-", "----", "--", "--"}));
      QCOMPARE(c.h.conta("SELECT count(*) FROM tb_categoria WHERE Id_Empresa = 7"), 2);
      QCOMPARE(c.h.conta("SELECT count(*) FROM tb_cliente WHERE Id_Empresa = 7"), 0);
      QCOMPARE(c.h.conta("SELECT count(*) FROM TB_Empresa WHERE Cd_Empresa = 7 AND Dt_Sincronizacao IS NULL"), 1);
    }
  }

  // Each table's share counts from nothing: while the clients table has
  // sent no row yet, the window does not show the categories' "100 %".
  void eachTableCountsFromNothing() {
    Scenario c;
    // The clients' first row is held back; the categories are all sent.
    auto travado = std::make_unique<StallingServer>(c.h.config(), StallingServer::Stall::AtText,
                                                    QByteArray("INSERT INTO tb_cliente"));
    ServidorConfig cfg = c.h.config();
    cfg.host = QStringLiteral("127.0.0.1");
    cfg.port = travado->port();
    cfg.timeoutSeconds = 60;
    QVERIFY(cfg.save());

    QString tabela;
    int barra = -1;
    QTimer olha;
    olha.setInterval(10);
    connect(&olha, &QTimer::timeout, this, [&] {
      QWidget* f = FormRegistry::find(WindowName::frmSincroniza);
      if (!travado || !travado->stalled() || !f) return;
      if (f->findChild<QLabel*>(QStringLiteral("lblProcesso"))->text() !=
          QStringLiteral("Aguarde efetuando backup 3/7"))
        return;
      tabela = f->findChild<QLabel*>(QStringLiteral("lblTabela"))->text();
      barra = f->findChild<QProgressBar*>(QStringLiteral("pbTabela"))->value();
      // The server goes away: the copy fails at once instead of at its time-out.
      travado.reset();
    });
    olha.start();
    QVERIFY(!executaJanela().isEmpty());
    QVERIFY2(!travado, "the copy never came to the clients table");
    QCOMPARE(tabela, QStringLiteral("0 %"));
    QCOMPARE(barra, 0);
    QCOMPARE(flags(QStringLiteral("TB_Categoria")), QStringLiteral("NN"));
    QCOMPARE(flags(QStringLiteral("TB_Cliente")), QStringLiteral("--"));
  }

  // The settings are read at each copy: what the file says when the copy
  // starts is where it goes, whatever server an earlier copy or the
  // version check asked, and a driver changed by hand (the file keeping
  // its size and time stamp, as within one tick of a coarse clock) is the
  // one it uses.
  void eachCopyReadsTheSettingsAfresh_data() {
    QTest::addColumn<bool>("verificaVersao");
    QTest::newRow("driver changed by hand") << false;
    QTest::newRow("after the version check, another server") << true;
  }
  void eachCopyReadsTheSettingsAfresh() {
    QFETCH(bool, verificaVersao);
    Scenario c;
    if (verificaVersao) {
      // The version check asks another server.
      Hospedado outro;
      ProcuraAtualizacao();
      QVERIFY(c.h.config().save());
      QCOMPARE(executaJanela(), QString());
      QCOMPARE(outro.conta("SELECT count(*) FROM tb_usuario"), 0);
    } else {
      ServidorConfig cfg = c.h.config();
      cfg.driver = QStringLiteral("QODBC");
      QVERIFY(cfg.save());
      const QDateTime hora = QFileInfo(ServidorConfig::file()).lastModified();
      QCOMPARE(executaJanela(), kSemConexao);
      QFile arquivo(ServidorConfig::file());
      QVERIFY(arquivo.open(QIODevice::ReadWrite));
      QByteArray ini = arquivo.readAll();
      QVERIFY(ini.contains("Driver=QODBC"));
      ini.replace("Driver=QODBC", "Driver=QPSQL");
      QVERIFY(arquivo.seek(0));
      QCOMPARE(arquivo.write(ini), ini.size());
      QVERIFY(arquivo.setFileTime(hora, QFileDevice::FileModificationTime));
      arquivo.close();
      QCOMPARE(executaJanela(), QString());
    }
    QCOMPARE(todasFlags(), QStringList({"NN", "NN", "NN", "N", "NNNN", "NN", "NN"}));
    QCOMPARE(c.h.conta("SELECT count(*) FROM tb_usuario WHERE Id_Empresa = 7"), 2);
  }

  void aCopyThatCannotStartChangesNothing() {
    QFETCH(QString, empresa);
    QFETCH(bool, recusa);
    QFETCH(QString, falha);
    Scenario c;
    const Hospedado& h = c.h;
    if (recusa) {
      ServidorConfig cfg = h.config();
      cfg.port = 1;  // nothing listens there
      cfg.save();
    }
    strIdEmpresa = empresa;
    const QStringList antes = todasFlags();
    QCOMPARE(executaJanela(), falha);
    QVERIFY(!FormRegistry::find(WindowName::frmSincroniza));
    QCOMPARE(todasFlags(), antes);
    QCOMPARE(h.conta("SELECT count(*) FROM tb_usuario"), 0);
    QCOMPARE(h.conta("SELECT count(*) FROM TB_Empresa WHERE Cd_Empresa = 7 AND Dt_Sincronizacao IS NULL"), 1);
  }
};

FRUMENTO_TEST_MAIN(TstSincroniza)
#include "tst_sincroniza.moc"
