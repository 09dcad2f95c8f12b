// The online copy of 100,000 new orders with their items to a PostgreSQL
// server, in rows per second, beside COPY of the same rows into the same
// server (the limit to approach). The server is the one of the standard
// libpq variables (PGHOST, PGPORT, PGUSER, PGDATABASE, PGPASSWORD); a
// database of its own is made there and dropped at the end.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "bench/DemoData.h"
#include "core/BancoServidor.h"
#include "core/Dados.h"
#include "core/Schema.h"
#include "core/ServidorConfig.h"
#include "core/Sincronizacao.h"

namespace {
constexpr int kPedidos = 100000;
constexpr int kEmpresa = 7;
const QString kLocal = QStringLiteral("bench_local");
const QString kServidor = QStringLiteral("bench_servidor");

[[noreturn]] void falha(const QString& o_que) {
  std::fprintf(stderr, "bench_online_copy: %s\n", qPrintable(o_que));
  std::exit(1);
}

void exec(const QString& conexao, const QString& sql) {
  QSqlQuery q(QSqlDatabase::database(conexao, false));
  if (!q.exec(sql)) falha(sql + QStringLiteral(": ") + q.lastError().text());
}

// The demo pizzeria with its orders and items waiting to be sent, and an
// empty hosted database beside the server's own.
struct Ambiente {
  QTemporaryDir pasta;
  ServidorConfig admin;
  // The process id in the name lets runs on the same server at once each get their own database,
  // e.g. pid 4321 gives frumento_bench_4321.
  QString banco = QStringLiteral("frumento_bench_%1").arg(QCoreApplication::applicationPid());
  qint64 linhas = 0;

  Ambiente() {
    const auto env = QProcessEnvironment::systemEnvironment();
    admin.driver = QStringLiteral("QPSQL");
    admin.host = env.value(QStringLiteral("PGHOST"));
    // An unset PGPORT gives toInt() 0.
    admin.port = env.value(QStringLiteral("PGPORT")).toInt();
    admin.user = env.value(QStringLiteral("PGUSER"));
    // Defaults to postgres because this connection only runs CREATE and DROP DATABASE, which
    // cannot run inside the database they create or drop.
    admin.database = env.value(QStringLiteral("PGDATABASE"), QStringLiteral("postgres"));
    if (admin.host.isEmpty()) falha(QStringLiteral("PGHOST is not set"));

    const QString arquivo = pasta.filePath(QStringLiteral("Frumento.mdb"));
    DemoOptions o;
    o.clients = 5000;
    o.orders = kPedidos;
    QString erro;
    if (!geraBancoDemo(arquivo, o, &erro)) falha(erro);
    openSqlite(kLocal, arquivo);
    migraBanco(kLocal);
    // Counted once, before any run: orders plus their items, the rows each benchmark reports and
    // divides by its time.
    linhas = ValorUnico(QStringLiteral("SELECT (SELECT count(*) FROM TB_Pedido) + (SELECT count(*) FROM TB_Item)"), {},
                        kLocal)
                 .toLongLong();

    administra(QStringLiteral("CREATE DATABASE %1").arg(banco));
    // The hosted connection is a copy of the admin settings with only the database changed to the
    // one just created.
    ServidorConfig c = admin;
    c.database = banco;
    if (!c.open(kServidor)) falha(QStringLiteral("cannot open %1").arg(banco));
    criaTabelasServidor(kServidor);
  }
  // Both connections close before the drop; WITH (FORCE) drops the database even if some session
  // is still attached to it.
  ~Ambiente() {
    QSqlDatabase::database(kServidor, false).close();
    QSqlDatabase::database(kLocal, false).close();
    administra(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(banco));
  }

  // New rows again: flags cleared, hosted tables emptied.
  void recomeca() {
    Executa(QStringLiteral("UPDATE TB_Pedido SET fl_sincroniza = NULL"), {}, kLocal);
    Executa(QStringLiteral("UPDATE TB_Item SET fl_sincroniza = NULL"), {}, kLocal);
    exec(kServidor, QStringLiteral("TRUNCATE tb_pedido, tb_item"));
  }

  // Each call opens the admin connection, runs one statement, then closes and removes it, so no
  // admin session is still open when the database is dropped.
  void administra(const QString& sql) {
    {
      if (!admin.open(QStringLiteral("bench_admin"))) falha(QStringLiteral("cannot reach PostgreSQL"));
      exec(QStringLiteral("bench_admin"), sql);
    }
    QSqlDatabase::database(QStringLiteral("bench_admin"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("bench_admin"));
  }
};

Ambiente* g_ambiente = nullptr;

void BM_OnlineCopy(benchmark::State& state) {
  // Set in main before RunSpecifiedBenchmarks, so it is never null here.
  Ambiente& a = *g_ambiente;
  const auto& tabelas = Sincronizacao::tabelas();
  for (auto _ : state) {
    // The reset runs with timing paused, so only the copy itself is measured.
    state.PauseTiming();
    a.recomeca();
    state.ResumeTiming();
    Sincronizacao copia(kLocal, kServidor);
    // Steps are 1-based and are passed to SincronizaTabela; tables other than tb_item and
    // tb_pedido are skipped but keep their step numbers.
    for (int passo = 1; passo <= tabelas.size(); ++passo) {
      const QString& t = tabelas[passo - 1].tabela;
      if (t == QLatin1String("tb_item") || t == QLatin1String("tb_pedido"))
        copia.SincronizaTabela(passo, kEmpresa, tabelas[passo - 1]);
    }
  }
  // kIsRate divides by elapsed time: with one iteration, 300,000 rows in 2 s report 150,000
  // rows_per_second.
  state.counters["rows"] = double(a.linhas);
  state.counters["rows_per_second"] =
      benchmark::Counter(double(a.linhas) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// COPY text: tabs, line breaks and backslashes escaped, \N for Null.
void campo(QByteArray& out, const QVariant& v) {
  // COPY text format reads \N as Null, so Null never becomes an empty string.
  if (v.isNull()) {
    out += "\\N";
    return;
  }
  // The loop walks UTF-8 bytes; bytes of multibyte characters never equal the four escaped ASCII
  // characters, so they pass unchanged.
  for (char c : v.toString().toUtf8()) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
}

void copia(PGconn* pg, const QString& tabela) {
  QSqlQuery q(QSqlDatabase::database(kLocal, false));
  q.setForwardOnly(true);
  if (!q.exec(QStringLiteral("SELECT * FROM %1").arg(tabela))) falha(q.lastError().text());
  // Id_Empresa is not among the local columns, so it goes first and each row begins with kEmpresa.
  QStringList colunas{QStringLiteral("Id_Empresa")};
  for (int i = 0; i < q.record().count(); ++i) colunas << q.record().fieldName(i);
  const QByteArray sql = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(tabela, colunas.join(u',')).toUtf8();
  PGresult* r = PQexec(pg, sql.constData());
  // Only PGRES_COPY_IN means the server now waits for rows.
  if (PQresultStatus(r) != PGRES_COPY_IN) falha(QString::fromUtf8(PQerrorMessage(pg)));
  PQclear(r);
  QByteArray bloco;
  const int n = q.record().count();
  while (q.next()) {
    bloco += QByteArray::number(kEmpresa);
    for (int i = 0; i < n; ++i) {
      bloco += '\t';
      // Blank texts go as Null, as the online copy sends them.
      const QVariant v = q.value(i);
      campo(bloco, v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty() ? QVariant() : v);
    }
    bloco += '\n';
    // Sending whenever the block passes 1 MiB keeps memory bounded however many rows the table
    // has.
    if (bloco.size() > (1 << 20)) {
      if (PQputCopyData(pg, bloco.constData(), int(bloco.size())) != 1) falha(QStringLiteral("COPY"));
      bloco.clear();
    }
  }
  // The remainder is sent even when it is empty, then PQputCopyEnd ends the data.
  if (PQputCopyData(pg, bloco.constData(), int(bloco.size())) != 1 || PQputCopyEnd(pg, nullptr) != 1)
    falha(QStringLiteral("COPY"));
  // The COPY's own outcome comes only after the end of the data, from PQgetResult.
  r = PQgetResult(pg);
  if (PQresultStatus(r) != PGRES_COMMAND_OK) falha(QString::fromUtf8(PQerrorMessage(pg)));
  PQclear(r);
}

void BM_Copy(benchmark::State& state) {
  Ambiente& a = *g_ambiente;
  // Only dbname is given; libpq takes host, port, user and password from the same PG variables.
  const QByteArray conninfo = QStringLiteral("dbname=%1").arg(a.banco).toUtf8();
  std::unique_ptr<PGconn, void (*)(PGconn*)> pg(PQconnectdb(conninfo.constData()), PQfinish);
  if (PQstatus(pg.get()) != CONNECTION_OK) falha(QString::fromUtf8(PQerrorMessage(pg.get())));
  for (auto _ : state) {
    state.PauseTiming();
    a.recomeca();
    state.ResumeTiming();
    // Both tables go in one transaction, as one batch; the BEGIN and COMMIT results are not
    // checked.
    PQclear(PQexec(pg.get(), "BEGIN"));
    copia(pg.get(), QStringLiteral("tb_item"));
    copia(pg.get(), QStringLiteral("tb_pedido"));
    PQclear(PQexec(pg.get(), "COMMIT"));
  }
  state.counters["rows"] = double(a.linhas);
  state.counters["rows_per_second"] =
      benchmark::Counter(double(a.linhas) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Each benchmark copies all rows once; real time is used because the server's work is not counted
// in this process's CPU time.
BENCHMARK(BM_OnlineCopy)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Copy)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The environment is built after the arguments are checked, so bad arguments exit before any
  // database is created.
  Ambiente ambiente;
  g_ambiente = &ambiente;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
