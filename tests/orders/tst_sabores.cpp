/*
 * Tests the flavour pickers, four windows that chain one into the next, and what the order window
 * gets when a chain ends. Two helpers map a picker number from 1 to 4 to its window name and to
 * the function that returns that window. escolhe queues one naJanela handler per picker before the
 * order window's "&Novo" is clicked: each picker but the last gets a tick, and the last ends the
 * chain. Each test first seeds categories and products, then checks one thing: how the four
 * pickers differ, the text, price and category handed back, a chain left without a choice, the
 * remembered category, search and category matching, or a product without a price.
 */
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <memory>

#include "core/Dados.h"
#include "core/Globals.h"
#include "orders/FrmPedido.h"
#include "orders/FrmSelecionar_Sabor.h"
#include "platform/Clock.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "tests/common/TestSupport.h"
#include "tests/orders/DialogosTeste.h"

using namespace dialogos;

namespace {

// The box text expected whenever a product with no price is ticked or chosen to end a chain;
// produtoSemPreco compares it with the boxes MessageBox recorded.
const QString kSemPreco = QStringLiteral("Este produto não tem preço cadastrado e não pode ser escolhido como sabor.");

// Indexes a four-entry array with k - 1, so k must be 1 to 4; k = 3 gives frmSelecionar_Sabor3.
WindowName nomeDoSabor(int k) {
  const WindowName nomes[] = {WindowName::frmSelecionar_Sabor, WindowName::frmSelecionar_Sabor2,
                              WindowName::frmSelecionar_Sabor3, WindowName::frmSelecionar_Sabor4};
  return nomes[k - 1];
}

// Same mapping as nomeDoSabor, but to the function that returns each picker's window; k = 1 calls
// frmSelecionar_Sabor and returns its result.
FrmSelecionar_Sabor* sabor(int k) {
  FrmSelecionar_Sabor* (*const instancias[])() = {frmSelecionar_Sabor, frmSelecionar_Sabor2, frmSelecionar_Sabor3,
                                                  frmSelecionar_Sabor4};
  return instancias[k - 1]();
}

// Column 0 of the top-level items in display order, so a comparison checks the sort order as well
// as the contents.
QStringList nomes(QTreeWidget* lista) {
  QStringList out;
  for (int i = 0; i < lista->topLevelItemCount(); ++i) out << lista->topLevelItem(i)->text(0);
  return out;
}

// Every entry of the combo in index order, including any entry the form adds after the categories.
QStringList itensDaLista(QComboBox* c) {
  QStringList out;
  for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
  return out;
}

// Chooses a category with the keyboard, as the operator does.
void escolheCategoria(QComboBox* c, const QString& categoria) {
  // Home goes to the first entry, then Down steps until the text matches; the loop stops after
  // count() steps, so a missing category ends in a failed QCOMPARE instead of an endless loop.
  c->setFocus();
  QTest::keyClick(c, Qt::Key_Home);
  for (int i = 0; i < c->count() && c->currentText() != categoria; ++i) QTest::keyClick(c, Qt::Key_Down);
  QCOMPARE(c->currentText(), categoria);
}

// True while the registry still holds a window of that name, which is how the tests tell an open
// picker from a closed one.
bool carregado(WindowName nome) { return FormRegistry::find(nome) != nullptr; }

// The item widgets that are enabled or disabled together; abandono checks that each is enabled
// exactly when at least one flavour was ticked.
QList<QWidget*> caixasDoItem(FrmPedido* w) {
  return {w->btnTrocar, w->txtProduto, w->txtPreco, w->txtQuantidade, w->txtPreco_Total};
}

}  // namespace

// Every slot runs against a new program made by init; m_p owns it and cleanup passes it to
// encerra.
class TstSabores : public QObject {
  Q_OBJECT

  std::unique_ptr<TestProgram> m_p;

  // Picks the flavours in the chain opened by the order window's "&Novo":
  // every name but the last is ticked; the last is chosen with `como`.
  void escolhe(const QStringList& escolhas, const QString& como = QStringLiteral("enter")) {
    // Name i goes to picker i + 1, so with three names pickers 1 and 2 get ticks and picker 3 ends
    // the chain; the lambda copies nome, ultimo and como because it runs after this loop has
    // returned.
    for (int i = 0; i < escolhas.size(); ++i) {
      const bool ultimo = i == escolhas.size() - 1;
      const QString nome = escolhas[i];
      naJanela<FrmSelecionar_Sabor>(this, nomeDoSabor(i + 1), [=](FrmSelecionar_Sabor* s) {
        if (!ultimo) {
          marca(s->lstProduto, nome);
          return;
        }
        clica(s->lstProduto, nome);
        if (como == QStringLiteral("enter")) {
          // "enter" presses Return in the list, "duplo" double-clicks the row 120 pixels in from
          // its left edge at its vertical centre, and any other value clicks Procurar.
          QTest::keyClick(s->lstProduto, Qt::Key_Return);
        } else if (como == QStringLiteral("duplo")) {
          const QRect r = s->lstProduto->visualItemRect(entrada(s->lstProduto, nome));
          QTest::mouseDClick(s->lstProduto->viewport(), Qt::LeftButton, Qt::NoModifier,
                             QPoint(r.left() + 120, r.center().y()));
        } else {
          QTest::mouseClick(s->btnProcurar1, Qt::LeftButton);
        }
      });
    }
  }

 private slots:
  // A new program for each test, so the products one test adds never reach the next.
  void init() { m_p = programa(); }
  void cleanup() { encerra(this, m_p); }

  // One row per picker, giving what differs between them: instruction text, whether hint label
  // Label4 exists, list base colour (invalid means a plain QTreeWidget's), the background pixel,
  // check boxes, full and searched order, the title of the empty-list box, whether the category is
  // remembered and whether Command1 shows. Picker 1 sorts by name; pickers 2 to 4 sort by
  // category, then name: CALDO DE CANA (BEBIDAS), BOLO (DOCES), CALABRESA, MUSSARELA (PIZZAS).
  void diferencas_data() {
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("instrucao");
    QTest::addColumn<bool>("dica");
    QTest::addColumn<QColor>("corLista");
    QTest::addColumn<QColor>("fundo");
    QTest::addColumn<bool>("caixas");
    QTest::addColumn<QStringList>("todos");
    QTest::addColumn<QStringList>("busca");
    QTest::addColumn<QString>("tituloSemProduto");
    QTest::addColumn<bool>("lembra");
    QTest::addColumn<bool>("command1");
    const QStringList porNome = {"BOLO", "CALABRESA", "CALDO DE CANA", "MUSSARELA"};
    const QStringList porCategoria = {"CALDO DE CANA", "BOLO", "CALABRESA", "MUSSARELA"};
    const QStringList buscaPorNome = {"CALABRESA", "CALDO DE CANA"};
    const QStringList buscaNaTabela = {"CALDO DE CANA", "CALABRESA"};
    const QString e = QStringLiteral("Selecione o PRODUTO e Tecle ENTER");
    const QColor cinza(224, 224, 224);
    QTest::newRow("picker 1") << 1 << "Selecione o PRODUTO Tecle ENTER" << true << QColor() << QColor(Qt::white) << true
                              << porNome << buscaPorNome << "Produto" << true << false;
    QTest::newRow("picker 2") << 2 << e << true << QColor(192, 255, 192) << cinza << true << porCategoria
                              << buscaNaTabela << "Produto" << false << false;
    QTest::newRow("picker 3") << 3 << e << true << QColor(255, 224, 192) << cinza << true << porCategoria
                              << buscaNaTabela << "Produto" << false << true;
    QTest::newRow("picker 4") << 4 << e << false << QColor(192, 192, 255) << cinza << false << porCategoria
                              << buscaNaTabela << "Frumento" << false << true;
  }
  void diferencas() {
    QFETCH(int, k);
    QFETCH(QString, instrucao);
    QFETCH(bool, dica);
    QFETCH(QColor, corLista);
    QFETCH(QColor, fundo);
    QFETCH(bool, caixas);
    QFETCH(QStringList, todos);
    QFETCH(QStringList, busca);
    QFETCH(QString, tituloSemProduto);
    QFETCH(bool, lembra);
    QFETCH(bool, command1);
    for (const char* c : {"PIZZAS", "BEBIDAS", "VAZIA", "DOCES"}) categoria(QString::fromLatin1(c));
    produto(QStringLiteral("PIZZAS"), QStringLiteral("MUSSARELA"), 28.0);
    produto(QStringLiteral("BEBIDAS"), QStringLiteral("CALDO DE CANA"), 6.0);
    produto(QStringLiteral("PIZZAS"), QStringLiteral("CALABRESA"), 30.0);
    produto(QStringLiteral("DOCES"), QStringLiteral("BOLO"), 9.0);
    strUltimaCategoria.clear();

    FrmSelecionar_Sabor* s = sabor(k);
    const WindowName nome = nomeDoSabor(k);
    QCOMPARE(s->objectName(), nome);
    QCOMPARE(s->posicao(), k);
    s->show();
    QVERIFY(QTest::qWaitForWindowExposed(s));
    QCOMPARE(itensDaLista(s->cboCategoria), QStringList({"BEBIDAS", "DOCES", "PIZZAS", "VAZIA", "TODOS"}));
    QCOMPARE(s->cboCategoria->currentText(), QStringLiteral("TODOS"));
    QCOMPARE(s->Label3->text(), instrucao);
    QCOMPARE(s->findChild<QLabel*>(QStringLiteral("Label4")) != nullptr, dica);
    QCOMPARE(s->lstProduto->palette().color(QPalette::Base),
             corLista.isValid() ? corLista : QTreeWidget().palette().color(QPalette::Base));
    // Samples the middle of the eighth pixel row of a grab to check the form's own background,
    // white only on picker 1.
    QCOMPARE(s->grab().toImage().pixelColor(s->width() / 2, 8), fundo);
    QCOMPARE(nomes(s->lstProduto), todos);
    QCOMPARE(bool(s->lstProduto->topLevelItem(0)->flags() & Qt::ItemIsUserCheckable), caixas);
    QCOMPARE(s->lstProduto->topLevelItem(0)->data(0, Qt::CheckStateRole).isValid(), caixas);

    s->txtProduto->setFocus();
    // Lowercase typing shows up as upper case; "cal" keeps CALABRESA and CALDO DE CANA, in the
    // picker's own sort order.
    QTest::keyClicks(s->txtProduto, QStringLiteral("cal"));
    QCOMPARE(s->txtProduto->text(), QStringLiteral("CAL"));
    QCOMPARE(nomes(s->lstProduto), busca);

    QTest::keyClick(s, Qt::Key_Escape);  // Esc closes no picker
    QVERIFY(carregado(nome));
    // Only pickers 1 to 3 have Label4, and a click on it shows a single OkOnly box titled
    // Frumento.
    if (dica) {
      QTest::mouseClick(s->Label4, Qt::LeftButton);
      const auto caixa = MessageBox::takeShown();
      QCOMPARE(caixa.size(), 1);
      QCOMPARE(caixa[0].text,
               QStringLiteral("Marque a Caixa de Seleção ao Lado do Produto para acrescentrar mais sabores"));
      QCOMPARE(caixa[0].style, int(MessageBox::OkOnly));
      QCOMPARE(caixa[0].title, QStringLiteral("Frumento"));
    }

    // A category without products: nothing to choose, and the picker stays.
    escolheCategoria(s->cboCategoria, QStringLiteral("VAZIA"));
    QCOMPARE(s->lstProduto->topLevelItemCount(), 0);
    // With an empty list, Procurar shows "Produto não cadastrado" and the picker stays open; only
    // picker 1 records VAZIA as the last category.
    QTest::mouseClick(s->btnProcurar1, Qt::LeftButton);
    const auto caixa = MessageBox::takeShown();
    QCOMPARE(caixa.size(), 1);
    QCOMPARE(caixa[0].text, QStringLiteral("Produto não cadastrado"));
    QCOMPARE(caixa[0].style, int(MessageBox::Information));
    QCOMPARE(caixa[0].title, tituloSemProduto);
    QVERIFY(carregado(nome));
    QCOMPARE(strUltimaCategoria, lembra ? QStringLiteral("VAZIA") : QString());

    // Command1 is visible only on pickers 3 and 4, where a click closes the picker; on pickers 1
    // and 2 the click leaves it open, so it is closed through its picture.
    QCOMPARE(s->Command1->isVisibleTo(s), command1);
    s->Command1->click();
    QCOMPARE(carregado(nome), !command1);
    if (!command1) fechaPelaImagem(s);
    QVERIFY(!carregado(nome));
  }

  // The price is the dearest flavour's and the category is the last flavour's: MUSSARELA 28, LOMBO
  // 31, CALABRESA 30, PORTUGUESA 30 give R$ 31,00 and PIZZAS, while CAMARÃO last gives R$ 32,50
  // and PIZZAS ESPECIAIS. 1234.5 shows as R$ 1.234,50.
  void cadeia_data() {
    QTest::addColumn<QStringList>("escolhas");
    QTest::addColumn<QString>("como");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("preco");
    QTest::addColumn<QString>("categoria");
    QTest::newRow("single product, Procurar") << QStringList{"SUCO DE LARANJA"} << "procurar"
                                              << "SUCO DE LARANJA"
                                              << "R$ 12,50"
                                              << "BEBIDAS";
    QTest::newRow("thousands in the price") << QStringList{"BARRIL DE CHOPE"} << "duplo"
                                            << "BARRIL DE CHOPE"
                                            << "R$ 1.234,50"
                                            << "BEBIDAS";
    QTest::newRow("two flavours") << QStringList{"CALABRESA", "MUSSARELA"} << "enter"
                                  << "CALABRESA / MUSSARELA"
                                  << "R$ 30,00"
                                  << "PIZZAS";
    QTest::newRow("equal prices") << QStringList{"PORTUGUESA", "CALABRESA"} << "procurar"
                                  << "PORTUGUESA / CALABRESA"
                                  << "R$ 30,00"
                                  << "PIZZAS";
    QTest::newRow("three flavours, the dearest last") << QStringList{"CALABRESA", "MUSSARELA", "CAMARÃO"} << "enter"
                                                      << "CALABRESA / MUSSARELA / CAMARÃO"
                                                      << "R$ 32,50"
                                                      << "PIZZAS ESPECIAIS";
    QTest::newRow("four flavours") << QStringList{"MUSSARELA", "LOMBO", "CALABRESA", "PORTUGUESA"} << "duplo"
                                   << "MUSSARELA / LOMBO / CALABRESA / PORTUGUESA"
                                   << "R$ 31,00"
                                   << "PIZZAS";
  }
  void cadeia() {
    QFETCH(QStringList, escolhas);
    QFETCH(QString, como);
    QFETCH(QString, texto);
    QFETCH(QString, preco);
    QFETCH(QString, categoria);
    produto(QStringLiteral("PIZZAS"), QStringLiteral("CALABRESA"), 30.0);
    produto(QStringLiteral("PIZZAS"), QStringLiteral("MUSSARELA"), 28.0);
    produto(QStringLiteral("PIZZAS"), QStringLiteral("PORTUGUESA"), 30.0);
    produto(QStringLiteral("PIZZAS ESPECIAIS"), QStringLiteral("CAMARÃO"), 32.5);
    produto(QStringLiteral("PIZZAS ESPECIAIS"), QStringLiteral("LOMBO"), 31.0);
    produto(QStringLiteral("BEBIDAS"), QStringLiteral("SUCO DE LARANJA"), 12.5);
    produto(QStringLiteral("BEBIDAS"), QStringLiteral("BARRIL DE CHOPE"), 1234.5);
    // Preset so a single product can be shown to leave strSabor1 and dblPrecoSabor1 untouched,
    // while a chain of flavours overwrites them with its joined text and price.
    strSabor1 = QStringLiteral("ANTIGO");
    dblPrecoSabor1 = Money::fromCents(100);

    FrmPedido* w = abrePedido();
    // The handlers are queued before the click that opens the chain.
    escolhe(escolhas, como);
    QTest::mouseClick(w->btnNovo, Qt::LeftButton);

    // No box was shown and all four pickers are closed, whichever picker ended the chain.
    QCOMPARE(textos(MessageBox::takeShown()), QStringList());
    for (int k = 1; k <= 4; ++k) QVERIFY(!carregado(nomeDoSabor(k)));
    QCOMPARE(w->txtProduto->text(), texto);
    QCOMPARE(w->txtPreco->text(), preco);
    QCOMPARE(w->txtQuantidade->text(), QStringLiteral("1"));
    QCOMPARE(w->txtPreco_Total->text(), preco);
    QCOMPARE(strCategoriaItem, categoria);
    if (escolhas.size() == 1) {
      QCOMPARE(strSabor1, QStringLiteral("ANTIGO"));
      QCOMPARE(dblPrecoSabor1.formatReais(), QStringLiteral("R$ 1,00"));
    } else {
      QCOMPARE(strSabor1, texto);
      QCOMPARE(dblPrecoSabor1.formatReais(), preco);
    }
    // After a choice the item boxes are open, Novo is off, Adicionar is the default and the focus
    // waits in the quantity, which starts at 1.
    for (QWidget* c : caixasDoItem(w)) QVERIFY(c->isEnabled());
    QVERIFY(!w->btnNovo->isEnabled());
    QVERIFY(w->btnAdicionar->isEnabled());
    QVERIFY(w->btnAdicionar->isDefault());
    QCOMPARE(w->focusWidget(), w->txtQuantidade);

    // Adicionar turns the boxes into one order item; with quantity 1 its total equals the price.
    QTest::mouseClick(w->btnAdicionar, Qt::LeftButton);
    const PedidoDados d = w->pedidoDados();
    QCOMPARE(d.itens.size(), 1);
    QCOMPARE(d.itens[0].categoria, categoria);
    QCOMPARE(d.itens[0].produto, texto);
    QCOMPARE(d.itens[0].total, preco);
  }

  // marcados are the ticks given before the abandoned picker, whose number is their count plus 1;
  // botaoOculto leaves through Command1, which only pickers 3 and 4 show, and otherwise through
  // the close picture.
  void abandono_data() {
    QTest::addColumn<QStringList>("marcados");
    QTest::addColumn<bool>("botaoOculto");
    QTest::newRow("picker 1 closed") << QStringList() << false;
    QTest::newRow("picker 2 closed after a tick") << QStringList{"CALABRESA"} << false;
    QTest::newRow("picker 3 by its hidden button") << QStringList{"CALABRESA", "MUSSARELA"} << true;
    QTest::newRow("picker 4 by its hidden button") << QStringList{"CALABRESA", "MUSSARELA", "LOMBO"} << true;
  }
  void abandono() {
    QFETCH(QStringList, marcados);
    QFETCH(bool, botaoOculto);
    produto(QStringLiteral("PIZZAS"), QStringLiteral("CALABRESA"), 30.0);
    produto(QStringLiteral("PIZZAS"), QStringLiteral("MUSSARELA"), 28.0);
    produto(QStringLiteral("PIZZAS"), QStringLiteral("LOMBO"), 31.0);
    FrmPedido* w = abrePedido();
    // What the item boxes held before the chain.
    w->txtProduto->setText(QStringLiteral("PUDIM"));
    w->txtPreco->setText(QStringLiteral("R$ 7,00"));

    for (int i = 0; i < marcados.size(); ++i) {
      const QString nome = marcados[i];
      naJanela<FrmSelecionar_Sabor>(this, nomeDoSabor(i + 1),
                                    [nome](FrmSelecionar_Sabor* s) { marca(s->lstProduto, nome, true); });
    }
    // Two ticks mean picker 3 is the one abandoned.
    naJanela<FrmSelecionar_Sabor>(this, nomeDoSabor(int(marcados.size()) + 1), [botaoOculto](FrmSelecionar_Sabor* s) {
      if (botaoOculto)
        s->Command1->click();
      else
        fechaPelaImagem(s);
    });
    QTest::mouseClick(w->btnNovo, Qt::LeftButton);

    for (int k = 1; k <= 4; ++k) QVERIFY(!carregado(nomeDoSabor(k)));
    QCOMPARE(textos(MessageBox::takeShown()), QStringList());
    QCOMPARE(w->txtProduto->text(), QStringLiteral("PUDIM"));
    QCOMPARE(w->txtPreco->text(), QStringLiteral("R$ 7,00"));
    // Quantity and category stay empty, yet with at least one tick the boxes open and Adicionar
    // becomes the default while the product still reads PUDIM.
    QCOMPARE(w->txtQuantidade->text(), QString());
    QCOMPARE(strCategoriaItem, QString());
    const bool algum = !marcados.isEmpty();
    for (QWidget* c : caixasDoItem(w)) QCOMPARE(c->isEnabled(), algum);
    QCOMPARE(w->btnNovo->isEnabled(), !algum);
    QCOMPARE(w->btnAdicionar->isEnabled(), algum);
    QCOMPARE(w->btnAdicionar->isDefault(), algum);
    // The flavours ticked stay in the chain's variables.
    const QString sabores[] = {strSabor1, strSabor2, strSabor3};
    for (int i = 0; i < marcados.size(); ++i) QCOMPARE(sabores[i], marcados[i]);
  }

  // Only Procurar in picker 1 stores the category; the next picker 1 opens on it, and a picker
  // later in the chain opens on picker 1's current category.
  void categoriaLembrada() {
    for (const char* c : {"BEBIDAS", "PIZZAS"}) categoria(QString::fromLatin1(c));
    produto(QStringLiteral("PIZZAS"), QStringLiteral("CALABRESA"), 30.0);
    produto(QStringLiteral("BEBIDAS"), QStringLiteral("GUARANA"), 6.0);
    produto(QStringLiteral("BEBIDAS"), QStringLiteral("AGUA"), 3.0);
    FrmPedido* w = abrePedido();
    QCOMPARE(strUltimaCategoria, QString());

    // Procurar keeps the category.
    naJanela<FrmSelecionar_Sabor>(this, nomeDoSabor(1), [](FrmSelecionar_Sabor* s) {
      QCOMPARE(s->cboCategoria->currentText(), QStringLiteral("TODOS"));
      escolheCategoria(s->cboCategoria, QStringLiteral("PIZZAS"));
      QTest::keyClick(s->cboCategoria, Qt::Key_Return);  // presses Procurar
    });
    QTest::mouseClick(w->btnNovo, Qt::LeftButton);
    QCOMPARE(w->txtProduto->text(), QStringLiteral("CALABRESA"));
    QCOMPARE(strUltimaCategoria, QStringLiteral("PIZZAS"));

    // Enter in the list does not.
    naJanela<FrmSelecionar_Sabor>(this, nomeDoSabor(1), [](FrmSelecionar_Sabor* s) {
      QCOMPARE(s->cboCategoria->currentText(), QStringLiteral("PIZZAS"));
      QCOMPARE(nomes(s->lstProduto), QStringList{"CALABRESA"});
      escolheCategoria(s->cboCategoria, QStringLiteral("BEBIDAS"));
      clica(s->lstProduto, QStringLiteral("GUARANA"));
      QTest::keyClick(s->lstProduto, Qt::Key_Return);
    });
    // Trocar opens the chain at picker 1 as Novo does.
    QTest::mouseClick(w->btnTrocar, Qt::LeftButton);
    QCOMPARE(w->txtProduto->text(), QStringLiteral("GUARANA"));
    QCOMPARE(strUltimaCategoria, QStringLiteral("PIZZAS"));

    // Nor does a tick; the next picker opens on picker 1's category.
    naJanela<FrmSelecionar_Sabor>(this, nomeDoSabor(1), [](FrmSelecionar_Sabor* s) {
      escolheCategoria(s->cboCategoria, QStringLiteral("BEBIDAS"));
      marca(s->lstProduto, QStringLiteral("AGUA"));
    });
    naJanela<FrmSelecionar_Sabor>(this, nomeDoSabor(2), [](FrmSelecionar_Sabor* s) {
      QCOMPARE(s->cboCategoria->currentText(), QStringLiteral("BEBIDAS"));
      QCOMPARE(nomes(s->lstProduto), QStringList({"AGUA", "GUARANA"}));
      QTest::mouseClick(s->btnProcurar1, Qt::LeftButton);
    });
    QTest::mouseClick(w->btnTrocar, Qt::LeftButton);
    // AGUA ticked in picker 1 and AGUA taken by Procurar in picker 2 join as "AGUA / AGUA".
    QCOMPARE(w->txtProduto->text(), QStringLiteral("AGUA / AGUA"));
    QCOMPARE(strUltimaCategoria, QStringLiteral("PIZZAS"));
  }

  // A category lists every category that starts with its name, but the search stays within the
  // exact category; clearing the search keeps that narrower list, so CHOCOLATE does not come back.
  void categoriaEBusca() {
    for (const char* c : {"PIZZA", "PIZZA DOCE", "MEIA_PORCAO", "MEIAXPORCAO", "D'OURO"})
      categoria(QString::fromLatin1(c));
    produto(QStringLiteral("PIZZA DOCE"), QStringLiteral("CHOCOLATE"), 35.0);
    produto(QStringLiteral("PIZZA"), QStringLiteral("CALABRESA"), 30.0);
    produto(QStringLiteral("MEIA_PORCAO"), QStringLiteral("FRITAS"), 15.0);
    produto(QStringLiteral("MEIAXPORCAO"), QStringLiteral("POLENTA"), 14.0);
    produto(QStringLiteral("D'OURO"), QStringLiteral("BRIGADEIRO"), 4.0);
    produto(QStringLiteral("BEBIDAS"), QStringLiteral("SUCO 100%"), 9.0);
    produto(QStringLiteral("BEBIDAS"), QStringLiteral("SUCO 1000"), 9.5);
    FrmSelecionar_Sabor* s = frmSelecionar_Sabor();
    s->show();
    QVERIFY(QTest::qWaitForWindowExposed(s));

    // A category lists every category that begins with its name...
    escolheCategoria(s->cboCategoria, QStringLiteral("PIZZA"));
    QCOMPARE(entradas(s->lstProduto), QStringList({"CALABRESA|R$ 30,00", "CHOCOLATE|R$ 35,00"}));
    // ...the search only the products of that very category.
    s->txtProduto->setFocus();
    QTest::keyClicks(s->txtProduto, QStringLiteral("c"));
    QCOMPARE(nomes(s->lstProduto), QStringList{"CALABRESA"});
    s->txtProduto->clear();
    QCOMPARE(nomes(s->lstProduto), QStringList{"CALABRESA"});

    // Names from the table are matched literally.
    escolheCategoria(s->cboCategoria, QStringLiteral("MEIA_PORCAO"));
    QCOMPARE(nomes(s->lstProduto), QStringList{"FRITAS"});
    escolheCategoria(s->cboCategoria, QStringLiteral("D'OURO"));
    QCOMPARE(nomes(s->lstProduto), QStringList{"BRIGADEIRO"});
    s->txtProduto->setFocus();
    QTest::keyClicks(s->txtProduto, QStringLiteral("bri"));
    QCOMPARE(nomes(s->lstProduto), QStringList{"BRIGADEIRO"});

    // Wildcards and the apostrophe cannot be typed; pasted, they are text.
    escolheCategoria(s->cboCategoria, QStringLiteral("TODOS"));
    s->txtProduto->clear();
    s->txtProduto->setFocus();
    // The typed characters *, %, ' and _ are dropped, leaving SUC; pasted "100%" stays literal and
    // keeps SUCO 100% but not SUCO 1000.
    QTest::keyClicks(s->txtProduto, QStringLiteral("s*%'u_c"));
    QCOMPARE(s->txtProduto->text(), QStringLiteral("SUC"));
    QCOMPARE(nomes(s->lstProduto), QStringList({"SUCO 100%", "SUCO 1000"}));
    s->txtProduto->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("100%"));
    QTest::keyClick(s->txtProduto, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(s->txtProduto->text(), QStringLiteral("100%"));
    QCOMPARE(nomes(s->lstProduto), QStringList{"SUCO 100%"});
    QCOMPARE(textos(MessageBox::takeShown()), QStringList());
  }

  // MISTA is stored with a null price, which the list shows as an empty price column.
  void produtoSemPreco() {
    produto(QStringLiteral("PIZZAS"), QStringLiteral("CALABRESA"), 30.0);
    produto(QStringLiteral("PIZZAS"), QStringLiteral("MISTA"), QVariant());
    FrmPedido* w = abrePedido();

    // No flavour without a price, ticked or ending a chain: the picker says
    // so and stays open.
    naJanela<FrmSelecionar_Sabor>(this, nomeDoSabor(1), [this](FrmSelecionar_Sabor* s) {
      QCOMPARE(entradas(s->lstProduto), QStringList({"CALABRESA|R$ 30,00", "MISTA|"}));
      marca(s->lstProduto, QStringLiteral("MISTA"));
      QCOMPARE(textos(MessageBox::takeShown()), QStringList{kSemPreco});
      QVERIFY(!carregado(nomeDoSabor(2)));
      QVERIFY(carregado(nomeDoSabor(1)));
      QCOMPARE(entrada(s->lstProduto, QStringLiteral("MISTA"))->checkState(0), Qt::Unchecked);
      naJanela<FrmSelecionar_Sabor>(this, nomeDoSabor(2), [](FrmSelecionar_Sabor* s2) {
        clica(s2->lstProduto, QStringLiteral("MISTA"));
        QTest::keyClick(s2->lstProduto, Qt::Key_Return);
        QCOMPARE(textos(MessageBox::takeShown()), QStringList{kSemPreco});
        QVERIFY(carregado(nomeDoSabor(2)));
        // Up moves from MISTA to CALABRESA, the row above it, so Return ends the chain as
        // "CALABRESA / CALABRESA" at R$ 30,00.
        QTest::keyClick(s2->lstProduto, Qt::Key_Up);
        QTest::keyClick(s2->lstProduto, Qt::Key_Return);
      });
      marca(s->lstProduto, QStringLiteral("CALABRESA"));
    });
    QTest::mouseClick(w->btnNovo, Qt::LeftButton);
    QCOMPARE(w->txtProduto->text(), QStringLiteral("CALABRESA / CALABRESA"));
    QCOMPARE(w->txtPreco->text(), QStringLiteral("R$ 30,00"));
    QTest::mouseClick(w->btnAdicionar, Qt::LeftButton);

    // A single product without a price waits for the operator to type one.
    naJanela<FrmSelecionar_Sabor>(this, nomeDoSabor(1), [](FrmSelecionar_Sabor* s) {
      s->txtProduto->setFocus();
      QTest::keyClicks(s->txtProduto, QStringLiteral("mis"));
      QTest::keyClick(s->txtProduto, Qt::Key_Return);
    });
    QTest::mouseClick(w->btnNovo, Qt::LeftButton);
    QCOMPARE(textos(MessageBox::takeShown()), QStringList());
    QCOMPARE(w->txtProduto->text(), QStringLiteral("MISTA"));
    QCOMPARE(w->txtPreco->text(), QString());
    QCOMPARE(w->txtPreco_Total->text(), QStringLiteral("R$ 0,00"));
    w->activateWindow();  // as the window manager does when the picker closes
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->txtPreco->setFocus();
    QTest::keyClicks(w->txtPreco, QStringLiteral("27"));
    // Leaving the price box formats 27 as R$ 27,00 and recomputes the total from it.
    w->txtQuantidade->setFocus();
    QCOMPARE(w->txtPreco->text(), QStringLiteral("R$ 27,00"));
    QCOMPARE(w->txtPreco_Total->text(), QStringLiteral("R$ 27,00"));
  }
};

FRUMENTO_TEST_MAIN(TstSabores)
#include "tst_sabores.moc"
