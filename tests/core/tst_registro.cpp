/*
 * Tests Registro's conversion between typed text and stored values, its inserts, updates and
 * deletes, and how they take keys and roll back. It also covers the check of a save against an
 * earlier read, the duplicate-name lookup, and the SQL that Localizar builds for the dialogs.
 * Every database test first runs the program's main and opens its database, then inserts rows
 * directly with the `linha…` helpers before calling the code under test. Each refusal or thrown
 * error is followed by a query that shows what the table holds afterwards.
 */
#include "core/Categoria.h"
#include "core/Dados.h"
#include "core/Localizar.h"
#include "core/Registro.h"
#include "tests/common/Linhas.h"
#include "tests/common/TestProgram.h"

// The register and dialog logic without windows: texts and stored values,
// keys and writes in one transaction, the queries of the dialogs.

using Registro::Tipo;

namespace {

// TB_Entregador keyed by ent_ID; the third member is left empty.
const Registro::Tabela kEntregador{QStringLiteral("TB_Entregador"), QStringLiteral("ent_ID"), QString()};

// Runs the query text with its bound values and returns each row as "id name" in result order, so
// the tests compare the order as well as the rows.
QStringList nomes(const Localizar::Sql& sql) {
  Recordset rs(sql.texto, sql.valores);
  QStringList l;
  for (; !rs.eof(); rs.MoveNext())
    l << rs.text(QStringLiteral("cat_ID")) + u' ' + rs.text(QStringLiteral("cat_Categoria"));
  return l;
}

}  // namespace

class TstRegistro : public QObject {
  Q_OBJECT
 private slots:
  void storedValues_data() {
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QVariant>("gravado");
    QTest::addColumn<QString>("mostrado");  // the text shown again for the stored value
    const QVariant nulo;
    QTest::newRow("text as typed") << int(Tipo::Texto) << " Pão  " << QVariant(" Pão  ") << " Pão  ";
    QTest::newRow("empty text is not null") << int(Tipo::Texto) << "" << QVariant("") << "";
    // Blanks around a number are dropped: " 42 " is stored as 42 and shown as "42". Empty text
    // gives null for numbers, unlike plain text.
    QTest::newRow("whole number") << int(Tipo::Inteiro) << " 42 " << QVariant(42) << "42";
    QTest::newRow("no number") << int(Tipo::Inteiro) << "" << nulo << "";
    // An amount is stored in reais as a number and shown with two decimals: "1.234,5" becomes
    // 1234.5 and then "1.234,50".
    QTest::newRow("amount") << int(Tipo::Dinheiro) << "1.234,5" << QVariant(1234.5) << "1.234,50";
    QTest::newRow("amount in reais") << int(Tipo::Reais) << "R$ 12,50" << QVariant(12.5) << "R$ 12,50";
    QTest::newRow("no amount") << int(Tipo::Dinheiro) << " " << nulo << "";
    // Dates are stored as ISO text. A date that does not exist, or is only partly typed, becomes
    // null rather than an error.
    QTest::newRow("date") << int(Tipo::Data) << "15/03/1980" << QVariant("1980-03-15") << "15/03/1980";
    QTest::newRow("impossible date") << int(Tipo::Data) << "31/02/1980" << nulo << "";
    QTest::newRow("partial date") << int(Tipo::Data) << "15/03/____" << nulo << "";
  }
  void storedValues() {
    QFETCH(int, tipo);
    QFETCH(QString, texto);
    QFETCH(QVariant, gravado);
    QFETCH(QString, mostrado);
    const QVariant v = Registro::valorSql(Tipo(tipo), texto);
    // Nulls are compared on their own. Other values are compared as strings, since the stored
    // QVariant type may differ from the expected one, such as an int against a string.
    QCOMPARE(v.isNull(), gravado.isNull());
    if (!gravado.isNull()) QCOMPARE(v.toString(), gravado.toString());
    QCOMPARE(Registro::textoDoValor(Tipo(tipo), v), mostrado);
  }

  void badNumbersAreRefused_data() {
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("texto");
    QTest::newRow("letters for a number") << int(Tipo::Inteiro) << "12a";
    QTest::newRow("letters for an amount") << int(Tipo::Dinheiro) << "doze";
  }
  void badNumbersAreRefused() {
    QFETCH(int, tipo);
    QFETCH(QString, texto);
    // Unlike a bad date, which turns into null, a number that cannot be read throws AppError.
    QVERIFY_THROWS_EXCEPTION(AppError, Registro::valorSql(Tipo(tipo), texto));
  }

  void keysAndWrites() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    const auto inclui = [](const QString& nome) {
      return Registro::inclui(kEntregador, {{QStringLiteral("ent_Nome"), nome}});
    };
    // The new key is one past the largest in the table, not a counter: ANA gets 1, then BIA is
    // inserted at 7, so CAIO gets 8.
    QCOMPARE(inclui(QStringLiteral("ANA")), qint64(1));
    linhaEntregador(7, QStringLiteral("BIA"), QString()).insere();
    QCOMPARE(inclui(QStringLiteral("CAIO")), qint64(8));
    QCOMPARE(Registro::contagem(kEntregador), 3);

    // A refusal inside the transaction writes nothing and takes no key.
    QVERIFY_THROWS_EXCEPTION(Registro::Recusa, Registro::inclui(kEntregador, {{QStringLiteral("ent_Nome"), "X"}}, [] {
                               throw Registro::Recusa(QStringLiteral("ent_Nome"), QStringLiteral("não"));
                             }));
    QCOMPARE(Registro::contagem(kEntregador), 3);
    // The refused insert used no key, so DITO gets 9, one past CAIO's 8.
    QCOMPARE(inclui(QStringLiteral("DITO")), qint64(9));

    // An update that writes another row in its transaction, then refuses:
    // neither write stays.
    QVERIFY_THROWS_EXCEPTION(Registro::Recusa,
                             Registro::altera(kEntregador, 1, {{QStringLiteral("ent_Nome"), "ANA MARIA"}}, [] {
                               // This write goes through the same transaction, so the refusal that
                               // follows undoes it along with the rename.
                               Executa(QStringLiteral("UPDATE TB_Entregador SET ent_Nome = 'Z' WHERE ent_ID = 7"));
                               throw Registro::Recusa(QString(), QStringLiteral("não"));
                             }));
    QCOMPARE(ValorUnico(QStringLiteral("SELECT group_concat(ent_Nome, ',') FROM TB_Entregador")).toString(),
             QStringLiteral("ANA,BIA,CAIO,DITO"));
    Registro::altera(kEntregador, 1, {{QStringLiteral("ent_Nome"), "ANA MARIA"}});
    QCOMPARE(ValorUnico(QStringLiteral("SELECT ent_Nome FROM TB_Entregador WHERE ent_ID = 1")).toString(),
             QStringLiteral("ANA MARIA"));
    // A row gone meanwhile is an error, not a silent success.
    QVERIFY_THROWS_EXCEPTION(AppError, Registro::altera(kEntregador, 99, {{QStringLiteral("ent_Nome"), "X"}}));

    // `exclui` returns the number of rows deleted. A second delete of the same key returns 0
    // instead of throwing, unlike `altera` on a missing row.
    QCOMPARE(Registro::exclui(kEntregador, 7), 1);
    QCOMPARE(Registro::exclui(kEntregador, 7), 0);
    // Three rows remain: ANA MARIA, CAIO and DITO.
    QCOMPARE(Registro::contagem(kEntregador), 3);
  }

  // A save compares the row with the window's own read of it: without one
  // (none at all, or a read of another row) nothing is written, however
  // alike the values, and the row as it is now comes back.
  void saveWithoutItsOwnReadWritesNothing_data() {
    QTest::addColumn<int>("lidaDe");  // the key of the row read; 0: no read
    QTest::newRow("no read") << 0;
    QTest::newRow("another row's read") << 7;
  }
  void saveWithoutItsOwnReadWritesNothing() {
    QFETCH(int, lidaDe);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    // Alike in what the save writes: neither has an observation.
    linhaEntregador(4, QStringLiteral("JOAO"), QStringLiteral("9999-0000")).insere();
    linhaEntregador(7, QStringLiteral("JOAO"), QStringLiteral("8888-0000")).insere();
    // An empty Linha stands for no read at all. Otherwise the read is of row 7, not the row 4
    // being saved.
    const Registro::Linha lida = lidaDe == 0 ? Registro::Linha() : Registro::le(kEntregador, lidaDe);
    const QList<Registro::Valor> valores{{QStringLiteral("ent_Observacao"), QStringLiteral("MOTO")}};
    bool alterado = false;
    try {
      // The read is passed as the row the window believes it is changing. It does not belong to
      // row 4, so Alterado is thrown.
      Registro::altera(kEntregador, 4, valores, {}, &lida);
    } catch (const Registro::Alterado& a) {
      alterado = true;
      // Alterado carries the row as it is now, here row 4's telephone.
      QCOMPARE(a.atual.value(QStringLiteral("ent_telefone")).toString(), QStringLiteral("9999-0000"));
    }
    QVERIFY(alterado);
    // The observation is still null, so nothing was written.
    QVERIFY(ValorUnico(QStringLiteral("SELECT ent_Observacao FROM TB_Entregador WHERE ent_ID = 4")).isNull());

    // With its own read the same save goes through.
    const Registro::Linha propria = Registro::le(kEntregador, 4);
    Registro::altera(kEntregador, 4, valores, {}, &propria);
    QCOMPARE(ValorUnico(QStringLiteral("SELECT ent_Observacao FROM TB_Entregador WHERE ent_ID = 4")).toString(),
             QStringLiteral("MOTO"));
  }

  void duplicates_data() {
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QVariant>("exceto");
    QTest::addColumn<bool>("existe");
    // The match ignores letter case, but an accented letter is a different letter. Passing a key
    // in `exceto` leaves that row out, so "PIZZAS" against row 1 is no duplicate, while against
    // row 2 it is one.
    QTest::newRow("same name") << "PIZZAS" << QVariant() << true;
    QTest::newRow("other case") << "pizzas" << QVariant() << true;
    QTest::newRow("an accent makes another name") << "PÍZZAS" << QVariant() << false;
    QTest::newRow("its own row left out") << "PIZZAS" << QVariant(1) << false;
    QTest::newRow("another row's") << "PIZZAS" << QVariant(2) << true;
    QTest::newRow("a prefix is no duplicate") << "PIZZA" << QVariant() << false;
    QTest::newRow("apostrophe") << "D'ÁGUA" << QVariant() << false;
  }
  void duplicates() {
    QFETCH(QString, nome);
    QFETCH(QVariant, exceto);
    QFETCH(bool, existe);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    linhaCategoria(QStringLiteral("PIZZAS")).com("cat_ID", 1).insere();
    linhaCategoria(QStringLiteral("BEBIDAS")).com("cat_ID", 2).insere();
    QCOMPARE(Registro::existeOutro(Categoria::tabela(), QStringLiteral("cat_Categoria"), nome, exceto), existe);
    // The same lookup through the connection named by `kCnAuxiliar` must give the same answer.
    QCOMPARE(Registro::existeOutro(Categoria::tabela(), QStringLiteral("cat_Categoria"), nome, exceto, kCnAuxiliar),
             existe);
  }

  void dialogQueries_data() {
    QTest::addColumn<QString>("prefixo");
    QTest::addColumn<QStringList>("lista");
    // With an empty prefix every row comes back, in key order.
    QTest::newRow("everything") << "" << QStringList{"1 PIZZAS",    "2 pizzas doces", "3 D'ÁGUA",
                                                     "4 100% SUCO", "5 PI_A",         "6 PÃO"};
    // The prefix match ignores case, and in 666 it does so for accented letters too. An unaccented
    // "pao" does not find PÃO.
    QTest::newRow("either case") << "Pi" << QStringList{"1 PIZZAS", "2 pizzas doces", "5 PI_A"};
    QTest::newRow("accents") << "pão" << QStringList{"6 PÃO"};
    QTest::newRow("accented letter in either case") << "pÃo" << QStringList{"6 PÃO"};
    QTest::newRow("an accent is a letter of its own") << "pao" << QStringList{};
    QTest::newRow("apostrophe") << "d'" << QStringList{"3 D'ÁGUA"};
    // % and _ are matched as themselves, not as LIKE wildcards: "%" matches nothing, and "PI_"
    // finds PI_A but not PIZZAS.
    QTest::newRow("percent is itself") << "%" << QStringList{};
    QTest::newRow("percent inside") << "100%" << QStringList{"4 100% SUCO"};
    QTest::newRow("underscore is itself") << "PI_" << QStringList{"5 PI_A"};
    QTest::newRow("a backslash") << "\\" << QStringList{};
    // The text is passed as a bound value, so it only fails to match. The count just below shows
    // all six rows are still there.
    QTest::newRow("a quote and a comment") << "'; DROP TABLE TB_Categoria; --" << QStringList{};
  }
  void dialogQueries() {
    QFETCH(QString, prefixo);
    QFETCH(QStringList, lista);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    const QStringList nomes_ = {"PIZZAS", "pizzas doces", "D'ÁGUA", "100% SUCO", "PI_A", "PÃO"};
    for (int i = 0; i < nomes_.size(); ++i) linhaCategoria(nomes_[i]).com("cat_ID", i + 1).insere();
    QCOMPARE(nomes(Localizar::filtro(Categoria::consulta(), prefixo)), lista);
    QCOMPARE(Registro::contagem(Categoria::tabela()), 6);
    // `porChave` selects the single row with key 3, whose name holds an apostrophe.
    Recordset rs(Localizar::porChave(Categoria::consulta(), 3).texto,
                 Localizar::porChave(Categoria::consulta(), 3).valores);
    QCOMPARE(rs.RecordCount(), 1);
    QCOMPARE(rs.text(QStringLiteral("cat_Categoria")), QStringLiteral("D'ÁGUA"));
  }

  void categoryInUseAndRenamed() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    linhaCategoria(QStringLiteral("PIZZAS")).com("cat_ID", 1).insere();
    linhaCategoria(QStringLiteral("BEBIDAS")).com("cat_ID", 2).insere();
    linhaCategoria(QStringLiteral("VAZIA")).com("cat_ID", 3).insere();
    linhaProduto(QStringLiteral("pizzas"), QStringLiteral("MUSSARELA"), 30).insere();
    linhaProduto(QStringLiteral("PIZZAS"), QStringLiteral("CALABRESA"), 32).insere();
    linhaProduto(QStringLiteral("BEBIDAS"), QStringLiteral("SUCO"), 8).insere();
    // Products are counted by category name regardless of case, so "pizzas" and "PIZZAS" both
    // count toward category 1. A category with no products, or a key with no row, gives 0.
    QCOMPARE(Categoria::produtosDaCategoria(1), 2);
    QCOMPARE(Categoria::produtosDaCategoria(3), 0);
    QCOMPARE(Categoria::produtosDaCategoria(99), 0);
    {
      // The Transaction is left without a commit, so the two renamed products go back to "PIZZAS",
      // as the next count shows.
      Transaction t;
      QCOMPARE(Categoria::levaNomeAosProdutos(1, QStringLiteral("PIZZAS SALGADAS")), 2);
      // Rolled back with the rest of the save.
    }
    QCOMPARE(ValorUnico(QStringLiteral("SELECT count(*) FROM TB_Produto WHERE pro_Categoria = 'PIZZAS'")).toInt(), 2);
    // The rename of the products runs inside the save's own transaction and is kept with it. The
    // changed products also get fl_sincroniza set to 'S', while SUCO, not renamed, keeps null,
    // shown as '-'.
    Registro::altera(Categoria::tabela(), 1, {{QStringLiteral("cat_Categoria"), "PIZZAS SALGADAS"}},
                     [] { Categoria::levaNomeAosProdutos(1, QStringLiteral("PIZZAS SALGADAS")); });
    QCOMPARE(ValorUnico(QStringLiteral("SELECT group_concat(pro_Produto || '=' || pro_Categoria || '/' || "
                                       "ifnull(fl_sincroniza, '-'), ' ') FROM TB_Produto"))
                 .toString(),
             QStringLiteral("MUSSARELA=PIZZAS SALGADAS/S CALABRESA=PIZZAS SALGADAS/S SUCO=BEBIDAS/-"));
    // Still 2, because the count now goes by the new name that the products carry.
    QCOMPARE(Categoria::produtosDaCategoria(1), 2);
  }
};

FRUMENTO_CORE_TEST_MAIN(TstRegistro)
#include "tst_registro.moc"
