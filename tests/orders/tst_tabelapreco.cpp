#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QTreeWidget>

#include "core/Dados.h"
#include "core/Globals.h"
#include "orders/FrmTabela_Preco.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "tests/common/TestSupport.h"
#include "ui/Formularios.h"

namespace {

// Category and price are QVariants so a test can store a null in either column.
void produto(int id, const QVariant& categoria, const QString& nome, const QVariant& preco,
             const QString& descricao = QString()) {
  Executa("INSERT INTO TB_Produto (pro_ID, pro_Categoria, pro_Produto, pro_Preco, pro_Descricao) VALUES (?,?,?,?,?)",
          {id, categoria, nome, preco, descricao});
}

void cardapio() {
  // A null double, so Achocolatado has no price and its price cell stays empty in the expected
  // rows.
  const QVariant semPreco(QMetaType::fromType<double>());
  produto(1, "Pizzas", "Calabresa", 45.5, QString::fromUtf8("calabresa e cebola"));
  // "Pizzas" and "PIZZAS" must merge into the single combo entry PIZZAS.
  produto(2, "PIZZAS", "Portuguesa", 1234.5);
  produto(3, QString::fromUtf8("Bebidas Lácteas"), "Achocolatado", semPreco);
  produto(4, QString::fromUtf8("BEBIDAS LÁCTEAS"), "Vitamina", 0);
  produto(5, QString::fromUtf8("bebidas lácteas"), "Iogurte", 8);
  produto(6, QString::fromUtf8("açaí"), "Tigela", 12.9);
  produto(7, QVariant(QMetaType::fromType<QString>()), "Avulso", 3);
}

// Returns column c of every top-level item in list order.
QStringList coluna(QTreeWidget* l, int c) {
  QStringList out;
  for (int i = 0; i < l->topLevelItemCount(); ++i) out << l->topLevelItem(i)->text(c);
  return out;
}

// Picks an entry with the keyboard, as the operator does.
void escolhe(QComboBox* cbo, const QString& entrada) {
  // Focus first so the keys reach the combo; Home goes to the first entry, then Down runs until
  // the text matches, stopping at the last entry if none does.
  cbo->setFocus();
  QTest::keyClick(cbo, Qt::Key_Home);
  while (cbo->currentText() != entrada && cbo->currentIndex() < cbo->count() - 1) QTest::keyClick(cbo, Qt::Key_Down);
}

FrmTabela_Preco* abreTabela() {
  // Null when the registry gives no FrmTabela_Preco.
  auto* t = qobject_cast<FrmTabela_Preco*>(FormRegistry::instance(WindowName::frmTabela_Preco));
  if (!t) return nullptr;
  t->show();
  // Null if the window is not exposed in time, so callers only need to check one pointer.
  return QTest::qWaitForWindowExposed(t) ? t : nullptr;
}

// The price list over a program folder whose products are those of cardapio().
FrmTabela_Preco* abreComCardapio(TestProgram& p) {
  // Without a started program there is no folder for the database, so nothing is seeded.
  if (!p.runMain()) return nullptr;
  p.openDatabase();
  cardapio();
  return abreTabela();
}

}  // namespace

class TstTabelaPreco : public QObject {
  Q_OBJECT
 private slots:
  void init() { MessageBox::clear(); }

  void listsByCategory_data() {
    QTest::addColumn<QStringList>("escolhas");  // chosen one after the other; the last one counts
    QTest::addColumn<QStringList>("produtos");
    QTest::addColumn<QStringList>("precos");
    // Products are expected in descending name order, whatever their category.
    const QStringList todos = {"Vitamina", "Tigela", "Portuguesa", "Iogurte", "Calabresa", "Avulso", "Achocolatado"};
    // Prices use a dot for thousands and a comma for decimals: 1234.5 gives "R$ 1.234,50", 0 gives
    // "R$ 0,00" and a null price gives an empty cell.
    const QStringList todosPrecos = {"R$ 0,00", "R$ 12,90", "R$ 1.234,50", "R$ 8,00", "R$ 45,50", "R$ 3,00", ""};
    QTest::newRow("on opening") << QStringList{} << todos << todosPrecos;
    QTest::newRow("accented category in any case")
        << QStringList{QString::fromUtf8("BEBIDAS LÁCTEAS")} << QStringList{"Vitamina", "Iogurte", "Achocolatado"}
        << QStringList{"R$ 0,00", "R$ 8,00", ""};
    QTest::newRow("lower-case accented category")
        << QStringList{QString::fromUtf8("AÇAÍ")} << QStringList{"Tigela"} << QStringList{"R$ 12,90"};
    QTest::newRow("category in two cases")
        << QStringList{"PIZZAS"} << QStringList{"Portuguesa", "Calabresa"} << QStringList{"R$ 1.234,50", "R$ 45,50"};
    QTest::newRow("all again") << QStringList{"PIZZAS", "TODOS"} << todos << todosPrecos;
  }
  void listsByCategory() {
    QFETCH(QStringList, escolhas);
    QFETCH(QStringList, produtos);
    QFETCH(QStringList, precos);
    TestProgram p;
    FrmTabela_Preco* t = abreComCardapio(p);
    QVERIFY(t);
    QStringList entradas;
    for (int i = 0; i < t->cboCategoria->count(); ++i) entradas << t->cboCategoria->itemText(i);
    QCOMPARE(entradas,
             (QStringList{"TODOS", QString::fromUtf8("AÇAÍ"), QString::fromUtf8("BEBIDAS LÁCTEAS"), "PIZZAS"}));
    // A non-editable combo lets escolhe reach only existing entries.
    QVERIFY(!t->cboCategoria->isEditable());
    QCOMPARE(t->lstTabela_Preco->headerItem()->text(1), QString::fromUtf8("Descrição"));
    for (const QString& e : escolhas) escolhe(t->cboCategoria, e);
    QCOMPARE(coluna(t->lstTabela_Preco, 0), produtos);
    QCOMPARE(coluna(t->lstTabela_Preco, 2), precos);
    // Only Calabresa has a description, so only its row is checked.
    if (produtos.contains("Calabresa"))
      QCOMPARE(coluna(t->lstTabela_Preco, 1).at(produtos.indexOf("Calabresa")),
               QString::fromUtf8("calabresa e cebola"));
    QVERIFY(MessageBox::shown().isEmpty());
    t->unload();
  }

  void sameCategoryChosenAgainReloads() {
    TestProgram p;
    FrmTabela_Preco* t = abreComCardapio(p);
    QVERIFY(t);
    escolhe(t->cboCategoria, "PIZZAS");
    // Added after the first load, in lower case; it can appear only if picking the same entry
    // again queries the table anew.
    produto(8, "pizzas", "Margherita", 40);
    // PIZZAS picked again from the open list.
    t->cboCategoria->showPopup();
    QTRY_VERIFY(t->cboCategoria->view()->isVisible());
    // Return on the open view picks its current entry, which is still PIZZAS.
    QTest::keyClick(t->cboCategoria->view(), Qt::Key_Return);
    QCOMPARE(t->cboCategoria->currentText(), QStringLiteral("PIZZAS"));
    QCOMPARE(coluna(t->lstTabela_Preco, 0), (QStringList{"Portuguesa", "Margherita", "Calabresa"}));
    t->unload();
  }

  void staysOpenWhileTheMessageDialogIs() {
    TestProgram p;
    QVERIFY(p.runMain());
    FrmTabela_Preco* t = abreTabela();
    QVERIFY(t);
    // The hover images start hidden; hovering imgClose_Over shows imgClose, which is then clicked.
    QVERIFY(t->imgMax_Over->isHidden() && t->imgMin_Over->isHidden());
    auto* mensagem = new Form(QStringLiteral("frmMensagem"));
    mensagem->show();
    auto clicaFechar = [t] {
      QTest::mouseMove(t->imgClose_Over, QPoint(5, 5));
      QTRY_VERIFY(t->imgClose->isVisible());
      QTest::mouseClick(t->imgClose, Qt::LeftButton);
    };
    clicaFechar();
    const auto boxes = MessageBox::takeShown();
    // While frmMensagem is open, closing shows exactly one Information box and the form stays
    // registered.
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, QStringLiteral("A janela de mensagem ainda esta aberta."));
    QCOMPARE(boxes[0].title, QStringLiteral("Frumento"));
    QCOMPARE(boxes[0].style, int(MessageBox::Information));
    QCOMPARE(RetornaFormulario(WindowName::frmTabela_Preco), t);
    // Esc does nothing here.
    QTest::keyClick(t, Qt::Key_Escape);
    QCOMPARE(RetornaFormulario(WindowName::frmTabela_Preco), t);
    mensagem->unload();
    // Wait until the message window is gone before the second close, which must now succeed.
    QTRY_COMPARE(RetornaFormulario(WindowName::frmMensagem), nullptr);
    clicaFechar();
    QTRY_COMPARE(RetornaFormulario(WindowName::frmTabela_Preco), nullptr);
    QVERIFY(MessageBox::shown().isEmpty());
  }

  void opensWithOnlyAllWhenTheDatabaseFails() {
    TestProgram p;
    QVERIFY(p.runMain());
    strCaminhoBanco = p.folder() + QStringLiteral("/sem-banco/");
    FrmTabela_Preco* t = abreTabela();
    QVERIFY(t);
    QCOMPARE(t->cboCategoria->count(), 1);
    QCOMPARE(t->cboCategoria->currentText(), QStringLiteral("TODOS"));
    QCOMPARE(t->lstTabela_Preco->topLevelItemCount(), 0);
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].style, int(MessageBox::Critical));
    t->unload();
  }
};

FRUMENTO_TEST_MAIN(TstTabelaPreco)
#include "tst_tabelapreco.moc"
