#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <optional>

#include "core/Cliente.h"
#include "core/Dados.h"
#include "core/Migracao.h"
#include "core/Schema.h"
#include "pickers/BuscaCliente.h"
#include "platform/Clock.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "tests/common/Linhas.h"
#include "tests/common/TestSupport.h"
#include "tests/pickers/LinhaVista.h"
#include "ui/Controles.h"

// The client dialogs' list on a database as created and on one brought to
// the current schema (with the indexes the searches read and each client's
// statistics kept by triggers): the same rows in the same order, with the
// same statistics. And a table longer than a page, read as it is scrolled.

namespace {

// Ties on the searched column fall back to the key; accents, letter case and
// LIKE wildcards in the data; a client with neither telephone nor street.
void clientes() {
  const struct {
    int id;
    const char* telefone;
    const char* nome;
    const char* rua;
  } c[] = {{1, "1111-0001", "MARIA SOUZA", "AUGUSTA"},
           {2, "1111-0002", "maria souza", "augusta"},
           {3, "2222-0003", "ÁUREA LIMA", "ÁUREA"},
           {4, "2222-0004", "JOSÉ", "RUA 10% DESCONTO"},
           {5, "3333-0005", "JOSE", "RUA 100"},
           {6, "3333-0006", "100% SUCO", "RUA 10_A"},
           {7, nullptr, "ANA", nullptr},
           {8, "4444-0008", "Maria Sousa", "Augusta"},
           {9, "9999-0009", "ZÉLIA", "AUDITORIO"}};
  for (const auto& x : c) {
    Linha l = linhaCliente(QString::fromUtf8(x.telefone ? x.telefone : ""), QString::fromUtf8(x.nome));
    l.com("cli_ID", x.id);
    if (x.telefone)
      l.com("cli_Telefone", QString::fromUtf8(x.telefone));
    else
      l.sem("cli_Telefone");
    if (x.rua)
      l.com("cli_Logradouro", QString::fromUtf8(x.rua));
    else
      l.sem("cli_Logradouro");
    l.insere();
  }
  // Client 1: two orders count (a status Null and any letter case of
  // "Cancelado" leave theirs out); client 2: only a cancelled one.
  const struct {
    int ono;
    const char* telefone;
    const char* data;
    double total;
    const char* status;
  } p[] = {{1, "1111-0001", "2024-01-02", 10.0, "CONCLUIDO"}, {2, "1111-0001", "2024-01-01", 20.0, "cancelado"},
           {3, "1111-0001", "2023-12-31", 5.5, nullptr},      {4, "1111-0001", "2024-02-03", 7.25, "Concluido"},
           {5, "1111-0002", "2024-03-01", 30.0, "CANCELADO"}, {6, "9999-0009", "2024-04-01", 12.0, "CONCLUIDO"}};
  for (const auto& x : p) {
    Linha l = linhaPedido(x.ono, QString::fromLatin1(x.telefone));
    l.com("ped_Data", QString::fromLatin1(x.data)).com("ped_Total", x.total);
    if (x.status)
      l.com("ped_Status", QString::fromLatin1(x.status));
    else
      l.sem("ped_Status");
    l.insere();
  }
}

void migra() {
  atualizaTamanhoNomeItem(kCnBanco);
  migraBanco(kCnBanco);
}

QStringList codigos(const Recordset& rs) {
  QStringList l;
  for (const QVariantList& r : rs.rows()) l << r.value(0).toString();
  return l;
}

QString texto(const QVariant& v) { return v.isNull() ? QStringLiteral("Null") : v.toString(); }

// A sum of order totals in cents; Null stays Null.
QString centavos(const QVariant& v) {
  return v.isNull() ? QStringLiteral("Null") : QString::number(qRound64(v.toDouble() * 100));
}

// Each client's statistics worked out here from the rows themselves: the
// orders with the client's telephone whose status is neither Null nor
// "cancelado" in any letter case; "id count first last sum-in-cents" for
// every client with at least one.
QStringList estatisticasCalculadas() {
  const Recordset pedidos(QStringLiteral("SELECT ped_cli_Telefone, ped_Status, ped_Data, ped_Total FROM TB_Pedido"),
                          {});
  const Recordset cli(QStringLiteral("SELECT cli_ID, cli_Telefone FROM TB_Cliente ORDER BY cli_ID"), {});
  QStringList l;
  for (const QVariantList& c : cli.rows()) {
    if (c.value(1).isNull()) continue;
    int n = 0;
    QString desde, ultimo;
    std::optional<qint64> soma;
    for (const QVariantList& p : pedidos.rows()) {
      const QVariant status = p.value(1);
      if (p.value(0).isNull() || p.value(0).toString().compare(c.value(1).toString(), Qt::CaseInsensitive) != 0 ||
          status.isNull() || status.toString().compare(QLatin1String("cancelado"), Qt::CaseInsensitive) == 0)
        continue;
      ++n;
      const QString data = p.value(2).toString();
      if (!p.value(2).isNull()) {
        if (desde.isEmpty() || data < desde) desde = data;
        if (ultimo.isEmpty() || data > ultimo) ultimo = data;
      }
      if (!p.value(3).isNull()) soma = soma.value_or(0) + qRound64(p.value(3).toDouble() * 100);
    }
    if (n == 0) continue;
    l << QStringLiteral("%1 %2 %3 %4 %5")
             .arg(c.value(0).toString())
             .arg(n)
             .arg(desde.isEmpty() ? QStringLiteral("Null") : desde, ultimo.isEmpty() ? QStringLiteral("Null") : ultimo,
                  soma ? QString::number(*soma) : QStringLiteral("Null"));
  }
  return l;
}

// The kept statistics, in the same form.
QStringList resumoGuardado() {
  const Recordset rs(QStringLiteral("SELECT res_cli_ID, res_Qtd, res_Desde, res_Ult_Pedido, res_Soma "
                                    "FROM TB_Cliente_Resumo ORDER BY res_cli_ID"),
                     {});
  QStringList l;
  for (const QVariantList& r : rs.rows())
    l << QStringLiteral("%1 %2 %3 %4 %5")
             .arg(texto(r.value(0)), texto(r.value(1)), texto(r.value(2)), texto(r.value(3)), centavos(r.value(4)));
  return l;
}

// Every row and column of a list, Null kept apart from the empty text.
QStringList linhas(const Localizar::Sql& sql) {
  const Recordset rs(sql.texto, sql.valores);
  QStringList l;
  for (const QVariantList& r : rs.rows()) {
    QStringList v;
    for (const QVariant& x : r) v << texto(x);
    l << v.join(u'|');
  }
  return l;
}

Cliente::Lista comResumo(bool resumo) {
  Cliente::Lista o{true, true};
  o.resumo = resumo;
  return o;
}

QString plano(const Localizar::Sql& sql) {
  Recordset rs(QStringLiteral("EXPLAIN QUERY PLAN ") + sql.texto, sql.valores);
  QStringList l;
  for (const QVariantList& r : rs.rows()) l << r.value(3).toString();
  return l.join(u'\n');
}

}  // namespace

class TstListaClientes : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    MessageBox::clear();
    Clock::setFixed(QDateTime(QDate(2024, 5, 12), QTime(19, 30)));
  }
  void cleanup() {
    for (QWidget* w : FormRegistry::openForms())
      if (w->objectName() != WindowName::MDIPrincipal.latin1()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void sameRowsWithAndWithoutTheIndexes_data() {
    QTest::addColumn<bool>("migrado");
    QTest::addColumn<int>("busca");
    QTest::addColumn<QString>("prefixo");
    QTest::addColumn<QStringList>("esperado");
    const struct {
      const char* caso;
      Cliente::Busca busca;
      const char* prefixo;
      QStringList esperado;
    } casos[] = {
        {"all, key order", Cliente::Busca::Todos, "", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"telephone, key order", Cliente::Busca::Telefone, "1111", {"1", "2"}},
        {"telephone emptied, no Null", Cliente::Busca::Telefone, "", {"1", "2", "3", "4", "5", "6", "8", "9"}},
        {"name, any case, name order then key", Cliente::Busca::Nome, "maria sou", {"8", "1", "2"}},
        {"name, accent sorts after its letter", Cliente::Busca::Nome, "jos", {"5", "4"}},
        {"name, accent typed", Cliente::Busca::Nome, "josé", {"4"}},
        {"name, percent at the end", Cliente::Busca::Nome, "100%", {"6"}},
        {"name, percent alone: every name", Cliente::Busca::Nome, "%", {"6", "7", "3", "5", "4", "8", "1", "2", "9"}},
        {"name, percent first", Cliente::Busca::Nome, "%SOU", {"8", "1", "2"}},
        {"name, underscore first", Cliente::Busca::Nome, "_OS", {"5", "4"}},
        {"name, percent first, letters at the end", Cliente::Busca::Nome, "%IA", {"8", "1", "2", "9"}},
        {"name, percent first, none", Cliente::Busca::Nome, "%XYZ", {}},
        {"telephone, percent first", Cliente::Busca::Telefone, "%000", {"1", "2", "3", "4", "5", "6", "8", "9"}},
        {"telephone, percent first, one", Cliente::Busca::Telefone, "%-0004", {"4"}},
        {"street, street order then key", Cliente::Busca::Endereco, "au", {"9", "1", "2", "8"}},
        {"street, accented letter typed", Cliente::Busca::Endereco, "áu", {"3"}},
        {"street, percent: any run", Cliente::Busca::Endereco, "RUA 10%", {"4", "5", "6"}},
        {"street, underscore: any one", Cliente::Busca::Endereco, "rua 10_", {"4", "5", "6"}},
        {"street, percent first", Cliente::Busca::Endereco, "%10", {"4", "5", "6"}},
        {"street, two percents", Cliente::Busca::Endereco, "%U%A", {"1", "2", "8", "3", "4", "5", "6"}},
        {"street, wildcards sort as characters", Cliente::Busca::Endereco, "rua 10", {"4", "5", "6"}},
        {"street emptied, no Null", Cliente::Busca::Endereco, "", {"9", "1", "2", "8", "3", "4", "5", "6"}},
        {"street, none", Cliente::Busca::Endereco, "x", {}},
    };
    for (bool migrado : {false, true})
      for (const auto& c : casos)
        QTest::addRow("%s: %s", migrado ? "indexed" : "as created", c.caso)
            << migrado << int(c.busca) << QString::fromUtf8(c.prefixo) << c.esperado;
  }
  void sameRowsWithAndWithoutTheIndexes() {
    QFETCH(bool, migrado);
    QFETCH(int, busca);
    QFETCH(QString, prefixo);
    QFETCH(QStringList, esperado);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    clientes();
    if (migrado) {
      migra();
      QCOMPARE(schemaVersion(kCnBanco), schemaVersionAtual());
    }
    const auto b = Cliente::Busca(busca);
    // Migrated, a search that begins with a wildcard reads the substring index.
    const std::optional<QString> trechos = Cliente::trechos(b, prefixo);
    for (Cliente::Lista o : {Cliente::Lista{true, true}, Cliente::Lista{false, false}}) {
      o.trechos = trechos;
      const Localizar::Sql sql = Cliente::lista(b, prefixo, o);
      const Recordset rs(sql.texto, sql.valores);
      QCOMPARE(codigos(rs), esperado);
    }
    // Read as the dialogs read it, two at a time; a telephone search either
    // from its index or walking the keys.
    for (const bool percorre : {false, true}) {
      Cliente::Lista o{true, true};
      o.percorreChave = percorre;
      o.trechos = trechos;
      o.limite = 2;
      QStringList lidos;
      for (o.deslocamento = 0; o.deslocamento < 20; o.deslocamento += 2) {
        const Localizar::Sql sql = Cliente::lista(b, prefixo, o);
        const Recordset rs(sql.texto, sql.valores);
        lidos += codigos(rs);
        if (rs.RecordCount() < 2) break;
      }
      QCOMPARE(lidos, esperado);
    }
    const Localizar::Sql conta = Cliente::contagem(b, prefixo, trechos);
    QCOMPARE(ValorUnico(conta.texto, conta.valores).toInt(), esperado.size());
  }

  void statisticsWithAndWithoutTheIndexes() {
    for (bool migrado : {false, true}) {
      TestProgram p;
      QVERIFY(p.runMain());
      p.openDatabase();
      clientes();
      if (migrado) migra();
      QCOMPARE(Cliente::temResumo(), migrado);
      for (bool resumo : {false, migrado}) {
        const Localizar::Sql sql = Cliente::lista(Cliente::Busca::Todos, QString(), comResumo(resumo));
        Recordset rs(sql.texto, sql.valores);
        QStringList lidas;
        for (rs.MoveFirst(); !rs.eof(); rs.MoveNext()) {
          const QString id = rs.text(QStringLiteral("Cli_ID"));
          if (id != QLatin1String("1") && id != QLatin1String("2") && id != QLatin1String("9")) continue;
          lidas << id + u' ' + rs.text(QStringLiteral("Qtd")) + u' ' + rs.text(QStringLiteral("Cli_Desde")) + u' ' +
                       rs.text(QStringLiteral("Dt_UltPed")) + u' ' +
                       Cliente::consumo(rs.value(QStringLiteral("SomaPedidos")));
        }
        // 10,00 + 7,25 from 2024-01-02 to 2024-02-03; nothing; one of 12,00.
        QCOMPARE(lidas, (QStringList{"1 2 2024-01-02 2024-02-03 17,25", "2 0   ", "9 1 2024-04-01 2024-04-01 12,00"}));
      }
    }
  }

  // A database from before the kept statistics gets them, filled from the
  // orders it has; the step run again (as after an older version number)
  // mends a stale row and leaves one set of triggers.
  void summaryFilledFromExistingOrders() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    clientes();
    QVERIFY(!Cliente::temResumo());
    migra();
    const QStringList esperado{"1 2 2024-01-02 2024-02-03 1725", "9 1 2024-04-01 2024-04-01 1200"};
    QCOMPARE(resumoGuardado(), esperado);
    QCOMPARE(estatisticasCalculadas(), esperado);

    Executa(QStringLiteral("UPDATE TB_Cliente_Resumo SET res_Qtd = 7 WHERE res_cli_ID = 9"));
    Executa(QStringLiteral("INSERT INTO TB_Cliente_Resumo (res_cli_ID, res_Qtd) VALUES (99, 1)"));
    Executa(QStringLiteral("PRAGMA user_version = 8"));  // the summary's step runs again
    migraBanco(kCnBanco);
    QCOMPARE(schemaVersion(kCnBanco), schemaVersionAtual());
    QCOMPARE(resumoGuardado(), esperado);
    QCOMPARE(ValorUnico(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND "
                                       "sql LIKE '%TB_Cliente_Resumo%'"))
                 .toInt(),
             6);
    linhaPedido(7, QStringLiteral("9999-0009"))
        .com("ped_Data", QStringLiteral("2024-05-01"))
        .com("ped_Total", 3.0)
        .insere();
    QCOMPARE(resumoGuardado().value(1), QStringLiteral("9 2 2024-04-01 2024-05-01 1500"));
  }

  // Every change of an order or a client that can move a client's figures,
  // one after the other: after each, the kept statistics equal those worked
  // out from the rows, and the list reads the same with and without them.
  void summaryFollowsEveryChange() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    clientes();
    migra();
    const struct {
      const char* caso;
      const char* sql;
    } passos[] = {
        {"first order of a client",
         "INSERT INTO TB_Pedido (ped_Ono, ped_cli_Telefone, ped_Data, ped_Total, ped_Status) "
         "VALUES (10, '2222-0003', '2024-05-01', 30, 'Concluido')"},
        {"cancelled", "UPDATE TB_Pedido SET ped_Status = 'Cancelado', fl_sincroniza = 'S' WHERE ped_Ono = 10"},
        {"cancel undone", "UPDATE TB_Pedido SET ped_Status = 'concluido' WHERE ped_Ono = 10"},
        {"status Null", "UPDATE TB_Pedido SET ped_Status = NULL WHERE ped_Ono = 6"},
        {"status back", "UPDATE TB_Pedido SET ped_Status = 'CONCLUIDO' WHERE ped_Ono = 6"},
        {"total changed", "UPDATE TB_Pedido SET ped_Total = 12.5 WHERE ped_Ono = 1"},
        {"only total Null", "UPDATE TB_Pedido SET ped_Total = NULL WHERE ped_Ono = 6"},
        {"a second order, no total",
         "INSERT INTO TB_Pedido (ped_Ono, ped_cli_Telefone, ped_Data, ped_Status) "
         "VALUES (11, '9999-0009', '2024-04-02', 'CONCLUIDO')"},
        {"first date moved earlier", "UPDATE TB_Pedido SET ped_Data = '2023-06-30' WHERE ped_Ono = 4"},
        {"order to another telephone", "UPDATE TB_Pedido SET ped_cli_Telefone = '1111-0002' WHERE ped_Ono = 1"},
        {"last order deleted", "DELETE FROM TB_Pedido WHERE ped_Ono = 10"},
        {"first order deleted", "DELETE FROM TB_Pedido WHERE ped_Ono = 6"},
        {"cancelled order deleted", "DELETE FROM TB_Pedido WHERE ped_Ono = 2"},
        {"order of an unknown telephone",
         "INSERT INTO TB_Pedido (ped_Ono, ped_cli_Telefone, ped_Data, ped_Total, "
         "ped_Status) VALUES (12, '5555-0000', '2024-01-05', 8, 'CONCLUIDO')"},
        {"order without telephone",
         "INSERT INTO TB_Pedido (ped_Ono, ped_Data, ped_Total, ped_Status) "
         "VALUES (13, '2024-01-06', 9, 'CONCLUIDO')"},
        {"client takes that telephone", "UPDATE TB_Cliente SET cli_Telefone = '5555-0000' WHERE cli_ID = 5"},
        {"client's telephone changed", "UPDATE TB_Cliente SET cli_Telefone = '7777-0000' WHERE cli_ID = 9"},
        {"client's key changed", "UPDATE TB_Cliente SET cli_ID = 20 WHERE cli_ID = 1"},
        {"client removed", "DELETE FROM TB_Cliente WHERE cli_ID = 20"},
        {"new client with orders already",
         "INSERT INTO TB_Cliente (cli_ID, cli_Telefone, cli_Nome) "
         "VALUES (21, '1111-0001', 'NOVO')"},
        {"several orders at once",
         "UPDATE TB_Pedido SET ped_Status = 'CANCELADO' WHERE ped_cli_Telefone = '1111-0002'"},
        {"only the online-copy mark", "UPDATE TB_Pedido SET fl_sincroniza = 'N'"},
    };
    for (const auto& passo : passos) {
      Executa(QString::fromLatin1(passo.sql));
      const QStringList esperado = estatisticasCalculadas();
      QVERIFY2(resumoGuardado() == esperado,
               qPrintable(QStringLiteral("%1: %2 / %3")
                              .arg(QLatin1String(passo.caso), resumoGuardado().join(u','), esperado.join(u','))));
      for (Cliente::Busca b :
           {Cliente::Busca::Todos, Cliente::Busca::Telefone, Cliente::Busca::Nome, Cliente::Busca::Endereco}) {
        const QString prefixo = b == Cliente::Busca::Todos ? QString() : QStringLiteral("1");
        QVERIFY2(
            linhas(Cliente::lista(b, prefixo, comResumo(true))) == linhas(Cliente::lista(b, prefixo, comResumo(false))),
            passo.caso);
      }
    }
    // What the steps leave: the unknown telephone's order with client 5, and
    // the removed client's one order that counts (its date moved earlier)
    // with the new client of that telephone.
    QCOMPARE(resumoGuardado(), (QStringList{"5 1 2024-01-05 2024-01-05 800", "21 1 2023-06-30 2023-06-30 725"}));
  }

  // On a database with the kept statistics the find dialog reads them.
  void findDialogReadsTheSummary() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    clientes();
    migra();
    Executa(QStringLiteral("UPDATE TB_Cliente_Resumo SET res_Qtd = 4 WHERE res_cli_ID = 9"));
    auto* d = qobject_cast<BuscaCliente*>(FormRegistry::instance(WindowName::frmLocalizar_Cliente));
    QVERIFY(d);
    const LinhaVista nove{d->lstLista, 8};
    QCOMPARE(nove.text(0), QStringLiteral("9"));
    QCOMPARE(nove.text(5), QStringLiteral("4"));
    QCOMPARE(nove.text(8), QStringLiteral("12,00"));
    QCOMPARE(nove.text(9), QStringLiteral("3,00"));
  }

  // The searches read an index range in the list's order and each client's
  // statistics either from the order index alone or, kept, by the client's key.
  void searchesUseTheIndexes_data() {
    QTest::addColumn<int>("busca");
    QTest::addColumn<QString>("prefixo");
    QTest::addColumn<QString>("indice");
    QTest::addColumn<bool>("resumo");
    for (bool resumo : {false, true}) {
      const char* forma = resumo ? "kept" : "grouped";
      QTest::addRow("telephone, %s", forma) << int(Cliente::Busca::Telefone) << "1111"
                                            << "INDEX sqlite_autoindex_TB_Cliente_1" << resumo;
      QTest::addRow("name, %s", forma) << int(Cliente::Busca::Nome) << "maria"
                                       << "INDEX IX_Cliente_Nome" << resumo;
      QTest::addRow("street, %s", forma) << int(Cliente::Busca::Endereco) << "au"
                                         << "COVERING INDEX IX_Cliente_Logradouro" << resumo;
    }
  }
  void searchesUseTheIndexes() {
    QFETCH(int, busca);
    QFETCH(QString, prefixo);
    QFETCH(QString, indice);
    QFETCH(bool, resumo);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    migra();
    const Cliente::Busca b = Cliente::Busca(busca);
    const QString t = plano(Cliente::lista(b, prefixo, comResumo(resumo)));
    QVERIFY2(t.contains(QStringLiteral("SEARCH c USING ") + indice), qPrintable(t));
    QVERIFY2(t.contains(resumo ? QStringLiteral("SEARCH r USING INTEGER PRIMARY KEY")
                               : QStringLiteral("COVERING INDEX IX_Pedido_Cliente_Estatistica")),
             qPrintable(t));
    // Only the telephone search is put back in key order.
    QVERIFY2(t.count(QStringLiteral("TEMP B-TREE")) == (b == Cliente::Busca::Telefone ? 1 : 0), qPrintable(t));
  }

  // More clients than a page: the dialog opens with one page read and the
  // clients counted, the rest comes in key order, with the statistics, as
  // the list is scrolled to; the row chosen there (Enter, a double click, Procurar) is the
  // one written into the register; a search replaces the list.
  void rowsReadAsScrolled_data() {
    QTest::addColumn<WindowName>("dialogo");
    QTest::addColumn<QString>("como");
    QTest::newRow("find, Enter") << WindowName::frmLocalizar_Cliente << "enter";
    QTest::newRow("find, Procurar") << WindowName::frmLocalizar_Cliente << "procurar";
    QTest::newRow("pick, Enter") << WindowName::frmSelecionar_Cliente << "enter";
  }
  void rowsReadAsScrolled() {
    QFETCH(WindowName, dialogo);
    QFETCH(QString, como);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    const int n = 2 * ListaSql::kPagina + 17;
    {
      Transaction t(kCnAuxiliar);
      // Keys not contiguous, so a page that goes on from the wrong row shows.
      for (int i = 1; i <= n; ++i)
        linhaCliente(QStringLiteral("5%1").arg(i, 7, 10, QLatin1Char('0')), QStringLiteral("CLIENTE %1").arg(i))
            .com("cli_ID", 3 * i)
            .insere();
      linhaPedido(1, QStringLiteral("5%1").arg(n, 7, 10, QLatin1Char('0')))
          .com("ped_Data", QStringLiteral("2024-05-01"))
          .com("ped_Total", 42.0)
          .insere();
      t.commit();
    }
    auto* d = qobject_cast<BuscaCliente*>(FormRegistry::instance(dialogo));
    QVERIFY(d);
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d));
    QTRY_COMPARE(d->lstLista->currentRow(), 0);
    // The list counted stands for every client; scrolled to its end, the rest
    // is read.
    QTRY_COMPARE(d->lstLista->rowCount(), n);
    QScrollBar* barra = d->lstLista->verticalScrollBar();
    barra->setValue(barra->maximum());
    QCOMPARE(d->lstLista->rowCount(), n);
    for (int i = 0; i < n; ++i) QCOMPARE(d->lstLista->text(i, 0), QString::number(3 * (i + 1)));
    if (dialogo == WindowName::frmLocalizar_Cliente) {
      const LinhaVista ultimo{d->lstLista, n - 1};
      QCOMPARE(ultimo.text(5), QStringLiteral("1"));
      QCOMPARE(ultimo.text(8), QStringLiteral("42,00"));
    }
    // The row chosen deep in the list is the one the register gets.
    const int escolhida = 2 * ListaSql::kPagina + 5;
    d->lstLista->setCurrentRow(escolhida);
    d->lstLista->scrollTo(d->lstLista->currentIndex());
    if (como == QLatin1String("enter")) {
      d->lstLista->setFocus();
      QTest::keyClick(d->lstLista, Qt::Key_Return);
    } else {
      QTest::mouseClick(d->btnProcurar1, Qt::LeftButton);
    }
    QWidget* registro = FormRegistry::find(WindowName::frmCliente);
    QVERIFY(registro);
    QCOMPARE(controleDe(registro, QStringLiteral("txtCodigo"))->property("text").toString(),
             QString::number(3 * (escolhida + 1)));
    QCOMPARE(controleDe(registro, QStringLiteral("txtNome"))->property("text").toString(),
             QStringLiteral("CLIENTE %1").arg(escolhida + 1));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A search lists its own rows, and no more come when scrolled.
    d = qobject_cast<BuscaCliente*>(FormRegistry::instance(dialogo));
    QVERIFY(d);
    d->show();
    d->optTelefone_Click();
    QTest::keyClicks(d->mskTelefone, QStringLiteral("5000001"));
    const QStringList esperado{"30", "33", "36", "39", "42", "45", "48", "51", "54", "57"};
    QStringList lidos;
    for (int i = 0; i < d->lstLista->rowCount(); ++i) lidos << d->lstLista->text(i, 0);
    QCOMPARE(lidos, esperado);
    QVERIFY(!d->lstLista->model()->canFetchMore(QModelIndex()));
    QCOMPARE(textos(MessageBox::takeShown()), QStringList());
  }
};

FRUMENTO_TEST_MAIN(TstListaClientes)
#include "tst_listaclientes.moc"
