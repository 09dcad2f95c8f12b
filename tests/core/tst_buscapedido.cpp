/*
 * Tests of the order search queries, their paged reads, the history summary, the product ranking
 * and the cancel and assign actions, all on the orders seeded by pedidosExemplo. Each test gets a
 * fresh TestProgram from init, which runs the program's main, opens the database and seeds it;
 * cleanup deletes it, so no test sees another's changes. BuscaPedido builds each query as a
 * Localizar::Sql, text plus bound values, which the tests run on kCnAuxiliar and compare against
 * order-number lists or figures computed here with plain SQL. Tests that call
 * atualizaTamanhoNomeItem and migraBanco on kCnBanco first work on the current schema, where the
 * table TB_Pedido_Trecho exists. The rows of listas_data also drive both paging tests, so a whole
 * read and a paged read must agree row for row.
 */
#include <algorithm>
#include <optional>

#include "core/AcoesPedido.h"
#include "core/BuscaPedido.h"
#include "core/Dados.h"
#include "core/Migracao.h"
#include "core/Schema.h"
#include "tests/common/TestProgram.h"
#include "tests/followup/Pedidos.h"

// The order search's queries, the history's figures, the cancellation and
// the assignment, on a seeded database.

class TstBuscaPedido : public QObject {
  Q_OBJECT
 private:
  // Owned between init and cleanup; null outside a test.
  TestProgram* m_p = nullptr;

  // Reads one value through kCnAuxiliar, the same connection the tests run the search queries on.
  QVariant valor(const QString& sql, const QVariantList& v = {}) { return ValorUnico(sql, v, kCnAuxiliar); }

 private slots:
  // The database can only be opened after runMain succeeds, and the seed needs it open.
  void init() {
    m_p = new TestProgram;
    QVERIFY(m_p->runMain());
    m_p->openDatabase();
    pedidosExemplo();
  }
  // Deleting the program before the next init keeps each test on its own seeded database.
  void cleanup() {
    delete m_p;
    m_p = nullptr;
  }

  // Each row holds a search kind, the text as typed and the order numbers expected. Every list is
  // in descending order number, the order the queries return.
  void listas_data() {
    QTest::addColumn<QString>("busca");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QStringList>("esperados");
    using L = QStringList;
    QTest::newRow("telephone prefix") << "tel"
                                      << "3456" << L{"100", "11", "10", "6", "5", "2", "1"};
    QTest::newRow("hyphen at its place") << "tel"
                                         << "3456-" << L{"100", "11", "6", "5", "2", "1"};
    QTest::newRow("whole telephone") << "tel"
                                     << "3456-7890" << L{"100", "6", "5", "2", "1"};
    QTest::newRow("without hyphen") << "tel"
                                    << "34567" << L{"10"};
    // An empty text matches every order except 123, which no telephone or name row ever returns.
    QTest::newRow("empty telephone: not Null") << "tel"
                                               << "" << L{"100", "15", "11", "10", "6", "5", "2", "1"};
    // "%" any run of characters, "_" any one, as typed in the box.
    QTest::newRow("percent: any telephone") << "tel"
                                            << "%" << L{"100", "15", "11", "10", "6", "5", "2", "1"};
    QTest::newRow("percent first") << "tel"
                                   << "%7890" << L{"100", "10", "6", "5", "2", "1"};
    QTest::newRow("underscore for the hyphen") << "tel"
                                               << "3456_7890" << L{"100", "6", "5", "2", "1"};
    // "3%1" finds 11 and 6, the same two orders "%1" finds.
    QTest::newRow("percent inside") << "tel"
                                    << "3%1" << L{"11", "6"};
    QTest::newRow("name, any case") << "nome"
                                    << "jo" << L{"15", "10", "5", "2", "1"};
    QTest::newRow("accented capital") << "nome"
                                      << "JOSÉ" << L{"10"};
    QTest::newRow("name with percent") << "nome"
                                       << "JO%" << L{"15", "10", "5", "2", "1"};
    QTest::newRow("underscore for a letter") << "nome"
                                             << "J_ÃO" << L{"5", "2", "1"};
    QTest::newRow("underscores, any case") << "nome"
                                           << "j_s_" << L{"10"};
    QTest::newRow("surname") << "nome"
                             << "%SILVA" << L{"5", "2", "1"};
    QTest::newRow("inside, any case") << "nome"
                                      << "%sou%" << L{"10"};
    QTest::newRow("underscore: any name") << "nome"
                                          << "_" << L{"100", "15", "11", "10", "6", "5", "2", "1"};
    // Beginning with a wildcard: one, two or more characters after it, at
    // the end of the text too, in another letter case.
    QTest::newRow("percent, one digit") << "tel"
                                        << "%0" << L{"100", "15", "10", "6", "5", "2", "1"};
    QTest::newRow("percent, last digit") << "tel"
                                         << "%1" << L{"11", "6"};
    QTest::newRow("percent, two digits") << "tel"
                                         << "%90" << L{"100", "10", "6", "5", "2", "1"};
    QTest::newRow("percent, last two digits") << "tel"
                                              << "%01" << L{"6"};
    QTest::newRow("percent, digits in no telephone") << "tel"
                                                     << "%5-" << L{};
    QTest::newRow("percent, a letter in no telephone") << "tel"
                                                       << "%Q" << L{};
    QTest::newRow("underscore, then digits") << "tel"
                                             << "_456-1%" << L{"11"};
    QTest::newRow("surname in small letters") << "nome"
                                              << "%silva" << L{"5", "2", "1"};
    QTest::newRow("accented letter alone") << "nome"
                                           << "%Ã" << L{"5", "2", "1"};
    QTest::newRow("accented capital, stored small") << "nome"
                                                    << "%É S" << L{"10"};
    QTest::newRow("percent typed twice") << "nome"
                                         << "%%O" << L{"15", "10", "6", "5", "2", "1"};
    QTest::newRow("letters about an underscore") << "nome"
                                                 << "%A_A" << L{"100"};
    // The backslash is not an escape: "JO\%" matches nothing, while "JO%" finds five orders.
    QTest::newRow("backslash is itself") << "nome"
                                         << "JO\\%" << L{};
    // No order has this name, and the query still runs with the apostrophe in its text.
    QTest::newRow("apostrophe") << "nome"
                                << "D'ÁVILA" << L{};
    QTest::newRow("empty name: not Null") << "nome"
                                          << "" << L{"100", "15", "11", "10", "6", "5", "2", "1"};
    // The number search is a prefix of the digits: "1" finds 123, 100, 15, 11, 10 and 1, "12" only
    // 123.
    QTest::newRow("number 1") << "num"
                              << "1" << L{"123", "100", "15", "11", "10", "1"};
    QTest::newRow("number 12") << "num"
                               << "12" << L{"123"};
    QTest::newRow("number 5") << "num"
                              << "5" << L{"5"};
    QTest::newRow("empty number") << "num"
                                  << "" << L{"123", "100", "15", "11", "10", "6", "5", "2", "1"};
    // Anything but plain digits finds nothing: a full stop, a minus sign or a leading zero.
    QTest::newRow("full stop") << "num"
                               << "1." << L{};
    QTest::newRow("minus") << "num"
                           << "-1" << L{};
    QTest::newRow("leading zero") << "num"
                                  << "01" << L{};
    // porData takes the date as a QDate, so the text is parsed with the same dd/MM/yyyy pattern in
    // listas.
    QTest::newRow("one day") << "data"
                             << "13/12/2026" << L{"123", "100", "11", "10", "1"};
    QTest::newRow("day without orders") << "data"
                                        << "14/12/2026" << L{};
  }
  void listas() {
    QFETCH(QString, busca);
    QFETCH(QString, texto);
    QFETCH(QStringList, esperados);
    // A kind outside these four would leave s default-constructed; the rows only use these four.
    Localizar::Sql s;
    if (busca == "tel") s = BuscaPedido::porTelefone(texto);
    if (busca == "nome") s = BuscaPedido::porNome(texto);
    if (busca == "num") s = BuscaPedido::porNumero(texto);
    if (busca == "data") s = BuscaPedido::porData(QDate::fromString(texto, QStringLiteral("dd/MM/yyyy")));
    // numeros runs the query with its bound values; the result must match the row's list in the
    // same order.
    QCOMPARE(numeros(s.texto, s.valores), esperados);
  }

  // The same searches as the window reads them, a few orders at a time and
  // going on below the last number read, whether the orders are walked from
  // the highest number (many matches) or taken from the column's index.
  void paginas_data() { listas_data(); }
  void paginas() { comparaPaginas(); }

  // The same on a database with the substring index, which a search that
  // begins with a wildcard and has few matches reads instead of every order.
  void paginasComTrechos_data() { listas_data(); }
  // The migration comes first so that Paginas can read the substring index on a search beginning
  // with a wildcard.
  void paginasComTrechos() {
    atualizaTamanhoNomeItem(kCnBanco);
    migraBanco(kCnBanco);
    comparaPaginas();
  }

 private:
  // Reads the row's search three orders at a time, once with a threshold of 1 and once with
  // BuscaPedido::Paginas::kMuitos, passed to setMuitos. Both passes must give the list listas
  // gets.
  void comparaPaginas() {
    QFETCH(QString, busca);
    QFETCH(QString, texto);
    QFETCH(QStringList, esperados);
    for (const int muitos : {1, BuscaPedido::Paginas::kMuitos}) {
      BuscaPedido::Paginas p =
          busca == "tel"    ? BuscaPedido::Paginas::porTelefone(texto)
          : busca == "nome" ? BuscaPedido::Paginas::porNome(texto)
          : busca == "num"  ? BuscaPedido::Paginas::porNumero(texto)
                            : BuscaPedido::Paginas::porData(QDate::fromString(texto, QStringLiteral("dd/MM/yyyy")));
      p.setMuitos(muitos);
      QStringList lidos;
      std::optional<qint64> abaixoDe;
      // Ten pages of three bound the loop to 30 rows. Example: "3456-7890" gives [100, 6, 5], then
      // [2, 1], which is short and ends it; a last page of exactly three costs one more read that
      // comes back empty.
      for (int pagina = 0; pagina < 10; ++pagina) {
        const BuscaPedido::Paginas::Linhas l = p.le(abaixoDe, 3, kCnAuxiliar);
        // The next page's bound is taken from column 0, so that column must be the order number.
        QCOMPARE(l.colunas.value(0), QStringLiteral("ped_Ono"));
        for (const QVariantList& linha : l.linhas) lidos << linha.value(0).toString();
        if (l.linhas.size() < 3) break;
        // The next page continues below the last number read, so a row can appear on only one
        // page.
        abaixoDe = l.linhas.last().value(0).toLongLong();
      }
      QCOMPARE(lidos, esperados);
    }
  }

 private slots:
  // The order numbers beyond the table's: a prefix still finds the long
  // numbers and nothing overflows.
  void numerosGrandes() {
    // Both numbers are larger than any seeded order, and the prefix "1234" must find both, highest
    // first.
    pedido(1234567, "1", "X", "2026-12-13", 1, "CONCLUIDO");
    pedido(12345, "1", "X", "2026-12-13", 1, "CONCLUIDO");
    const Localizar::Sql s = BuscaPedido::porNumero(QStringLiteral("1234"));
    QCOMPARE(numeros(s.texto, s.valores), (QStringList{"1234567", "12345"}));
    // Eighteen nines find nothing, and the query raises no error.
    const Localizar::Sql t = BuscaPedido::porNumero(QStringLiteral("999999999999999999"));
    QCOMPARE(numeros(t.texto, t.valores), QStringList());
  }

  // On a database brought to the current schema the name search reads the
  // index alone and the number search only its key ranges.
  void planos() {
    atualizaTamanhoNomeItem(kCnBanco);
    migraBanco(kCnBanco);
    QCOMPARE(schemaVersion(kCnBanco), schemaVersionAtual());
    // Joins the detail column (index 3) of each EXPLAIN QUERY PLAN row, so whole-plan text can be
    // searched for an index name or "SCAN".
    const auto plano = [](const Localizar::Sql& s) {
      QStringList l;
      Recordset rs(QStringLiteral("EXPLAIN QUERY PLAN ") + s.texto, s.valores);
      for (rs.MoveFirst(); !rs.eof(); rs.MoveNext()) l << rs.value(3).toString();
      return l.join(u';');
    };
    const Localizar::Sql nome = BuscaPedido::porNome(QStringLiteral("jo"));
    // The plan is printed when the check fails, to show which access the query chose.
    QVERIFY2(plano(nome).contains(QStringLiteral("COVERING INDEX IX_Pedido_Nome_Lista")), qPrintable(plano(nome)));
    QCOMPARE(numeros(nome.texto, nome.valores), (QStringList{"15", "10", "5", "2", "1"}));
    const Localizar::Sql numero = BuscaPedido::porNumero(QStringLiteral("1"));
    // No "SCAN" in the plan means the rows are reached only through index searches.
    QVERIFY2(!plano(numero).contains(QStringLiteral("SCAN")), qPrintable(plano(numero)));
    const Localizar::Sql telefone = BuscaPedido::porTelefone(QStringLiteral("3456-7"));
    QVERIFY2(!plano(telefone).contains(QStringLiteral("SCAN")), qPrintable(plano(telefone)));
  }

  // A search that begins with a wildcard and has few matches reads the
  // substring index rather than every order: emptied behind the triggers'
  // back, the index finds nothing; a search that begins with a letter does
  // not read it.
  void curingaNoInicioLeOIndice() {
    atualizaTamanhoNomeItem(kCnBanco);
    migraBanco(kCnBanco);
    // Reads one page of up to ten rows with no lower bound.
    const auto le = [](const QString& texto) {
      QStringList l;
      for (const QVariantList& linha : BuscaPedido::Paginas::porNome(texto).le(std::nullopt, 10, kCnAuxiliar).linhas)
        l << linha.value(0).toString();
      return l;
    };
    QCOMPARE(le(QStringLiteral("%SILVA")), (QStringList{"5", "2", "1"}));
    // Deleting the rows straight from the table, where TB_Pedido's triggers cannot see it, makes a
    // search that reads the index find nothing.
    Executa(QStringLiteral("DELETE FROM TB_Pedido_Trecho"), {}, kCnAuxiliar);
    QCOMPARE(le(QStringLiteral("%SILVA")), QStringList());
    // A search beginning with a letter still finds all three, so it does not depend on the emptied
    // table.
    QCOMPARE(le(QStringLiteral("J%SILVA")), (QStringList{"5", "2", "1"}));
  }

  // The index follows every change another connection makes: a new order,
  // a name and a number changed, an order deleted, one replaced whole; it
  // holds each order's texts as the order does.
  void trechosSeguemAsMudancas() {
    atualizaTamanhoNomeItem(kCnBanco);
    migraBanco(kCnBanco);
    // Order 200, ANA SILVA, is added before the changes so an insert is checked too.
    pedido(200, "1234-5678", "ANA SILVA", "2026-12-14", 1, "CONCLUIDO");
    // In sequence: order 6 becomes PEDRO SILVA; 5 is renumbered 7; 7 gets the phone 5555-5555; 1
    // is deleted; 2 is replaced by MARIA with 3456-7890.
    const QStringList mudancas{
        "UPDATE TB_Pedido SET ped_cli_Nome = 'PEDRO SILVA' WHERE ped_Ono = 6",
        "UPDATE TB_Pedido SET ped_Ono = 7 WHERE ped_Ono = 5",
        "UPDATE TB_Pedido SET ped_cli_Telefone = '5555-5555' WHERE ped_Ono = 7",
        "DELETE FROM TB_Pedido WHERE ped_Ono = 1",
        "INSERT OR REPLACE INTO TB_Pedido (ped_Ono, ped_cli_Nome, ped_cli_Telefone) VALUES (2, 'MARIA', '3456-7890')",
    };
    for (const QString& sql : mudancas) Executa(sql, {}, kCnAuxiliar);
    const auto le = [](const BuscaPedido::Paginas& p) {
      QStringList l;
      for (const QVariantList& linha : p.le(std::nullopt, 10, kCnAuxiliar).linhas) l << linha.value(0).toString();
      return l;
    };
    // Traced: 200 and 6 by their names, 7 as the former 5; 2 no longer matches after its
    // replacement and 1 is gone.
    QCOMPARE(le(BuscaPedido::Paginas::porNome(QStringLiteral("%SILVA"))), (QStringList{"200", "7", "6"}));
    QCOMPARE(le(BuscaPedido::Paginas::porTelefone(QStringLiteral("%-5555"))), QStringList{"7"});
    // 5 left this list when, as 7, its telephone changed; 2 keeps 7890 through the replacement.
    QCOMPARE(le(BuscaPedido::Paginas::porTelefone(QStringLiteral("%7890"))), (QStringList{"100", "10", "6", "2"}));
    // Equal counts mean one row per order: no row is left behind by the deletion or the
    // renumbering.
    QCOMPARE(valor(QStringLiteral("SELECT count(*) FROM TB_Pedido_Trecho")),
             valor(QStringLiteral("SELECT count(*) FROM TB_Pedido")));
    // Each row's rowid is its order's number, and its texts are the order's own followed by
    // char(1, 1); a row left with an old name or phone is counted here.
    QCOMPARE(valor(QStringLiteral("SELECT count(*) FROM TB_Pedido p JOIN TB_Pedido_Trecho t ON t.rowid = p.ped_Ono "
                                  "WHERE t.ped_cli_Nome IS NOT p.ped_cli_Nome || char(1, 1) "
                                  "OR t.ped_cli_Telefone IS NOT p.ped_cli_Telefone || char(1, 1)"))
                 .toInt(),
             0);
    // An insert of 'integrity-check' into the column named after the table is SQLite's full-text
    // integrity check; if the index disagreed with its content the statement would fail, and the
    // test with it.
    Executa(QStringLiteral("INSERT INTO TB_Pedido_Trecho (TB_Pedido_Trecho) VALUES ('integrity-check')"), {},
            kCnAuxiliar);
  }

  void pedidoSemUsuario() {
    // The user who took order 10 is gone: the order is still read.
    pedido(300, "1", "X", "2026-12-13", 1, "CONCLUIDO");
    // 77 is a user id the seeded program has no user for.
    Executa(QStringLiteral("UPDATE TB_Pedido SET ped_usu_id = 77 WHERE ped_Ono = 300"));
    const Localizar::Sql s = BuscaPedido::pedido(300);
    Recordset rs(s.texto, s.valores, kCnAuxiliar);
    // The order is still read once, with a null user name instead of being dropped.
    QCOMPARE(rs.RecordCount(), 1);
    rs.MoveFirst();
    QVERIFY(rs.isNull(QStringLiteral("usu_Nome")));
    QCOMPARE(rs.text(QStringLiteral("ped_cli_Nome")), QStringLiteral("X"));
  }

  // The history's figures beside a computation of their own.
  void resumo() {
    const Localizar::Sql s = BuscaPedido::porTelefone(QStringLiteral("3456-7890"));
    Recordset rs(s.texto, s.valores, kCnAuxiliar);
    BuscaPedido::Resumo r;
    // Columns 4 and 5 of each row of the telephone search feed soma.
    for (rs.MoveFirst(); !rs.eof(); rs.MoveNext()) r.soma(rs.value(4), rs.value(5));
    // The telephone search matches orders whose phone begins with the text, so the check compares
    // the first nine characters.
    const QString onde = QStringLiteral(" FROM TB_Pedido WHERE substr(ped_cli_Telefone, 1, 9) = '3456-7890'");
    QCOMPARE(r.pedidos, valor(QStringLiteral("SELECT count(*)") + onde).toInt());
    // Both letter cases count as cancelled.
    QCOMPARE(
        r.cancelados,
        valor(QStringLiteral("SELECT sum(CASE WHEN ped_Status IN ('CANCELADO', 'cancelado') THEN 1 ELSE 0 END)") + onde)
            .toInt());
    // Both totals are compared in cents, so fractions of a real cannot make them differ.
    QCOMPARE(r.total.cents(), qRound64(valor(QStringLiteral("SELECT sum(ped_Total) * 100") + onde).toDouble()));
    // 45,50 + 30 + 1.234,50 + 20 + 0 over five orders, two cancelled.
    QCOMPARE(r.total.formatReais(), QStringLiteral("R$ 1.330,00"));
    QCOMPARE(r.pedidos, 5);
    QCOMPARE(r.cancelados, 2);
  }

  void resumoComTotalNulo() {
    // A null total adds nothing, yet the order is still counted.
    pedido(400, "8888", "X", "2026-12-13", QVariant(QMetaType::fromType<double>()), "CONCLUIDO");
    pedido(401, "8888", "X", "2026-12-13", 2.5, "Cancelado");
    const Localizar::Sql s = BuscaPedido::porTelefone(QStringLiteral("8888"));
    Recordset rs(s.texto, s.valores, kCnAuxiliar);
    BuscaPedido::Resumo r;
    for (rs.MoveFirst(); !rs.eof(); rs.MoveNext()) r.soma(rs.value(4), rs.value(5));
    // The 2,50 of the cancelled order 401 is counted in the total; "Cancelado" in mixed case
    // counts as cancelled.
    QCOMPARE(r.total.cents(), 250);
    QCOMPARE(r.pedidos, 2);
    QCOMPARE(r.cancelados, 1);
  }

  void topProdutos() {
    const Localizar::Sql s = BuscaPedido::topProdutos(QStringLiteral("3456-7890"));
    Recordset rs(s.texto, s.valores, kCnAuxiliar);
    QStringList lidos;
    for (rs.MoveFirst(); !rs.eof(); rs.MoveNext())
      lidos << QStringList{rs.text(QStringLiteral("ite_Nome")), rs.text(QStringLiteral("ite_cat")),
                           rs.text(QStringLiteral("Qtd")), BuscaPedido::textoReais(rs.value(QStringLiteral("Total")))}
                   .join(u'|');
    // Computed apart: the items of the orders of exactly that telephone
    // whose status is not cancelled in any case, added up per name and
    // category, then ordered by quantity and category.
    struct Soma {
      QString nome, cat;
      qint64 qtd = 0, centavos = 0;
    };
    QList<Soma> somas;
    Recordset todos(QStringLiteral("SELECT i.ite_Nome, i.ite_cat, i.ite_Quantidade, i.ite_Total, p.ped_Status, "
                                   "p.ped_cli_Telefone FROM TB_Item i, TB_Pedido p WHERE p.ped_Ono = i.ite_Ono"),
                    {}, kCnAuxiliar);
    for (todos.MoveFirst(); !todos.eof(); todos.MoveNext()) {
      // Exact equality with the telephone, where the history search takes any phone that begins
      // with it.
      if (todos.value(5).toString() != QStringLiteral("3456-7890")) continue;
      if (todos.value(4).toString().toUpper() == QStringLiteral("CANCELADO")) continue;
      auto it = std::find_if(somas.begin(), somas.end(), [&](const Soma& x) {
        return x.nome == todos.value(0).toString() && x.cat == todos.value(1).toString();
      });
      // The first item of each name and category opens its own sum; later items add to it.
      if (it == somas.end()) it = somas.insert(somas.end(), Soma{todos.value(0).toString(), todos.value(1).toString()});
      it->qtd += todos.value(2).toLongLong();
      // Each item's total is rounded to cents before adding, as Money keeps cents.
      it->centavos += qRound64(todos.value(3).toDouble() * 100);
    }
    // A stable sort by quantity descending, then category ascending. CALABRESA|ESFIHAS and TAXA
    // CENTRO both have 1, and "ESFIHAS" sorts first.
    std::stable_sort(somas.begin(), somas.end(),
                     [](const Soma& a, const Soma& b) { return a.qtd != b.qtd ? a.qtd > b.qtd : a.cat < b.cat; });
    QStringList esperados;
    for (const Soma& x : somas)
      esperados << QStringList{x.nome, x.cat, QString::number(x.qtd), Money::fromCents(x.centavos).formatReais()}.join(
          u'|');
    QCOMPARE(lidos, esperados);
    // The fixed list also checks the seed itself, not only that the two computations agree.
    QCOMPARE(lidos, (QStringList{"COCA|BEBIDAS|4|R$ 32,00", "CALABRESA|PIZZAS|3|R$ 135,00",
                                 "CALABRESA|ESFIHAS|1|R$ 20,00", "TAXA CENTRO|TAXA DE ENTREGA|1|R$ 5,00"}));
  }

  void cancela() {
    // Items already sent stay sent: the online copy appends item rows.
    Executa(QStringLiteral("UPDATE TB_Item SET fl_sincroniza = 'N' WHERE ite_Ono = 1"), {}, kCnAuxiliar);
    // Order 1 starts active.
    QCOMPARE(AcoesPedido::situacao(1), AcoesPedido::Situacao::Ativo);
    QVERIFY(AcoesPedido::cancela(1));
    QCOMPARE(AcoesPedido::situacao(1), AcoesPedido::Situacao::Cancelado);
    Recordset p(QStringLiteral("SELECT ped_Status, fl_sincroniza, ped_Valor_Pago, ped_Troco, ped_Total, ped_cli_Nome "
                               "FROM TB_Pedido WHERE ped_Ono = 1"),
                {}, kCnAuxiliar);
    p.MoveFirst();
    QCOMPARE(p.text("ped_Status"), QStringLiteral("CANCELADO"));
    // The order is marked to be sent again, with its money zeroed and its customer name kept.
    QCOMPARE(p.text("fl_sincroniza"), QStringLiteral("S"));
    for (const char* c : {"ped_Valor_Pago", "ped_Troco", "ped_Total"}) QCOMPARE(p.value(c).toDouble(), 0.0);
    QCOMPARE(p.text("ped_cli_Nome"), QStringLiteral("JOÃO SILVA"));
    Recordset i(QStringLiteral("SELECT ite_Nome, ite_Quantidade, ite_Preco, ite_Total, fl_sincroniza FROM TB_Item "
                               "WHERE ite_Ono = 1 ORDER BY rowid"),
                {}, kCnAuxiliar);
    QStringList itens;
    for (i.MoveFirst(); !i.eof(); i.MoveNext())
      itens << QStringList{i.text("ite_Nome"), i.text("ite_Quantidade"), i.text("ite_Preco"), i.text("ite_Total"),
                           i.text("fl_sincroniza")}
                   .join(u'|');
    // The items are zeroed in place, in their row order, while their flag stays 'N' as set above.
    QCOMPARE(itens, (QStringList{"CALABRESA|0|0|0|N", "COCA|0|0|0|N", "TAXA CENTRO|0|0|0|N"}));
    // Nothing else moved.
    QCOMPARE(valor(QStringLiteral("SELECT count(*) FROM TB_Item WHERE ite_Quantidade = 0")).toInt(), 3);
    QCOMPARE(valor(QStringLiteral("SELECT count(*) FROM TB_Pedido WHERE fl_sincroniza = 'S'")).toInt(), 1);
  }

  // 2 is stored cancelled in small letters and 100 in capitals; 5 is concluded, which is active;
  // 999 is no order.
  void situacao_data() {
    QTest::addColumn<int>("pedido");
    QTest::addColumn<int>("situacao");
    QTest::newRow("small letters") << 2 << int(AcoesPedido::Situacao::Cancelado);
    QTest::newRow("capitals") << 100 << int(AcoesPedido::Situacao::Cancelado);
    QTest::newRow("concluded") << 5 << int(AcoesPedido::Situacao::Ativo);
    QTest::newRow("none") << 999 << int(AcoesPedido::Situacao::NaoCadastrado);
  }
  void situacao() {
    QFETCH(int, pedido);
    QFETCH(int, situacao);
    QCOMPARE(int(AcoesPedido::situacao(pedido)), situacao);
  }

  void cancelaInexistente() {
    // No order 999: cancela returns false, and the count of 'CANCELADO' orders stays at the seed's
    // two.
    QVERIFY(!AcoesPedido::cancela(999));
    QCOMPARE(valor(QStringLiteral("SELECT count(*) FROM TB_Pedido WHERE ped_Status = 'CANCELADO'")).toInt(), 2);
  }

  // Items that cannot be written leave the order as it was.
  void cancelaPelaMetade() {
    // The trigger aborts any update of TB_Item, so the items cannot be zeroed.
    Executa(QStringLiteral("CREATE TRIGGER trava BEFORE UPDATE ON TB_Item BEGIN SELECT RAISE(ABORT, 'travado'); END"));
    // cancela throws AppError, and the order's status, total and flag remain as before, so the
    // order's update was not kept either.
    QVERIFY_THROWS_EXCEPTION(AppError, AcoesPedido::cancela(1));
    Recordset p(QStringLiteral("SELECT ped_Status, ped_Total, fl_sincroniza FROM TB_Pedido WHERE ped_Ono = 1"), {},
                kCnAuxiliar);
    p.MoveFirst();
    QCOMPARE(p.text("ped_Status"), QStringLiteral("CONCLUIDO"));
    QCOMPARE(p.value("ped_Total").toDouble(), 45.5);
    QCOMPARE(p.text("fl_sincroniza"), QStringLiteral("N"));
  }

  void atribui() {
    Executa(QStringLiteral("UPDATE TB_Pedido SET ped_Entregador = 'ANA' WHERE ped_Ono = 100"));
    // The name carries an accent and an apostrophe, and must be stored exactly as given.
    QVERIFY(AcoesPedido::atribuiEntregador(100, QStringLiteral("JOSÉ D'ÁVILA")));
    Recordset p(QStringLiteral("SELECT ped_Entregador, fl_sincroniza, ped_Status, ped_Total FROM TB_Pedido "
                               "WHERE ped_Ono = 100"),
                {}, kCnAuxiliar);
    p.MoveFirst();
    QCOMPARE(p.text("ped_Entregador"), QStringLiteral("JOSÉ D'ÁVILA"));
    QCOMPARE(p.text("fl_sincroniza"), QStringLiteral("S"));
    // Order 100 is cancelled; the assignment leaves its status as it is.
    QCOMPARE(p.text("ped_Status"), QStringLiteral("CANCELADO"));
    QCOMPARE(valor(QStringLiteral("SELECT count(*) FROM TB_Pedido WHERE fl_sincroniza = 'S'")).toInt(), 1);
    // No order of that number: nothing changed, not done.
    QVERIFY(!AcoesPedido::atribuiEntregador(999, QStringLiteral("ANA")));
    QCOMPARE(valor(QStringLiteral("SELECT count(*) FROM TB_Pedido WHERE fl_sincroniza = 'S'")).toInt(), 1);
  }
};

FRUMENTO_CORE_TEST_MAIN(TstBuscaPedido)
#include "tst_buscapedido.moc"
