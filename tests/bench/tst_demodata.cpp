/*
 * Builds a small benchmark database in a temporary folder, opens it as the "demo" connection and
 * checks its schema step. It then works out each client's order count and total in cents from the
 * raw orders and compares them with TB_Cliente_Resumo, and checks the item count of
 * TB_Venda_Resumo against a join. Last, it inserts one order and rereads the summary to see the
 * triggers add it. The helpers read through kCn, so they work only after openSqlite in the test.
 */
#include <QHash>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include "bench/DemoData.h"
#include "core/Dados.h"
#include "core/Schema.h"
#include "tests/common/TestSupport.h"

namespace {
const QString kCn = QStringLiteral("demo");

struct Soma {
  qint64 pedidos = 0;
  qint64 centavos = 0;
};

// Each client's orders that count (not cancelled), added up here from the rows.
QHash<qint64, Soma> somasPorCliente() {
  QHash<QString, qint64> clientes;
  for (Recordset rs(QStringLiteral("SELECT cli_ID, cli_Telefone FROM TB_Cliente"), {}, kCn); !rs.eof(); rs.MoveNext())
    clientes.insert(rs.text(QStringLiteral("cli_Telefone")), rs.value(QStringLiteral("cli_ID")).toLongLong());
  QHash<qint64, Soma> out;
  for (Recordset rs(QStringLiteral("SELECT ped_cli_Telefone, ped_Status, ped_Total FROM TB_Pedido"), {}, kCn);
       !rs.eof(); rs.MoveNext()) {
    // Orders with this status are skipped whatever their letter case, so the expected sums count
    // only the other orders.
    if (rs.text(QStringLiteral("ped_Status")).compare(QStringLiteral("Cancelado"), Qt::CaseInsensitive) == 0) continue;
    const auto c = clientes.constFind(rs.text(QStringLiteral("ped_cli_Telefone")));
    // An order whose phone matches no client is dropped, not counted under any key.
    if (c == clientes.constEnd()) continue;
    Soma& s = out[*c];
    ++s.pedidos;
    // Money is compared in whole cents: 12.5 becomes 1250, and rounding keeps a product such as
    // 1249.9999 from causing a mismatch.
    s.centavos += qRound64(rs.value(QStringLiteral("ped_Total")).toDouble() * 100);
  }
  return out;
}

// Reads the stored summary with the same cent rounding as somasPorCliente, so the two can be
// compared exactly.
QHash<qint64, Soma> resumoClientes() {
  QHash<qint64, Soma> out;
  for (Recordset rs(QStringLiteral("SELECT res_cli_ID, res_Qtd, res_Soma FROM TB_Cliente_Resumo"), {}, kCn); !rs.eof();
       rs.MoveNext())
    out.insert(rs.value(QStringLiteral("res_cli_ID")).toLongLong(),
               {rs.value(QStringLiteral("res_Qtd")).toLongLong(),
                qRound64(rs.value(QStringLiteral("res_Soma")).toDouble() * 100)});
  return out;
}
}  // namespace

class TstDemoData : public QObject {
  Q_OBJECT
 private slots:
  // The benchmarks' database has had every schema step of the first login:
  // its summary tables hold what its orders say, and their triggers follow
  // a new order.
  void demoDatabaseIsAtTheCurrentSchemaStep() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("demo.db"));
    DemoOptions o;
    o.clients = 40;
    o.orders = 400;
    o.today = QDate(2026, 12, 13);
    QString error;
    QVERIFY2(geraBancoDemo(file, o, &error), qPrintable(error));
    openSqlite(kCn, file);
    QCOMPARE(schemaVersion(kCn), schemaVersionAtual());

    const QHash<qint64, Soma> esperado = somasPorCliente();
    // More than 20 clients with orders keeps an empty or near-empty database from passing the loop
    // below with little to check.
    QVERIFY(esperado.size() > 20);
    const QHash<qint64, Soma> resumo = resumoClientes();
    // Equal sizes plus the per-key checks show that the summary holds no extra client rows.
    QCOMPARE(resumo.keys().size(), esperado.size());
    for (auto it = esperado.cbegin(); it != esperado.cend(); ++it) {
      QVERIFY2(resumo.contains(it.key()), qPrintable(QString::number(it.key())));
      QCOMPARE(resumo[it.key()].pedidos, it->pedidos);
      QCOMPARE(resumo[it.key()].centavos, it->centavos);
    }
    // Every item of an order counts in the sales summary.
    const qint64 itens = ValorUnico(QStringLiteral("SELECT count(*) FROM TB_Item i JOIN TB_Pedido p ON p.ped_Ono = "
                                                   "i.ite_Ono"),
                                    {}, kCn)
                             .toLongLong();
    QCOMPARE(ValorUnico(QStringLiteral("SELECT sum(res_Itens) FROM TB_Venda_Resumo"), {}, kCn).toLongLong(), itens);

    // A new order of client 1 reaches its summary row through the triggers.
    const QString telefone = telefoneDemo(1, o.seed);
    // value(1) gives a zeroed Soma when client 1 had no summary row, so the checks below still
    // hold for a first order.
    const Soma antes = resumo.value(1);
    Executa(QStringLiteral("INSERT INTO TB_Pedido (ped_Ono, ped_Data, ped_cli_Telefone, ped_Total, ped_Status) "
                           "VALUES (?, '2026-12-13', ?, 12.5, 'CONCLUIDO')"),
            {o.orders + 1, telefone}, kCn);
    const Soma depois = resumoClientes().value(1);
    QCOMPARE(depois.pedidos, antes.pedidos + 1);
    // The inserted total of 12.5 is 1250 cents.
    QCOMPARE(depois.centavos, antes.centavos + 1250);

    QSqlDatabase::database(kCn, false).close();
    QSqlDatabase::removeDatabase(kCn);
  }
};

FRUMENTO_TEST_MAIN(TstDemoData)
#include "tst_demodata.moc"
