#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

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

// The client dialogs' list on a database as created and on one brought to
// the current schema (with the indexes the searches read): the same rows in
// the same order, with the same statistics. And the whole table, listed in
// parts on a large one.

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
      if (w->objectName() != QLatin1String("MDIPrincipal")) w->close();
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
        {"name, percent is itself", Cliente::Busca::Nome, "100%", {"6"}},
        {"name, percent alone", Cliente::Busca::Nome, "%", {}},
        {"street, street order then key", Cliente::Busca::Endereco, "au", {"9", "1", "2", "8"}},
        {"street, accented letter typed", Cliente::Busca::Endereco, "áu", {"3"}},
        {"street, percent is itself", Cliente::Busca::Endereco, "RUA 10%", {"4"}},
        {"street, underscore is itself", Cliente::Busca::Endereco, "rua 10_", {"6"}},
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
    for (const Cliente::Lista& o : {Cliente::Lista{true, true}, Cliente::Lista{false, false}}) {
      const Localizar::Sql sql = Cliente::lista(b, prefixo, o);
      const Recordset rs(sql.texto, sql.valores);
      QCOMPARE(codigos(rs), esperado);
    }
    const Localizar::Sql conta = Cliente::contagem(b, prefixo);
    QCOMPARE(ValorUnico(conta.texto, conta.valores).toInt(), esperado.size());
  }

  void statisticsWithAndWithoutTheIndexes() {
    for (bool migrado : {false, true}) {
      TestProgram p;
      QVERIFY(p.runMain());
      p.openDatabase();
      clientes();
      if (migrado) migra();
      const Localizar::Sql sql = Cliente::lista(Cliente::Busca::Todos, QString(), {true, true});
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

  // The searches read an index range in the list's order and each client's
  // statistics from the order index alone.
  void searchesUseTheIndexes_data() {
    QTest::addColumn<int>("busca");
    QTest::addColumn<QString>("prefixo");
    QTest::addColumn<QString>("indice");
    QTest::newRow("telephone") << int(Cliente::Busca::Telefone) << "1111"
                               << "INDEX sqlite_autoindex_TB_Cliente_1";
    QTest::newRow("name") << int(Cliente::Busca::Nome) << "maria"
                          << "INDEX IX_Cliente_Nome";
    QTest::newRow("street") << int(Cliente::Busca::Endereco) << "au"
                            << "COVERING INDEX IX_Cliente_Logradouro";
  }
  void searchesUseTheIndexes() {
    QFETCH(int, busca);
    QFETCH(QString, prefixo);
    QFETCH(QString, indice);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    migra();
    const Cliente::Busca b = Cliente::Busca(busca);
    const QString t = plano(Cliente::lista(b, prefixo, {true, true}));
    QVERIFY2(t.contains(QStringLiteral("SEARCH c USING ") + indice), qPrintable(t));
    QVERIFY2(t.contains(QStringLiteral("COVERING INDEX IX_Pedido_Cliente_Estatistica")), qPrintable(t));
    // Only the telephone search is put back in key order.
    QVERIFY2(t.count(QStringLiteral("TEMP B-TREE")) == (b == Cliente::Busca::Telefone ? 1 : 0), qPrintable(t));
  }

  // More clients than one part: the dialog opens with the first part, and
  // the rest follows in key order with the statistics; a search typed
  // meanwhile stops it.
  void wholeTableInParts_data() {
    QTest::addColumn<QString>("dialogo");
    QTest::newRow("find") << "frmLocalizar_Cliente";
    QTest::newRow("pick") << "frmSelecionar_Cliente";
  }
  void wholeTableInParts() {
    QFETCH(QString, dialogo);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    const int n = 2 * BuscaCliente::kLoteLista + 17;
    {
      Transaction t(kCnAuxiliar);
      // Keys not contiguous, so a part that starts after the wrong key shows.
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
    QCOMPARE(d->lstLista->topLevelItemCount(), BuscaCliente::kLoteLista);
    QTRY_COMPARE(d->lstLista->topLevelItemCount(), n);
    for (int i = 0; i < n; ++i) QCOMPARE(d->lstLista->topLevelItem(i)->text(0), QString::number(3 * (i + 1)));
    QCOMPARE(d->lstLista->currentItem(), d->lstLista->topLevelItem(0));
    if (dialogo == QLatin1String("frmLocalizar_Cliente")) {
      QTreeWidgetItem* ultimo = d->lstLista->topLevelItem(n - 1);
      QCOMPARE(ultimo->text(5), QStringLiteral("1"));
      QCOMPARE(ultimo->text(8), QStringLiteral("42,00"));
    }
    d->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Typed while the list still grows: the search's rows and no more.
    d = qobject_cast<BuscaCliente*>(FormRegistry::instance(dialogo));
    QVERIFY(d);
    QCOMPARE(d->lstLista->topLevelItemCount(), BuscaCliente::kLoteLista);
    d->show();
    d->optTelefone_Click();
    QTest::keyClicks(d->mskTelefone, QStringLiteral("5000001"));
    d->buscaAgora();
    const QStringList esperado{"30", "33", "36", "39", "42", "45", "48", "51", "54", "57"};
    QStringList lidos;
    for (int i = 0; i < d->lstLista->topLevelItemCount(); ++i) lidos << d->lstLista->topLevelItem(i)->text(0);
    QCOMPARE(lidos, esperado);
    QTest::qWait(50);
    QCOMPARE(d->lstLista->topLevelItemCount(), esperado.size());
    QCOMPARE(textos(MessageBox::takeShown()), QStringList());
  }
};

FRUMENTO_TEST_MAIN(TstListaClientes)
#include "tst_listaclientes.moc"
