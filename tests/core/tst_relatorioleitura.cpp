// How a report reads the database: Null stays apart from the empty text in
// its rows and in the values it binds, every value is bound by its type,
// and all its statements read one snapshot while other counters write.
#include <sqlite3.h>

#include <QFile>
#include <QtTest>
#include <functional>

#include "core/Dados.h"
#include "core/Migracao.h"
#include "core/Relatorios.h"
#include "core/Schema.h"
#include "core/SqliteFunctions.h"
#include "tests/common/TestProgram.h"

namespace {

QList<QVariantList> linhas(const TabelaRelatorio& t) {
  QList<QVariantList> r;
  for (int i = 0; i < t.linhas(); ++i) r << t.linha(i);
  return r;
}

QList<QVariantList> linhasSql(const QString& sql, const QVariantList& params = {}) {
  const Recordset rs(sql, params);
  return rs.rows();
}

// Writes once, on another connection, when cnBanco starts its second
// statement that reads a table.
struct EscritaNoMeio {
  std::function<void()> escreve;
  int leituras = 0;
  bool escreveu = false;
  static int anota(unsigned, void* ctx, void* p, void*) {
    auto* e = static_cast<EscritaNoMeio*>(ctx);
    const QByteArray sql(sqlite3_sql(static_cast<sqlite3_stmt*>(p)));
    if (!sql.contains("FROM")) return 0;  // BEGIN, COMMIT
    if (++e->leituras == 2 && !e->escreveu) {
      e->escreveu = true;
      e->escreve();
    }
    return 0;
  }
};

}  // namespace

class TstRelatorioLeitura : public QObject {
  Q_OBJECT

 private slots:
  // Null and the empty text come out of every report apart, as stored.
  void nullStaysNull() {
    TestProgram p;
    p.openDatabase();
    Executa(QStringLiteral("INSERT INTO TB_Pedido (ped_Ono, ped_Data, ped_Total, ped_Forma_Pagamento, ped_Status, "
                           "ped_Entregador) VALUES (1, '2026-12-01', 10, NULL, NULL, NULL), "
                           "(2, '2026-12-01', NULL, '', '', ''), (3, '2026-12-02', 5.5, 'VISA', 'ENTREGUE', 'ZECA')"),
            {}, kCnBanco);
    const Periodo dezembro{QDate(2026, 12, 1), QDate(2026, 12, 31)};
    struct Caso {
      const char* nome;
      QList<QVariantList> lidas;
      QString sql;
    };
    CriterioPedidos c;
    c.tipo = CriterioPedidos::PorPeriodo;
    c.periodo = dezembro;
    const DadosPedidos pedidos = dadosRelatorioPedidos(c, QStringLiteral("ped_Ono"));
    const Caso casos[] = {
        {"orders", linhas(pedidos.detalhe),
         "SELECT ped_Ono, ped_Data, ped_Total, ped_Forma_Pagamento, ped_Status FROM TB_Pedido ORDER BY ped_Ono"},
        {"delivery persons", linhas(dadosEntregador(dezembro, kTodos)),
         "SELECT ped_Ono, ped_Entregador, ped_Status, ped_Total FROM TB_Pedido ORDER BY ped_Entregador, ped_Ono"},
        {"payment methods", linhas(dadosFormaPagamento(dezembro, kTodos)),
         "SELECT ped_Forma_Pagamento, sum(ped_Total) FROM TB_Pedido GROUP BY ped_Forma_Pagamento "
         "ORDER BY ped_Forma_Pagamento"},
    };
    for (const Caso& caso : casos) {
      const QList<QVariantList> esperadas = linhasSql(caso.sql);
      QCOMPARE(caso.lidas.size(), esperadas.size());
      for (int r = 0; r < esperadas.size(); ++r)
        for (int k = 0; k < esperadas[r].size(); ++k) {
          const QVariant &lido = caso.lidas[r][k], &guardado = esperadas[r][k];
          QVERIFY2(lido.isNull() == guardado.isNull(), caso.nome);
          if (!guardado.isNull()) QVERIFY2(lido.toString() == guardado.toString(), caso.nome);
        }
    }
    // The orders without a method and those with an empty one are two
    // groups of the summary, the one of Null first.
    QCOMPARE(pedidos.resumo.size(), 3);
    QVERIFY(pedidos.resumo[0].forma.isNull());
    QCOMPARE(pedidos.resumo[0].quantidade, qint64(1));
    QVERIFY(!pedidos.resumo[1].forma.isNull());
    QVERIFY(pedidos.resumo[1].forma.isEmpty());
    QCOMPARE(pedidos.resumo[1].quantidade, qint64(0));  // its only order has no total
    QCOMPARE(pedidos.pedidos, qint64(3));
  }

  // Values are bound as what they are: a month is a number, and compares
  // equal to the month computed from a birth date.
  void valuesBoundByType() {
    TestProgram p;
    p.openDatabase();
    Executa(QStringLiteral("INSERT INTO TB_Cliente (cli_ID, cli_Telefone, cli_Nome, cli_Data_Nasc) VALUES "
                           "(1, '1111-1111', 'ANA', '1990-01-25'), (2, '2222-2222', 'BIA', '1985-12-03'), "
                           "(3, '3333-3333', 'CAIO', NULL), (4, '4444-4444', 'DUDA', '2001-12-31')"),
            {}, kCnBanco);
    for (int mes : {1, 12, 5}) {
      const TabelaRelatorio t = dadosClientes(QStringLiteral("cli_Nome"), mes);
      QList<QVariantList> nomes;
      for (int r = 0; r < t.linhas(); ++r) nomes << QVariantList{t.valor(r, t.coluna(QStringLiteral("cli_Nome")))};
      QCOMPARE(nomes, linhasSql(QStringLiteral("SELECT cli_Nome FROM TB_Cliente WHERE strftime('%m', cli_Data_Nasc) "
                                               "= ? ORDER BY cli_Nome"),
                                {QStringLiteral("%1").arg(mes, 2, 10, QLatin1Char('0'))}));
      if (mes != 5) QVERIFY(!nomes.isEmpty());
    }
    // An order number typed as a range is bound as a number.
    Executa(QStringLiteral("INSERT INTO TB_Pedido (ped_Ono, ped_Data, ped_Total) VALUES (9, '2026-12-01', 1), "
                           "(10, '2026-12-01', 2), (100, '2026-12-01', 3)"),
            {}, kCnBanco);
    CriterioPedidos c;
    c.tipo = CriterioPedidos::PorPedido;
    c.primeiro = 9;
    c.ultimo = 10;
    QCOMPARE(dadosRelatorioPedidos(c, QStringLiteral("ped_Ono")).detalhe.linhas(), 2);
  }

  // A report that reads every page of its orders once leaves them out of
  // the connection's page cache (64 MiB for the searches), on top of the
  // rows it keeps; the cache is as large as before for the searches.
  void pagesReadLeaveTheCacheSmall_data() {
    QTest::addColumn<QString>("relatorio");
    QTest::newRow("delivery persons") << "entregador";
    QTest::newRow("orders") << "pedidos";
    QTest::newRow("payment methods") << "formas";
  }
  void pagesReadLeaveTheCacheSmall() {
    QFETCH(QString, relatorio);
    TestProgram p;
    p.openDatabase();
    // 40,000 orders of about 500 bytes: some 20 MB of pages.
    Executa(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
                           "INSERT INTO TB_Pedido (ped_Ono, ped_Data, ped_Total, ped_Status, ped_Entregador, "
                           "ped_cli_Observacao) SELECT i, '2026-12-01', i % 97 + 0.5, 'ENTREGUE', "
                           "CASE i % 3 WHEN 0 THEN 'ZECA' WHEN 1 THEN 'RUI' END, printf('%.480c', 'x') FROM n"),
            {}, kCnBanco);
    sqlite3* db = sqliteHandle(cnBanco());
    const QVariant cache = ValorUnico(QStringLiteral("PRAGMA cache_size"));
    const auto emCache = [db] {
      int usados = 0, maximo = 0;
      sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_USED, &usados, &maximo, 0);
      return usados;
    };
    // What reading the pages costs without a report around it.
    sqlite3_db_release_memory(db);
    QCOMPARE(ValorUnico(QStringLiteral("SELECT count(*) FROM TB_Pedido WHERE ped_cli_Observacao <> ''")).toInt(),
             40000);
    const int lidas = emCache();
    QVERIFY2(lidas > 16 << 20, qPrintable(QString::number(lidas)));
    sqlite3_db_release_memory(db);
    if (relatorio == QLatin1String("entregador")) {
      QCOMPARE(dadosEntregador(std::nullopt, kTodos).linhas(), 40000);
    } else if (relatorio == QLatin1String("pedidos")) {
      QCOMPARE(dadosRelatorioPedidos({}, QStringLiteral("ped_Total")).pedidos, 40000);
    } else {
      QCOMPARE(dadosFormaPagamento(std::nullopt, kTodos).linhas(), 1);
    }
    QVERIFY2(emCache() <= 4 << 20, qPrintable(QString::number(emCache())));
    QCOMPARE(ValorUnico(QStringLiteral("PRAGMA cache_size")), cache);
  }

  // An order stored by another counter between a report's statements is
  // in none of them: the report reads the snapshot its first one read.
  void oneSnapshotWhileAnotherCounterWrites_data() {
    QTest::addColumn<QString>("relatorio");
    QTest::newRow("category sales") << "vendas";
    QTest::newRow("categories sold") << "categorias";
  }
  void oneSnapshotWhileAnotherCounterWrites() {
    QFETCH(QString, relatorio);
    TestProgram p;
    {
      // WAL lets a counter write while the report holds its snapshot.
      QFile f(p.folder() + QStringLiteral("/Configuracao/Ajustes.ini"));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("[Banco]\r\nDiario=wal\r\n");
    }
    p.openDatabase();
    QCOMPARE(ValorUnico(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    atualizaTamanhoNomeItem(kCnBanco);
    migraBanco(kCnBanco);
    Executa(QStringLiteral("INSERT INTO TB_Pedido (ped_Ono, ped_Data, ped_Total) VALUES (1, '2026-12-01', 30)"), {},
            kCnBanco);
    Executa(QStringLiteral("INSERT INTO TB_Item (ite_Ono, ite_Nome, ite_Quantidade, ite_Total, ite_cat) VALUES "
                           "(1, 'MUSSARELA', 1, 30, 'PIZZAS')"),
            {}, kCnBanco);
    const auto le = [&] {
      if (relatorio == QLatin1String("categorias")) {
        QList<QVariantList> r;
        for (const QString& c : categoriasVendidas()) r << QVariantList{c};
        return r;
      }
      return linhas(dadosVendaCategoria({}));
    };
    const QList<QVariantList> antes = le();

    EscritaNoMeio escrita;
    escrita.escreve = [] {
      Executa(QStringLiteral("INSERT INTO TB_Pedido (ped_Ono, ped_Data, ped_Total) VALUES (2, '2026-12-02', 12)"), {},
              kCnAuxiliar);
      Executa(QStringLiteral("INSERT INTO TB_Item (ite_Ono, ite_Nome, ite_Quantidade, ite_Total, ite_cat) VALUES "
                             "(2, 'COCA', 2, 12, 'BEBIDAS')"),
              {}, kCnAuxiliar);
    };
    sqlite3* db = sqliteHandle(cnBanco());
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &EscritaNoMeio::anota, &escrita);
    const QList<QVariantList> durante = le();
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    QVERIFY(escrita.escreveu);
    QCOMPARE(durante, antes);
    // The order is there for the next report.
    QVERIFY(le() != antes);
  }
};

FRUMENTO_CORE_TEST_MAIN(TstRelatorioLeitura)
#include "tst_relatorioleitura.moc"
