/*
 * Tests the product and client list reports. Each test opens a fresh database through TestProgram
 * and inserts rows with the linhaProduto and linhaCliente builders. It then calls imprimePelaOpcao
 * with the window, the ordering option's object name and the preview's name, and reads the
 * preview's pages by section and field name. The data rows map each ordering option to the exact
 * sequence of codes or names it must print. init and cleanup bracket every test, so no clock,
 * recorded box, preview or report window carries over to the next one.
 */
#include <QPointer>
#include <QRadioButton>

#include "platform/Clock.h"
#include "reports/FrmRelatorio_Cliente.h"
#include "reports/FrmRelatorio_Produto.h"
#include "tests/common/TestSupport.h"
#include "tests/reports/RelatorioTeste.h"

using namespace relatorio_teste;

namespace {

// Four products chosen to separate the orderings. "BEBIDAS" and "bebidas" tie once case is
// ignored, "ÁGUA" starts with an accented letter, and the prices 8, 12.5, 30 and 1234.5 sort
// differently as numbers than as text. As text "1234.5" < "30" < "8"; the Preço row expects 4, 2,
// 1, 3, the numeric order.
void produtos() {
  linhaProduto(QStringLiteral("PIZZAS"), QStringLiteral("MUSSARELA"), 30.00).com("pro_ID", 1).insere();
  linhaProduto(QStringLiteral("BEBIDAS"), QStringLiteral("ÁGUA"), 12.50)
      .com("pro_ID", 2)
      .com("pro_Descricao", QStringLiteral("500 ML"))
      .insere();
  linhaProduto(QStringLiteral("bebidas"), QStringLiteral("COCA-COLA"), 1234.5).com("pro_ID", 3).insere();
  linhaProduto(QStringLiteral("ESFIHAS"), QStringLiteral("ESFIHA DE CARNE"), 8).com("pro_ID", 4).insere();
}

// Five clients. Three were born in January (BRUNO 1985, ANA 1990, ELZA 2000), CARLA was born in
// May and DAVI has no birth date. The phones are texts whose numeric and textual orders differ:
// "99999-1111" sorts after "5555-6666".
void clientes() {
  linhaCliente(QStringLiteral("3333-4444"), QStringLiteral("ANA"))
      .com("cli_ID", 1)
      .com("cli_Data_Nasc", "1990-01-25")
      .insere();
  linhaCliente(QStringLiteral("99999-1111"), QStringLiteral("BRUNO"))
      .com("cli_ID", 2)
      .com("cli_Data_Nasc", "1985-01-03")
      .insere();
  linhaCliente(QStringLiteral("2222-3333"), QStringLiteral("CARLA"))
      .com("cli_ID", 3)
      .com("cli_Data_Nasc", "1990-05-17")
      .insere();
  linhaCliente(QStringLiteral("4444-5555"), QStringLiteral("DAVI")).com("cli_ID", 4).sem("cli_Data_Nasc").insere();
  linhaCliente(QStringLiteral("5555-6666"), QStringLiteral("ELZA"))
      .com("cli_ID", 5)
      .com("cli_Data_Nasc", "2000-01-01")
      .insere();
}

}  // namespace

class TstRelatorioListas : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    MessageBox::clear();
    // The clock is fixed to January 2027, so the January birthdays are this month's ones for the
    // Aniversariantes ordering.
    Clock::setFixed(QDateTime(QDate(2027, 1, 10), QTime(9, 0)));
  }
  void cleanup() {
    fechaPrevias();
    // Both report windows are unloaded when they exist, so the next test's window starts from its
    // designed state.
    for (WindowName n : {WindowName::frmRelatorio_Produto, WindowName::frmRelatorio_Cliente})
      if (auto* f = qobject_cast<Form*>(FormRegistry::find(n))) f->unload();
  }

  void productList_data() {
    QTest::addColumn<QString>("opcao");
    QTest::addColumn<QStringList>("codigos");
    QTest::newRow("Código") << "optCodigo" << QStringList{"1", "2", "3", "4"};
    // Categories compare without regard to case; ties keep the code order.
    QTest::newRow("Categoria") << "optCategoria" << QStringList{"2", "3", "4", "1"};
    // Product names sort with ÁGUA first, ahead of COCA-COLA, rather than after every unaccented
    // name.
    QTest::newRow("Produto") << "optProduto" << QStringList{"2", "3", "4", "1"};
    QTest::newRow("Preço") << "optPreco" << QStringList{"4", "2", "1", "3"};
  }
  void productList() {
    QFETCH(QString, opcao);
    QFETCH(QStringList, codigos);
    TestProgram p;
    p.openDatabase();
    produtos();
    ReportPreview* r = imprimePelaOpcao(WindowName::frmRelatorio_Produto, opcao, QStringLiteral("drpRel_Produtos"));
    QVERIFY(r);
    QCOMPARE(r->report().orientation, ReportOrientation::Landscape);
    // Section4 carries the report's title.
    QCOMPARE(texto(r->pages(), "Section4", "Label2"), QStringLiteral("Relatório Todos Produtos"));
    QCOMPARE(textos(r->pages(), "Section1", "Text1"), codigos);
    const QStringList precos = textos(r->pages(), "Section1", "Text5");
    const QMap<QString, QString> precoDe{{"1", "R$ 30,00"}, {"2", "R$ 12,50"}, {"3", "R$ 1.234,50"}, {"4", "R$ 8,00"}};
    // Each printed price must sit on the row of its own code, so the price column follows the
    // chosen ordering. Code 3 also checks the thousands separator: "R$ 1.234,50".
    for (int i = 0; i < codigos.size(); ++i) QCOMPARE(precos.value(i), precoDe.value(codigos[i]));
    // Product 2's description is looked up at whatever position code "2" takes in this ordering.
    QCOMPARE(textos(r->pages(), "Section1", "Text3").value(codigos.indexOf("2")), QStringLiteral("500 ML"));
  }

  void clientList_data() {
    QTest::addColumn<QString>("opcao");
    QTest::addColumn<QStringList>("nomes");
    QTest::newRow("Código") << "optCodigo" << QStringList{"ANA", "BRUNO", "CARLA", "DAVI", "ELZA"};
    // Phones compare as text, so BRUNO's "99999-1111" comes last.
    QTest::newRow("Telefone") << "optTelefone" << QStringList{"CARLA", "ANA", "DAVI", "ELZA", "BRUNO"};
    // The birthdays of January, oldest first; no one without a birth date.
    QTest::newRow("Aniversariantes") << "optAniversariante" << QStringList{"BRUNO", "ANA", "ELZA"};
  }
  void clientList() {
    QFETCH(QString, opcao);
    QFETCH(QStringList, nomes);
    TestProgram p;
    p.openDatabase();
    clientes();
    ReportPreview* r = imprimePelaOpcao(WindowName::frmRelatorio_Cliente, opcao, QStringLiteral("drpRel_Clientes"));
    QVERIFY(r);
    QCOMPARE(texto(r->pages(), "Section4", "Label2"), QStringLiteral("Relatório Todos Clientes"));
    QCOMPARE(textos(r->pages(), "Section1", "Text6"), nomes);
    const QStringList nascimentos = textos(r->pages(), "Section1", "Text10");
    // DAVI's missing birth date prints as an empty text; the others print as dd/MM/yyyy.
    const QMap<QString, QString> nascimentoDe{
        {"ANA", "25/01/1990"}, {"BRUNO", "03/01/1985"}, {"CARLA", "17/05/1990"}, {"DAVI", ""}, {"ELZA", "01/01/2000"}};
    for (int i = 0; i < nomes.size(); ++i) QCOMPARE(nascimentos.value(i), nascimentoDe.value(nomes[i]));
  }

  // Answering No to the question prints nothing. Every ordering option ends unchecked, the window
  // stays open, and exactly one box was shown.
  void answeringNoPrintsNothing() {
    TestProgram p;
    p.openDatabase();
    clientes();
    QPointer<FrmRelatorio_Cliente> f =
        qobject_cast<FrmRelatorio_Cliente*>(FormRegistry::instance(WindowName::frmRelatorio_Cliente));
    f->show();
    MessageBox::setNextAnswer(MessageBox::No);
    QTest::mouseClick(f->optNome, Qt::LeftButton);
    QCOMPARE(textos(MessageBox::takeShown()), QStringList{"Deseja visualizar o relatório?"});
    for (QRadioButton* o : f->findChildren<QRadioButton*>()) QVERIFY2(!o->isChecked(), qPrintable(o->objectName()));
    QVERIFY(f && f->isVisible());
    QVERIFY(!previa(QStringLiteral("drpRel_Clientes")));
  }

  // With no products the report still has one page, with no detail rows but with the column
  // headers of Section2.
  void emptyTablePrintsTheHeadersOnly() {
    TestProgram p;
    p.openDatabase();
    ReportPreview* r = imprimePelaOpcao(WindowName::frmRelatorio_Produto, QStringLiteral("optPreco"),
                                        QStringLiteral("drpRel_Produtos"));
    QVERIFY(r);
    QCOMPARE(r->pages().count(), 1);
    QVERIFY(textos(r->pages(), "Section1", "Text1").isEmpty());
    QCOMPARE(texto(r->pages(), "Section2", "Label6"), QStringLiteral("Preço"));
  }
};

FRUMENTO_TEST_MAIN(TstRelatorioListas)
#include "tst_relatoriolistas.moc"
