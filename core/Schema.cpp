#include "core/Schema.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QUrl>
#include <iterator>

#include "core/Cliente.h"
#include "core/Dados.h"
#include "core/Migracao.h"
#include "core/SqliteFunctions.h"
#include "core/Trecho.h"

QString schemaSql() {
  QFile f(QStringLiteral(":/schema.sql"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

void executaScript(const QString& connectionName, const QString& sql) {
  sqlite3* h = sqliteHandle(QSqlDatabase::database(connectionName, false));
  if (!h) throw conexaoFechada(connectionName);
  char* err = nullptr;
  const int rc = sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    const QString msg = QString::fromUtf8(err ? err : sqlite3_errstr(rc));
    sqlite3_free(err);
    throw AppError(numeroErroSqlite(sqlite3_extended_errcode(h)), msg, QStringLiteral("SQLite"));
  }
}

namespace {
// Drops the trigger and makes it again.
QString gatilho(const QString& nome, const QString& quando, const QString& corpo) {
  return QStringLiteral("DROP TRIGGER IF EXISTS %1; CREATE TRIGGER %1 %2 BEGIN%3 END;").arg(nome, quando, corpo);
}

// Refills the statistics of the clients chosen by `clientes` (a condition on
// TB_Cliente c) from their orders: the same grouping the find dialog's plain
// query makes. The old rows go first, so a conflict clause of the statement
// that fires a trigger cannot keep a stale row; the row is computed whole
// again, so a deleted or cancelled order's date leaves the first and last
// dates right.
QString refazResumo(const QString& clientes) {
  return QStringLiteral(
             " DELETE FROM TB_Cliente_Resumo WHERE res_cli_ID IN (SELECT c.cli_ID FROM TB_Cliente c WHERE %1);"
             " INSERT INTO TB_Cliente_Resumo SELECT c.cli_ID, %2 FROM TB_Cliente c JOIN TB_Pedido p ON %3"
             " WHERE %1 GROUP BY c.cli_ID;")
      .arg(clientes, QLatin1String(Cliente::kEstatisticas), QLatin1String(Cliente::kPedidosQueContam));
}

void criaResumoClientes(const QString& conexao) {
  QString sql = QStringLiteral(
      "CREATE TABLE IF NOT EXISTS TB_Cliente_Resumo ("
      "res_cli_ID INTEGER PRIMARY KEY, res_Qtd INTEGER, res_Desde, res_Ult_Pedido, res_Soma);");
  // A client whose key changed or who was removed leaves a row no client
  // selects any more: it goes by the old key.
  const struct {
    const char* nome;
    const char* quando;
    const char* antes;
    const char* clientes;
  } gatilhos[] = {
      {"TR_Pedido_Resumo_Insere", "AFTER INSERT ON TB_Pedido", "", "c.cli_Telefone = new.ped_cli_Telefone"},
      {"TR_Pedido_Resumo_Altera", "AFTER UPDATE OF ped_cli_Telefone, ped_Status, ped_Data, ped_Total ON TB_Pedido", "",
       "(c.cli_Telefone = old.ped_cli_Telefone OR c.cli_Telefone = new.ped_cli_Telefone)"},
      {"TR_Pedido_Resumo_Exclui", "AFTER DELETE ON TB_Pedido", "", "c.cli_Telefone = old.ped_cli_Telefone"},
      // A client's statistics follow the telephone it has now.
      {"TR_Cliente_Resumo_Insere", "AFTER INSERT ON TB_Cliente", "", "c.cli_ID = new.cli_ID"},
      {"TR_Cliente_Resumo_Altera", "AFTER UPDATE OF cli_ID, cli_Telefone ON TB_Cliente",
       " DELETE FROM TB_Cliente_Resumo WHERE res_cli_ID = old.cli_ID;", "c.cli_ID = new.cli_ID"},
      {"TR_Cliente_Resumo_Exclui", "AFTER DELETE ON TB_Cliente",
       " DELETE FROM TB_Cliente_Resumo WHERE res_cli_ID = old.cli_ID;", nullptr},
  };
  for (const auto& g : gatilhos)
    sql += gatilho(QLatin1String(g.nome), QLatin1String(g.quando),
                   QLatin1String(g.antes) + (g.clientes ? refazResumo(QLatin1String(g.clientes)) : QString()));
  sql += QStringLiteral("DELETE FROM TB_Cliente_Resumo;");
  sql += refazResumo(QStringLiteral("1"));
  executaScript(conexao, sql);
}

// Adds the items chosen by `origem` (a FROM and WHERE naming the date D,
// category C, name N, quantity Q and total T of each item) to the sales
// summary, sinal times: -1 takes them away. Rows are kept per date,
// category and name exactly as stored; a Null is kept as '' with a bit of
// res_Nulos set, so that the key is unique. Quantities are summed as whole
// numbers and totals in whole cents, as the report sums them; the counts
// tell a sum of nothing from a sum of zero. A row left without items goes.
QString somaVendas(const QString& origem, int sinal) {
  return QStringLiteral(
             " INSERT INTO TB_Venda_Resumo (res_Data, res_cat, res_Nome, res_Nulos, res_Itens, res_Quantidade,"
             " res_ComQuantidade, res_Total, res_ComTotal)"
             " SELECT ifnull(D, ''), ifnull(C, ''), ifnull(N, ''), (D IS NULL) + 2 * (C IS NULL) + 4 * (N IS NULL),"
             " %2 * count(*), %2 * ifnull(sum(CAST(Q AS INTEGER)), 0), %2 * count(Q),"
             " %2 * ifnull(sum(CAST(round(T * 100) AS INTEGER)), 0), %2 * count(T)"
             " %1 GROUP BY D, C COLLATE BINARY, N COLLATE BINARY"
             " ON CONFLICT (res_Data, res_cat COLLATE BINARY, res_Nome COLLATE BINARY, res_Nulos) DO UPDATE SET"
             " res_Itens = res_Itens + excluded.res_Itens,"
             " res_Quantidade = res_Quantidade + excluded.res_Quantidade,"
             " res_ComQuantidade = res_ComQuantidade + excluded.res_ComQuantidade,"
             " res_Total = res_Total + excluded.res_Total, res_ComTotal = res_ComTotal + excluded.res_ComTotal;"
             " DELETE FROM TB_Venda_Resumo WHERE res_Itens = 0;")
      .arg(origem)
      .arg(sinal);
}

// The items as somaVendas reads them: the date of their order, and the
// columns of `item` (new, old or a table), from `de`.
QString itens(const QString& data, const QString& item, const QString& de) {
  return QStringLiteral(
             "FROM (SELECT %1 AS D, %2.ite_cat AS C, %2.ite_Nome AS N, %2.ite_Quantidade AS Q, %2.ite_Total AS T"
             " FROM %3) WHERE 1")
      .arg(data, item, de);
}

// An order's items (the order new or old).
QString itensDoPedido(const QString& pedido) {
  return itens(pedido + QStringLiteral(".ped_Data"), QStringLiteral("i"),
               QStringLiteral("TB_Item i WHERE i.ite_Ono = %1.ped_Ono").arg(pedido));
}

// An item (new or old) once its order exists.
QString item(const QString& item) {
  return itens(QStringLiteral("p.ped_Data"), item,
               QStringLiteral("TB_Pedido p WHERE p.ped_Ono = %1.ite_Ono").arg(item));
}

// The category sales report's sums per order date, category and product
// name, kept by triggers: a period of years reads a row per day and product
// instead of every item of its orders. Like the report's join, an item
// counts while its order exists. The hosted copy never sees it.
void criaResumoVendas(const QString& conexao) {
  QString sql = QStringLiteral(
      "CREATE TABLE IF NOT EXISTS TB_Venda_Resumo (res_Data DATE, res_cat TEXT COLLATE FRUMENTO_NOCASE,"
      " res_Nome TEXT COLLATE FRUMENTO_NOCASE, res_Nulos INTEGER, res_Itens INTEGER, res_Quantidade INTEGER,"
      " res_ComQuantidade INTEGER, res_Total INTEGER, res_ComTotal INTEGER);"
      "CREATE UNIQUE INDEX IF NOT EXISTS IX_Venda_Resumo ON TB_Venda_Resumo"
      " (res_Data, res_cat COLLATE BINARY, res_Nome COLLATE BINARY, res_Nulos);"
      "CREATE INDEX IF NOT EXISTS IX_Venda_Resumo_Vazio ON TB_Venda_Resumo (res_Itens) WHERE res_Itens = 0;");
  const struct {
    const char* nome;
    const char* quando;
    QString corpo;
  } gatilhos[] = {
      {"TR_Item_Venda_Insere", "AFTER INSERT ON TB_Item", somaVendas(item(QStringLiteral("new")), 1)},
      {"TR_Item_Venda_Altera", "AFTER UPDATE OF ite_Ono, ite_cat, ite_Nome, ite_Quantidade, ite_Total ON TB_Item",
       somaVendas(item(QStringLiteral("old")), -1) + somaVendas(item(QStringLiteral("new")), 1)},
      {"TR_Item_Venda_Exclui", "AFTER DELETE ON TB_Item", somaVendas(item(QStringLiteral("old")), -1)},
      {"TR_Pedido_Venda_Insere", "AFTER INSERT ON TB_Pedido", somaVendas(itensDoPedido(QStringLiteral("new")), 1)},
      {"TR_Pedido_Venda_Altera", "AFTER UPDATE OF ped_Ono, ped_Data ON TB_Pedido",
       somaVendas(itensDoPedido(QStringLiteral("old")), -1) + somaVendas(itensDoPedido(QStringLiteral("new")), 1)},
      {"TR_Pedido_Venda_Exclui", "AFTER DELETE ON TB_Pedido", somaVendas(itensDoPedido(QStringLiteral("old")), -1)},
  };
  for (const auto& g : gatilhos) sql += gatilho(QLatin1String(g.nome), QLatin1String(g.quando), g.corpo);
  sql += QStringLiteral("DELETE FROM TB_Venda_Resumo;");
  sql += somaVendas(itens(QStringLiteral("p.ped_Data"), QStringLiteral("i"),
                          QStringLiteral("TB_Pedido p JOIN TB_Item i ON p.ped_Ono = i.ite_Ono")),
                    1);
  executaScript(conexao, sql);
}

// Each step takes a database from version `de` to de + 1. Version 2 (the
// item and product names widened) is reached at login, before these.
struct Passo {
  int de;
  const char* nome;  // shown while it runs
  const char* sql;
  void (*passo)(const QString& conexao) = nullptr;
};
const Passo kPassos[] = {
    // The online copy finds the rows it must send (flag Null or 'S') without
    // reading whole tables; partial indexes hold only what waits to be sent.
    {2, "Criando os índices da cópia online",
     "CREATE INDEX IF NOT EXISTS IX_Usuario_Sincroniza ON TB_Usuario (fl_sincroniza) "
     "WHERE fl_sincroniza IS NULL OR fl_sincroniza = 'S';"
     "CREATE INDEX IF NOT EXISTS IX_Categoria_Sincroniza ON TB_Categoria (fl_sincroniza) "
     "WHERE fl_sincroniza IS NULL OR fl_sincroniza = 'S';"
     "CREATE INDEX IF NOT EXISTS IX_Cliente_Sincroniza ON TB_Cliente (fl_sincroniza) "
     "WHERE fl_sincroniza IS NULL OR fl_sincroniza = 'S';"
     "CREATE INDEX IF NOT EXISTS IX_Entregador_Sincroniza ON TB_Entregador (fl_sincroniza) "
     "WHERE fl_sincroniza IS NULL OR fl_sincroniza = 'S';"
     "CREATE INDEX IF NOT EXISTS IX_Item_Sincroniza ON TB_Item (fl_sincroniza) "
     "WHERE fl_sincroniza IS NULL OR fl_sincroniza = 'S';"
     "CREATE INDEX IF NOT EXISTS IX_Pedido_Sincroniza ON TB_Pedido (fl_sincroniza) "
     "WHERE fl_sincroniza IS NULL OR fl_sincroniza = 'S';"
     "CREATE INDEX IF NOT EXISTS IX_Produto_Sincroniza ON TB_Produto (fl_sincroniza) "
     "WHERE fl_sincroniza IS NULL OR fl_sincroniza = 'S';"},
    // Accented letters sort with their base letter: text indexes are built
    // again in that order.
    {3, "Reordenando os índices de texto", "REINDEX NOCASE;"},
    // The text collation takes a name of its own.
    {4, "Renomeando a ordenação de texto", "", renomeiaColacao},
    // The client find dialog: a street search reads its rows, already in the
    // list's order, from the index alone; each client's order statistics come
    // from the order index alone, without a visit to every order row.
    {5, "Criando os índices da busca de clientes",
     "CREATE INDEX IF NOT EXISTS IX_Cliente_Logradouro ON TB_Cliente "
     "(cli_Logradouro, cli_ID, cli_Nome, cli_Telefone, cli_Tipo, cli_Numero);"
     "CREATE INDEX IF NOT EXISTS IX_Pedido_Cliente_Estatistica ON TB_Pedido "
     "(ped_cli_Telefone, ped_Status, ped_Data, ped_Total);"},
    // The order search by client name reads its list from the index alone:
    // a common name's orders lie scattered over the whole table. The plain
    // name index it replaces served nothing this one does not.
    {6, "Criando o índice da busca de pedidos por nome",
     "CREATE INDEX IF NOT EXISTS IX_Pedido_Nome_Lista ON TB_Pedido "
     "(ped_cli_Nome, ped_cli_Telefone, ped_Data, ped_Total, ped_Status, ped_Entregador);"
     "DROP INDEX IF EXISTS IX_Pedido_Nome;"},
    // The printed reports of a period (orders, payment methods, delivery
    // persons) read their rows from this index alone, a fraction of the
    // width of an order row. It leads with the date, so it also serves
    // every search the plain date index served.
    {7, "Criando o índice dos relatórios de pedidos",
     "CREATE INDEX IF NOT EXISTS IX_Pedido_Relatorio ON TB_Pedido "
     "(ped_Data, ped_Total, ped_Forma_Pagamento, ped_Status, ped_Entregador);"
     "DROP INDEX IF EXISTS IX_Pedido_Data;"},
    // The client find dialog's order statistics, one row per client with an
    // order that counts, kept by triggers: a search of thousands of clients
    // reads one row each by key instead of grouping their orders. The hosted
    // copy never sees it.
    {8, "Preenchendo o resumo de pedidos dos clientes", "", criaResumoClientes},
    // The category sales report reads the items of a period from this index
    // alone, by order number, a fraction of the width of an item row; it
    // leads with the order number, so an order's items are found as before.
    {9, "Criando o índice do relatório de vendas",
     "CREATE INDEX IF NOT EXISTS IX_Item_Relatorio ON TB_Item "
     "(ite_Ono, ite_cat, ite_Nome, ite_Quantidade, ite_Total);"},
    {10, "Preenchendo o resumo de vendas", "", criaResumoVendas},
    // A search that begins with a wildcard finds its few rows through the
    // trigrams of the searched columns instead of reading every order or
    // client; triggers keep them. The hosted copy never sees them.
    {11, "Criando o índice de trechos das buscas", "", Trecho::cria},
};
}  // namespace

int schemaVersionAtual() { return std::end(kPassos)[-1].de + 1; }

namespace {
const QString kPassoNomes = QStringLiteral("Ampliando os nomes de itens e produtos");

// A step's progress as its statements read the file: misses of the
// connection's page cache, which starts empty for the update, against the
// pages of the file. A step that reads part of the file jumps at its end.
class Andamento {
 public:
  Andamento(const QString& conexao, const AvisoAndamento& aviso) : m_aviso(aviso) {
    if (!m_aviso) return;
    m_db = sqliteHandle(QSqlDatabase::database(conexao, false));
    if (!m_db) return;
    m_paginas = std::max<qint64>(1, ValorUnico(QStringLiteral("PRAGMA page_count"), {}, conexao).toLongLong());
    m_inicio = lidas();
    sqlite3_progress_handler(m_db, kInstrucoes, &Andamento::passo, this);
  }
  ~Andamento() {
    if (m_db) sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
  }
  Andamento(const Andamento&) = delete;
  Andamento& operator=(const Andamento&) = delete;

 private:
  static constexpr int kInstrucoes = 2000;

  qint64 lidas() const {
    int atual = 0, maior = 0;
    sqlite3_db_status(m_db, SQLITE_DBSTATUS_CACHE_MISS, &atual, &maior, 0);
    return atual;
  }
  static int passo(void* p) {
    auto* a = static_cast<Andamento*>(p);
    const int milesimos = int(std::min<qint64>(999, (a->lidas() - a->m_inicio) * 1000 / a->m_paginas));
    if (milesimos > a->m_dito) {
      a->m_dito = milesimos;
      a->m_aviso(milesimos);
    }
    return 0;
  }

  AvisoAndamento m_aviso;
  sqlite3* m_db = nullptr;
  qint64 m_paginas = 1;
  qint64 m_inicio = 0;
  int m_dito = 0;
};

int passosAPartirDe(int versao) {
  int n = 0;
  for (const Passo& p : kPassos) n += p.de >= versao ? 1 : 0;
  return n;
}
}  // namespace

void migraBanco(const QString& connectionName, const AvisoPasso& aviso, const AvisoAndamento& andamento) {
  const int total = passosAPartirDe(schemaVersion(connectionName));
  int feitos = 0;
  for (const Passo& p : kPassos) {
    if (schemaVersion(connectionName) != p.de) continue;
    if (aviso) aviso(++feitos, total, QString::fromUtf8(p.nome));
    Transaction t(connectionName);
    // Another computer may have done it while this one waited for the lock.
    if (schemaVersion(connectionName) != p.de) continue;
    const Andamento vai(connectionName, andamento);
    executaScript(connectionName, QString::fromUtf8(p.sql));
    if (p.passo) p.passo(connectionName);
    Executa(QStringLiteral("PRAGMA user_version = %1").arg(p.de + 1), {}, connectionName);
    t.commit();
  }
}

bool esquemaAtual(const QString& connectionName) { return schemaVersion(connectionName) >= schemaVersionAtual(); }

void atualizaEsquema(const QString& connectionName, const AvisoPasso& aviso, std::optional<AppError>* falhaNomes,
                     const AvisoAndamento& andamento) {
  const int versao = schemaVersion(connectionName);
  // The later steps wait for the widening; counted among them while it is due.
  const int total = passosAPartirDe(qMax(versao, kVersaoNomeItem100)) + (versao < kVersaoNomeItem100 ? 1 : 0);
  int feitos = 0;
  if (versao < kVersaoNomeItem100) {
    if (aviso) aviso(++feitos, total, kPassoNomes);
    try {
      // Copies the item and product tables whole.
      const Andamento vai(connectionName, andamento);
      atualizaTamanhoNomeItem(connectionName);
    } catch (const AppError& e) {
      if (falhaNomes) *falhaNomes = e;
    }
  }
  migraBanco(
      connectionName,
      [&](int, int, const QString& nome) {
        if (aviso) aviso(++feitos, qMax(total, feitos), nome);
      },
      andamento);
}

int schemaVersion(const QString& connectionName) {
  return ValorUnico(QStringLiteral("PRAGMA user_version"), {}, connectionName).toInt();
}

bool criaBanco(const QString& file) {
  if (QFileInfo::exists(file)) return false;
  QDir().mkpath(QFileInfo(file).absolutePath());
  const QString conn = QStringLiteral("criaBanco");
  {
    openSqlite(conn, file, true);
    try {
      executaScript(conn, QStringLiteral("BEGIN;") + schemaSql() +
                              QStringLiteral(";PRAGMA user_version = %1;COMMIT;").arg(kSchemaVersionInicial));
    } catch (...) {
      QSqlDatabase::database(conn, false).close();
      QSqlDatabase::removeDatabase(conn);
      QFile::remove(file);
      throw;
    }
    QSqlDatabase::database(conn, false).close();
  }
  QSqlDatabase::removeDatabase(conn);
  return true;
}

QString motivoNaoEhBancoFrumento(const QString& arquivo) {
  if (!QFileInfo(arquivo).isFile()) return {};
  if (QFileInfo(arquivo).size() == 0) return QStringLiteral("O arquivo está vazio.");
  static const char* const kTabelas[] = {"TB_Cliente",    "TB_Produto", "TB_Categoria", "TB_Usuario",
                                         "TB_Entregador", "TB_Pedido",  "TB_Item"};
  sqlite3* db = nullptr;
  const QString caminho = QUrl::fromLocalFile(QFileInfo(arquivo).absoluteFilePath()).toString(QUrl::FullyEncoded);
  int rc = sqlite3_open_v2((caminho + QStringLiteral("?mode=ro")).toUtf8().constData(), &db,
                           SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  QString motivo;
  sqlite3_stmt* st = nullptr;
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, busyTimeout());
    rc = sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE", -1, &st,
                            nullptr);
  }
  for (const char* tabela : kTabelas) {
    if (rc != SQLITE_OK) break;
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, tabela, -1, SQLITE_STATIC);
    rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) {
      motivo = QStringLiteral("Falta a tabela %1.").arg(QLatin1String(tabela));
      rc = SQLITE_OK;
      break;
    }
    if (rc == SQLITE_ROW) rc = SQLITE_OK;
  }
  // Only a file that is no database at all is refused here; a lock, or the
  // journal of a killed write that a read-only look cannot roll back, is
  // left to the open, which waits or recovers.
  if ((rc & 0xFF) == SQLITE_NOTADB) motivo = textoErroSqlite(rc, QString::fromUtf8(sqlite3_errmsg(db)));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return motivo;
}
