/*
 * Builds a demo pizzeria database: the file is created with its schema, the item name is widened,
 * then categories, products, couriers, clients and orders are inserted through raw SQLite prepared
 * statements inside one transaction, with journaling off and the secondary indexes dropped before
 * the inserts and recreated after them. A separate Qt connection then runs the schema migration
 * and ANALYZE. Every random choice comes from one Mersenne Twister seeded from the options, so the
 * same options give the same rows. abreBancoDemo times the build and opens a named connection on
 * the result; atualizaEsquemaDemo upgrades the schema of an existing connection.
 */
#include "bench/DemoData.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <random>

#include "core/AppError.h"
#include "core/Dados.h"
#include "core/Migracao.h"
#include "core/Schema.h"
#include "core/SqliteFunctions.h"
#include "core/Texto.h"

namespace {

const QStringList kNomes = {"ANA",    "BRUNO",   "CARLA",     "DANIEL",    "EDUARDO", "FERNANDA", "GABRIEL",
                            "HELENA", "IGOR",    "JULIANA",   "LUCAS",     "MARIANA", "NATÁLIA",  "OTÁVIO",
                            "PAULA",  "RAFAEL",  "SÍLVIA",    "TIAGO",     "VITÓRIA", "JOÃO",     "JOSÉ",
                            "MARIA",  "ANTÔNIO", "FRANCISCO", "CONCEIÇÃO", "LUÍS"};
const QStringList kSobrenomes = {"SILVA",   "SANTOS",     "OLIVEIRA", "SOUZA",    "RODRIGUES", "FERREIRA",
                                 "ALVES",   "PEREIRA",    "LIMA",     "GOMES",    "COSTA",     "RIBEIRO",
                                 "MARTINS", "CARVALHO",   "ARAÚJO",   "MELO",     "BARBOSA",   "ROCHA",
                                 "DIAS",    "NASCIMENTO", "DA SILVA", "DE SOUZA", "DOS SANTOS"};
const QStringList kRuas = {"DAS OLIVEIRAS", "SÃO JOÃO",     "XV DE NOVEMBRO",   "DAS FLORES",     "BRASIL",
                           "PAULISTA",      "DOM PEDRO II", "SETE DE SETEMBRO", "DAS PALMEIRAS",  "TIRADENTES",
                           "CONSOLAÇÃO",    "DOS ANDRADAS", "SANTOS DUMONT",    "GETÚLIO VARGAS", "JOSÉ BONIFÁCIO"};
// Picks are uniform over entries, so repeats set the odds: RUA comes up 3 times in 8.
const QStringList kTipos = {"RUA", "RUA", "RUA", "AVENIDA", "AVENIDA", "TRAVESSA", "ALAMEDA", "PRAÇA"};
const QStringList kBairros = {"CENTRO", "VILA MARIANA", "MOOCA",   "PINHEIROS",       "SANTANA",    "TATUAPÉ",
                              "LAPA",   "IPIRANGA",     "BUTANTÃ", "JARDIM PAULISTA", "BELA VISTA", "LIBERDADE"};
// Four empty entries of nine leave most clients without a complement.
const QStringList kComplementos = {"", "", "", "", "APTO 12", "APTO 101", "CASA 2", "FUNDOS", "BLOCO B APTO 34"};
// Three of the nine entries make cash a third of all payments.
const QStringList kPagamentos = {"Dinheiro",   "Dinheiro", "Dinheiro",      "Cartão Visa", "Cartão Master",
                                 "Cartão Elo", "Cheque",   "Vale Refeição", "Outros - PIX"};

struct Produto {
  const char* categoria;
  const char* nome;
  int centavos;
};
// Prices are in cents. The first 12 entries are savoury pizzas, used as second halves; the last
// three are delivery fees.
const Produto kProdutos[] = {
    {"PIZZAS", "MUSSARELA", 4550},
    {"PIZZAS", "CALABRESA", 4790},
    {"PIZZAS", "PORTUGUESA", 5290},
    {"PIZZAS", "MARGUERITA", 4990},
    {"PIZZAS", "QUATRO QUEIJOS", 5590},
    {"PIZZAS", "FRANGO COM CATUPIRY", 5390},
    {"PIZZAS", "NAPOLITANA", 4890},
    {"PIZZAS", "ATUM", 5190},
    {"PIZZAS", "BACON", 5090},
    {"PIZZAS", "PALMITO", 5490},
    {"PIZZAS", "ESCAROLA", 4990},
    {"PIZZAS", "CALABRESA ACEBOLADA", 4890},
    {"PIZZAS DOCES", "BRIGADEIRO", 4890},
    {"PIZZAS DOCES", "ROMEU E JULIETA", 4690},
    {"PIZZAS DOCES", "BANANA COM CANELA", 4590},
    {"BEBIDAS", "REFRIGERANTE 2 LITROS", 1200},
    {"BEBIDAS", "REFRIGERANTE LATA", 600},
    {"BEBIDAS", "SUCO DE LARANJA", 900},
    {"BEBIDAS", "ÁGUA MINERAL", 400},
    {"BEBIDAS", "CERVEJA LONG NECK", 1000},
    {"ESFIHAS", "ESFIHA DE CARNE", 550},
    {"ESFIHAS", "ESFIHA DE QUEIJO", 550},
    {"ESFIHAS", "ESFIHA DE ESCAROLA", 600},
    {"SOBREMESAS", "PUDIM", 1200},
    {"SOBREMESAS", "MOUSSE DE MARACUJÁ", 1000},
    {"TAXA DE ENTREGA", "TAXA CENTRO", 500},
    {"TAXA DE ENTREGA", "TAXA BAIRROS PRÓXIMOS", 700},
    {"TAXA DE ENTREGA", "TAXA BAIRROS DISTANTES", 1000},
};
const char* entregadores[] = {"CARLOS MOTOBOY", "MARCOS", "PEDRO HENRIQUE", "RONALDO"};
const char* kCategorias[] = {"PIZZAS", "PIZZAS DOCES", "BEBIDAS", "ESFIHAS", "SOBREMESAS", "TAXA DE ENTREGA"};
// Entries before this index are sold as items; the three after it are the fees.
constexpr int kProdutosSemTaxa = 25;

class Stmt {
 public:
  // When preparing fails the handle stays null, which ok() reports.
  Stmt(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &m_s, nullptr); }
  ~Stmt() { sqlite3_finalize(m_s); }
  Stmt& text(int i, const QByteArray& v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so temporaries such as those from u8 may die
    // right after the call.
    sqlite3_bind_text(m_s, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Stmt& integer(int i, qint64 v) {
    sqlite3_bind_int64(m_s, i, v);
    return *this;
  }
  Stmt& real(int i, double v) {
    sqlite3_bind_double(m_s, i, v);
    return *this;
  }
  Stmt& null(int i) {
    sqlite3_bind_null(m_s, i);
    return *this;
  }
  // Resetting after each step lets the same statement run again; the bindings stay until
  // overwritten. True only when the insert completed.
  bool run() {
    const int rc = sqlite3_step(m_s);
    sqlite3_reset(m_s);
    return rc == SQLITE_DONE;
  }
  bool ok() const { return m_s != nullptr; }

 private:
  sqlite3_stmt* m_s = nullptr;
};

QByteArray u8(const QString& s) { return s.toUtf8(); }

struct Cliente {
  QByteArray telefone, nome, tipo, logradouro, numero, complemento, bairro, cep, observacao;
};

// Secondary indexes are built after the rows are in: much faster than
// keeping them up to date row by row.
QStringList secondaryIndexes(sqlite3* db) {
  QStringList sqls;
  sqlite3_stmt* s = nullptr;
  // Automatic indexes have no SQL text, so only indexes declared with CREATE INDEX are collected.
  sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE type='index' AND sql IS NOT NULL", -1, &s, nullptr);
  while (sqlite3_step(s) == SQLITE_ROW)
    sqls << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  sqlite3_finalize(s);
  return sqls;
}

bool exec(sqlite3* db, const QString& sql, QString* error) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) == SQLITE_OK) return true;
  // SQLite's message is copied before its buffer is freed.
  if (error) *error = QString::fromUtf8(err);
  sqlite3_free(err);
  return false;
}

}  // namespace

// Example with seed 0: i = 1 gives mixed 8435761, n 17435761 and 917435761; i = 2 gives mixed
// 7871522, n 25871522 and 20000000 + 25871522 = 45871522.
QString telefoneDemo(int i, quint32 seed) {
  // A bijection of 1..N onto distinct numbers: eight digits for even
  // clients, nine (starting with 9) for odd ones.
  const quint64 mixed = (quint64(i) * 2654435761ULL + seed) % 9000000ULL;
  const quint64 n = (quint64(i) * 9000000ULL + mixed) % 90000000ULL;  // unique per i below 10 million
  // Even clients land between 20000000 and 89999999: eight digits.
  if (i % 2 == 0) return FormataTelefone(QString::number(20000000ULL + n % 70000000ULL));
  // n is below 90000000, so odd clients land between 900000000 and 989999999.
  return FormataTelefone(QString::number(900000000ULL + n));
}

namespace {
// Runs fn on a connection of its own to file; false with the reason when it throws.
bool naConexao(const QString& file, const std::function<void(const QString&)>& fn, QString* error) {
  // The one fixed name is closed and removed at the end, so each call can reuse it.
  const QString conexao = QStringLiteral("demoData");
  bool ok = true;
  try {
    openSqlite(conexao, file);
    fn(conexao);
  } catch (const AppError& e) {
    if (error) *error = e.description;
    ok = false;
  }
  // The cleanup runs whether fn threw or not; passing false avoids opening the connection just to
  // close it.
  QSqlDatabase::database(conexao, false).close();
  QSqlDatabase::removeDatabase(conexao);
  return ok;
}
}  // namespace

bool geraBancoDemo(const QString& file, const DemoOptions& o, QString* error) {
  try {
    // A false result is reported as the file already existing.
    if (!criaBanco(file)) {
      if (error) *error = QStringLiteral("%1 already exists").arg(file);
      return false;
    }
  } catch (const AppError& e) {
    if (error) *error = e.description;
    return false;
  }
  // The widening of the names rebuilds its tables: cheap while they are empty.
  if (!naConexao(
          file, [](const QString& c) { atualizaTamanhoNomeItem(c); }, error))
    return false;
  sqlite3* db = nullptr;
  // The file exists by now, so it is opened read/write without being created.
  if (sqlite3_open_v2(QFileInfo(file).absoluteFilePath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
      SQLITE_OK) {
    if (error) *error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_close(db);
    return false;
  }
  registerSqliteFunctions(db);
  std::mt19937 rng(o.seed);
  // The pick is rng() modulo the list size, a reference into the list.
  auto pick = [&](const QStringList& l) -> const QString& { return l[rng() % l.size()]; };
  auto chance = [&](int percent) { return int(rng() % 100) < percent; };

  const QStringList indexes = secondaryIndexes(db);
  // Journaling and syncing are off for speed, and every insert falls in the one transaction begun
  // here. Each later step chains on `ok`, so the first failure stops the rest.
  bool ok = exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;", error);
  for (const QString& idx : indexes) {
    // The third word of the stored SQL is the index name: "CREATE INDEX ix_a ON t(x)" gives
    // "ix_a".
    const QString name = idx.section(u' ', 2, 2);
    ok = ok && exec(db, "DROP INDEX " + name, error);
  }

  {
    Stmt cat(db, "INSERT INTO TB_Categoria (cat_ID, cat_Categoria, fl_sincroniza) VALUES (?, ?, 'N')");
    int id = 0;
    // Categories get ids 1 to 6 in array order.
    for (const char* c : kCategorias) ok = ok && cat.integer(1, ++id).text(2, c).run();
    Stmt pro(db,
             "INSERT INTO TB_Produto (pro_ID, pro_Categoria, pro_Produto, pro_Preco, pro_Descricao, fl_sincroniza) "
             "VALUES (?, ?, ?, ?, ?, 'N')");
    id = 0;
    for (const Produto& p : kProdutos)
      ok = ok &&
           pro.integer(1, ++id).text(2, p.categoria).text(3, p.nome).real(4, p.centavos / 100.0).text(5, p.nome).run();
    Stmt ent(
        db,
        "INSERT INTO TB_Entregador (ent_ID, ent_Telefone, ent_Data, ent_Nome, fl_sincroniza) VALUES (?, ?, ?, ?, 'N')");
    id = 0;
    for (const char* e : entregadores) {
      ++id;
      // Couriers take phone indexes 900001 to 900004, beyond the clients' 1..N while there are at
      // most 900000 clients.
      ent.integer(1, id).text(2, u8(telefoneDemo(900000 + id, o.seed)));
      ok = ok && ent.text(3, u8(o.today.addYears(-2).toString(Qt::ISODate))).text(4, e).run();
    }
  }

  QVector<Cliente> clientes;
  clientes.reserve(o.clients);
  {
    Stmt cli(db,
             "INSERT INTO TB_Cliente (cli_ID, cli_Telefone, cli_Nome, cli_RG, cli_Tipo, cli_Logradouro, cli_Numero, "
             "cli_Complemento, cli_Bairro, cli_Cidade, cli_UF, cli_CEP, cli_Data_Nasc, cli_Email, cli_Observacao, "
             "fl_sincroniza) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'SÃO PAULO', 'SP', ?, ?, ?, ?, 'N')");
    // Each row's result replaces `ok`, so the loop stops at the first failed insert.
    for (int i = 1; ok && i <= o.clients; ++i) {
      Cliente c;
      c.telefone = u8(telefoneDemo(i, o.seed));
      const QString primeiro = pick(kNomes);
      c.nome = u8(primeiro + u' ' + pick(kSobrenomes));
      c.tipo = u8(pick(kTipos));
      c.logradouro = u8(pick(kRuas));
      c.numero = QByteArray::number(1 + rng() % 2500);
      c.complemento = u8(pick(kComplementos));
      c.bairro = u8(pick(kBairros));
      // The first part runs from 1000 to 9998, padded to five digits ("01000"), the second from
      // 000 to 999.
      c.cep = u8(QStringLiteral("%1-%2")
                     .arg(1000 + rng() % 8999, 5, 10, QLatin1Char('0'))
                     .arg(rng() % 1000, 3, 10, QLatin1Char('0')));
      c.observacao = chance(10) ? QByteArray("INTERFONE QUEBRADO, CHAMAR NO PORTÃO") : QByteArray();
      // The RG is a number between 10000000 and 99999998.
      cli.integer(1, i).text(2, c.telefone).text(3, c.nome).text(4, QByteArray::number(10000000 + rng() % 89999999));
      cli.text(5, c.tipo)
          .text(6, c.logradouro)
          .text(7, c.numero)
          .text(8, c.complemento)
          .text(9, c.bairro)
          .text(10, c.cep);
      // Seventy percent get a birth date in 1950 to 2004; days stop at 28, so every month is
      // valid.
      if (chance(70))
        cli.text(11, u8(QDate(1950 + rng() % 55, 1 + rng() % 12, 1 + rng() % 28).toString(Qt::ISODate)));
      else
        cli.null(11);
      // The client id in the address keeps every e-mail distinct.
      cli.text(12, u8(primeiro.toLower() + QString::number(i) + QStringLiteral("@exemplo.com.br")));
      cli.text(13, c.observacao);
      ok = cli.run();
      // Clients are kept in memory because each order copies the address fields of one of them.
      clientes.append(c);
    }
  }

  {
    Stmt ped(db,
             "INSERT INTO TB_Pedido (ped_Ono, ped_usu_id, ped_Data, ped_cli_Nome, ped_cli_Tipo, ped_cli_Logradouro, "
             "ped_cli_Numero, ped_cli_Complemento, ped_cli_Bairro, ped_cli_Cidade, ped_cli_UF, ped_cli_CEP, "
             "ped_cli_Observacao, ped_Forma_Pagamento, ped_Valor_Pago, ped_Troco, ped_Total, ped_cli_Telefone, "
             "ped_Mensagem, ped_Status, ped_Entregador, fl_sincroniza) "
             "VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, 'SÃO PAULO', 'SP', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'N')");
    Stmt ite(db,
             "INSERT INTO TB_Item (ite_Ono, ite_Nome, ite_Quantidade, ite_Preco, ite_Total, ite_cat, fl_sincroniza) "
             "VALUES (?, ?, ?, ?, ?, ?, 'N')");
    // Two years back from today: 730 or 731 days.
    const int days = int(o.today.addYears(-2).daysTo(o.today));
    // Orders come in date order, as a pizzeria numbers them.
    for (int n = 1; ok && n <= o.orders && !clientes.isEmpty(); ++n) {
      const Cliente& c = clientes[rng() % clientes.size()];
      // Orders spread evenly over the span: with 730 days and 1000 orders, order 500 falls 365
      // days ago and the last one on today.
      const QDate date = o.today.addDays(-days + qint64(n) * days / qMax(1, o.orders));
      // A cancelled order still sums its total, but stores zero quantities, prices and amounts.
      const bool cancelado = chance(3);
      qint64 total = 0;
      const int items = 1 + rng() % 4;
      for (int k = 0; ok && k < items; ++k) {
        const Produto& p = kProdutos[rng() % kProdutosSemTaxa];
        const int q = chance(80) ? 1 : 2;
        QByteArray nome = p.nome;
        // Thirty percent of savoury pizzas become half-and-half with one of the first 12; the
        // price stays that of the first half.
        if (QByteArray(p.categoria) == "PIZZAS" && chance(30)) nome += QByteArray(" / ") + kProdutos[rng() % 12].nome;
        total += qint64(p.centavos) * q;
        ite.integer(1, n).text(2, nome).integer(3, cancelado ? 0 : q).real(4, cancelado ? 0 : p.centavos / 100.0);
        ok = ite.real(5, cancelado ? 0 : p.centavos * q / 100.0).text(6, p.categoria).run();
      }
      if (ok && chance(60)) {
        // Sixty percent of orders add one of the three delivery fees.
        const Produto& fee = kProdutos[kProdutosSemTaxa + rng() % 3];
        total += fee.centavos;
        ite.integer(1, n).text(2, fee.nome).integer(3, cancelado ? 0 : 1).real(4, cancelado ? 0 : fee.centavos / 100.0);
        ok = ite.real(5, cancelado ? 0 : fee.centavos / 100.0).text(6, fee.categoria).run();
      }
      const QString pagamento = pick(kPagamentos);
      // Cash is paid in the next whole 10 reais: a total of 5790 cents pays 6000 and gets 2.10
      // back; 6000 pays exactly.
      const qint64 pago = pagamento == QStringLiteral("Dinheiro") ? ((total + 999) / 1000) * 1000 : total;
      ped.integer(1, n).text(2, u8(date.toString(Qt::ISODate))).text(3, c.nome).text(4, c.tipo).text(5, c.logradouro);
      ped.text(6, c.numero).text(7, c.complemento).text(8, c.bairro).text(9, c.cep).text(10, c.observacao);
      ped.text(11, u8(pagamento))
          .real(12, cancelado ? 0 : pago / 100.0)
          .real(13, cancelado ? 0 : (pago - total) / 100.0);
      ped.real(14, cancelado ? 0 : total / 100.0).text(15, c.telefone).text(16, chance(15) ? "SEM CEBOLA" : "");
      ped.text(17, cancelado ? "CANCELADO" : "CONCLUIDO");
      if (chance(80))
        ped.text(18, entregadores[rng() % 4]);
      else
        ped.null(18);
      ok = ped.run();
    }
  }
  // A failed step without a message of its own takes SQLite's last error.
  if (!ok && error && error->isEmpty()) *error = QString::fromUtf8(sqlite3_errmsg(db));
  // The indexes are rebuilt inside the same transaction, before the commit.
  for (const QString& idx : indexes) ok = ok && exec(db, idx, error);
  ok = ok && exec(db, "COMMIT;", error);
  // The raw handle is closed before naConexao opens its own connection to the file.
  sqlite3_close(db);
  // The later steps the first login runs (indexes, the summary tables and
  // their triggers), so that measurements see what a pizzeria's database
  // does; then the statistics of every index.
  return ok && naConexao(
                   file,
                   [](const QString& c) {
                     migraBanco(c);
                     // ANALYZE runs after the migration so that its indexes get statistics too.
                     Executa(QStringLiteral("ANALYZE"), {}, c);
                   },
                   error);
}

bool abreBancoDemo(const QString& file, const DemoOptions& o, const QString& conexao) {
  QString error;
  QElapsedTimer t;
  t.start();
  if (!geraBancoDemo(file, o, &error)) {
    std::fprintf(stderr, "demo database: %s\n", qPrintable(error));
    return false;
  }
  // The timing covers the whole build, migration included, and goes to standard error.
  std::fprintf(stderr, "pizzeria: %d clients, %d orders, made in %.1f s\n", o.clients, o.orders, t.elapsed() / 1000.0);
  openSqlite(conexao, file);
  return true;
}

// The same widening and migration the build runs, applied to an already open connection; an
// AppError is printed and yields false.
bool atualizaEsquemaDemo(const QString& conexao) {
  QElapsedTimer t;
  t.start();
  try {
    atualizaTamanhoNomeItem(conexao);
    migraBanco(conexao);
  } catch (const AppError& e) {
    std::fprintf(stderr, "schema: %s\n", qPrintable(e.description));
    return false;
  }
  std::fprintf(stderr, "schema version %d reached in %.1f s\n", schemaVersion(conexao), t.elapsed() / 1000.0);
  return true;
}
