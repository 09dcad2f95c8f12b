// The order window inside the main frame, taken by keyboard alone: Enter
// adds the item, the message window opens in front with the keyboard, the
// keyboard comes back after the flavour pickers, a digit typed after the
// exchange replaces the quantity, the discount dialog stays in front of the
// frame, the client registration opens centred, and the grid shows its
// texts whole.

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTableWidget>
#include <QWindow>

#include "orders/FrmDesconto.h"
#include "orders/FrmMensagem.h"
#include "tests/orders/PedidoTeclado.h"

using namespace teclado;

class TstPedidoTeclado : public QObject {
  Q_OBJECT

  std::unique_ptr<TestProgram> m_p;

 private slots:
  void init() {
    m_p = programa();
    QVERIFY(m_p);
  }
  void cleanup() {
    encerra(this);
    m_p.reset();
  }

  // Exactly one button of the window is its default button, the one of
  // the state the order is in.
  void oneDefaultButtonInEachState() {
    MdiPrincipal* frame = principal();
    tecla(Qt::Key_F3);
    auto* w = qobject_cast<FrmPedido*>(FormRegistry::find(WindowName::frmPedido));
    QVERIFY(w);
    QCOMPARE(padroes(w), QStringList{QStringLiteral("btnProcurar")});  // loaded

    digita(QStringLiteral("34567890"));
    tecla(Qt::Key_Return);
    QCOMPARE(w->txtNome->text(), QStringLiteral("ANA PAULA"));
    QCOMPARE(padroes(w), QStringList{QStringLiteral("btnNovo")});  // client found
    QCOMPARE(focado(), QStringLiteral("btnNovo"));

    saboresNaFila(this, {QStringLiteral("CAL")});
    tecla(Qt::Key_Return);
    QCOMPARE(w->txtProduto->text(), QStringLiteral("CALABRESA"));
    QCOMPARE(padroes(w), QStringList{QStringLiteral("btnAdicionar")});  // product chosen
    voltaDosSabores();
    QTRY_COMPARE(focado(), QStringLiteral("txtQuantidade"));

    tecla(Qt::Key_Return);
    QCOMPARE(w->fgdPedido->rowCount(), 1);
    QCOMPARE(padroes(w), QStringList{QStringLiteral("btnNovo")});  // item added
    QCOMPARE(focado(), QStringLiteral("btnNovo"));

    tecla(Qt::Key_L, Qt::AltModifier);
    QCOMPARE(w->txtNome->text(), QString());
    QCOMPARE(padroes(w), QStringList{QStringLiteral("btnProcurar")});  // cleared
    QCOMPARE(focado(), QStringLiteral("mskTelefone"));
    QCOMPARE(QApplication::activeWindow(), frame);
  }

  // "&Finalizar" with no item shows its box and then the picker: back from
  // it the window is as after a pick from "&Novo", so Enter adds the product.
  void pickAfterFinalisingWithoutItems() {
    principal();
    FrmPedido* w = pedidoDaAna();
    QVERIFY(w);
    QTRY_COMPARE(focado(), QStringLiteral("btnNovo"));
    MessageBox::clear();
    saboresNaFila(this, {QStringLiteral("CAL")});
    tecla(Qt::Key_F, Qt::AltModifier);
    QCOMPARE(textos(MessageBox::takeShown()),
             QStringList{QStringLiteral("Não existem produtos adicionados ao pedido")});
    QCOMPARE(w->txtProduto->text(), QStringLiteral("CALABRESA"));
    voltaDosSabores();
    QTRY_COMPARE(focado(), QStringLiteral("txtQuantidade"));
    QCOMPARE(padroes(w), QStringList{QStringLiteral("btnAdicionar")});
    QVERIFY(!w->btnNovo->isEnabled());
    tecla(Qt::Key_Return);
    QCOMPARE(w->fgdPedido->rowCount(), 1);
    QCOMPARE(linhaDaGrade(w, 1).at(1), QStringLiteral("CALABRESA"));
    QCOMPARE(focado(), QStringLiteral("btnNovo"));
    QCOMPARE(textos(MessageBox::takeShown()), QStringList());
  }

  // Enter in the quantity or the price box after a pick adds one row.
  void enterAddsTheItem_data() {
    QTest::addColumn<bool>("preco");        // Shift+Tab back into the price box first
    QTest::addColumn<QString>("digitado");  // typed over the selected text
    QTest::addColumn<bool>("teclado");      // the keypad's Enter, else Return
    QTest::addColumn<QStringList>("linha");
    QTest::addColumn<QString>("total");
    const QStringList uma = {QStringLiteral("PIZZAS"), QStringLiteral("CALABRESA"), QStringLiteral("1"),
                             QStringLiteral("R$ 30,00"), QStringLiteral("R$ 30,00")};
    QTest::newRow("quantity, Return") << false << "" << false << uma << "30,00";
    QTest::newRow("quantity, keypad Enter") << false << "" << true << uma << "30,00";
    QTest::newRow("quantity 3 typed, Return")
        << false << "3" << false << QStringList{"PIZZAS", "CALABRESA", "3", "R$ 30,00", "R$ 90,00"} << "90,00";
    QTest::newRow("price, Return") << true << "" << false << uma << "30,00";
    QTest::newRow("price 27,5 typed, keypad Enter")
        << true << "27,5" << true << QStringList{"PIZZAS", "CALABRESA", "1", "R$ 27,50", "R$ 27,50"} << "27,50";
  }
  void enterAddsTheItem() {
    QFETCH(bool, preco);
    QFETCH(QString, digitado);
    QFETCH(bool, teclado);
    QFETCH(QStringList, linha);
    QFETCH(QString, total);
    principal();
    FrmPedido* w = pedidoDaAna();
    QVERIFY(w);
    produtoPeloNovo(this, {QStringLiteral("CAL")});
    if (preco) {
      tecla(Qt::Key_Tab, Qt::ShiftModifier);
      QCOMPARE(focado(), QStringLiteral("txtPreco"));
    }
    if (!digitado.isEmpty()) digita(digitado);
    tecla(teclado ? Qt::Key_Enter : Qt::Key_Return, teclado ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(w->fgdPedido->rowCount(), 1);
    QCOMPARE(linhaDaGrade(w, 1), linha);
    QCOMPARE(w->txtTotal->text(), total);
    QCOMPARE(w->txtProduto->text(), QString());
    QVERIFY(MessageBox::shown().isEmpty());
  }

  // The message window opens in front of the order window with the focus
  // in its box; what is typed goes there, not to "&Finalizar".
  void messageWindowOpensInFront_data() {
    QTest::addColumn<bool>("atalho");
    QTest::newRow("click") << false;
    QTest::newRow("Alt+M") << true;
  }
  void messageWindowOpensInFront() {
    QFETCH(bool, atalho);
    MdiPrincipal* frame = principal();
    FrmPedido* w = pedidoDaAna();
    QVERIFY(w);
    if (atalho)
      tecla(Qt::Key_M, Qt::AltModifier);
    else
      QTest::mouseClick(w->btnMensagem, Qt::LeftButton);
    auto* m = qobject_cast<FrmMensagem*>(FormRegistry::find(WindowName::frmMensagem));
    QVERIFY(m);
    QVERIFY(m->subWindow());
    QCOMPARE(frame->mdiArea->activeSubWindow(), m->subWindow());
    QCOMPARE(frame->mdiArea->subWindowList(QMdiArea::StackingOrder).constLast(), m->subWindow());
    QCOMPARE(QApplication::focusWidget(), m->txtMensagem);

    digita(QStringLiteral("sem cebola "));
    QCOMPARE(m->txtMensagem->toPlainText(), QStringLiteral("SEM CEBOLA "));
    QCOMPARE(w->lblPedido->text(), QString());  // not finalised
    QVERIFY(MessageBox::shown().isEmpty());

    // Enter adds the message; back in the order window, Finalizar has the
    // keyboard.
    tecla(Qt::Key_Return);
    QCOMPARE(strMensagemPedido, QStringLiteral("SEM CEBOLA "));
    QTRY_VERIFY(!FormRegistry::find(WindowName::frmMensagem));
    QTRY_COMPARE(frame->mdiArea->activeSubWindow(), w->subWindow());
    QCOMPARE(focado(), QStringLiteral("btnFinalizar"));
    QCOMPARE(padroes(w), QStringList{QStringLiteral("btnFinalizar")});
  }

  // When the chain of pickers closes, the frame is active and the quantity
  // has the focus with its text selected: a digit typed replaces it.
  void keyboardComesBackAfterTheFlavourPickers_data() {
    QTest::addColumn<QStringList>("buscas");
    QTest::addColumn<QString>("produto");
    QTest::addColumn<QString>("preco");
    QTest::newRow("one") << QStringList{"CAL"} << "CALABRESA"
                         << "R$ 30,00";
    QTest::newRow("two") << QStringList{"CAL", "MUS"} << "CALABRESA / MUSSARELA"
                         << "R$ 30,00";
    QTest::newRow("three") << QStringList{"CAL", "MUS", "PORT"} << "CALABRESA / MUSSARELA / PORTUGUESA"
                           << "R$ 32,50";
    QTest::newRow("four") << QStringList{"CAL", "MUS", "PORT", "QUATRO"}
                          << "CALABRESA / MUSSARELA / PORTUGUESA / QUATRO QUEIJOS"
                          << "R$ 35,00";
  }
  void keyboardComesBackAfterTheFlavourPickers() {
    QFETCH(QStringList, buscas);
    QFETCH(QString, produto);
    QFETCH(QString, preco);
    MdiPrincipal* frame = principal();
    FrmPedido* w = pedidoDaAna();
    QVERIFY(w);
    saboresNaFila(this, buscas);
    tecla(Qt::Key_Return);
    QCOMPARE(w->txtProduto->text(), produto);
    QTRY_COMPARE(QApplication::activeWindow(), frame);
    QCOMPARE(frame->mdiArea->activeSubWindow(), w->subWindow());
    QTRY_COMPARE(focado(), QStringLiteral("txtQuantidade"));
    digita(QStringLiteral("2"));
    QCOMPARE(w->txtQuantidade->text(), QStringLiteral("2"));
    tecla(Qt::Key_Return);
    QCOMPARE(linhaDaGrade(w, 1).mid(1, 2), (QStringList{produto, QStringLiteral("2")}));
    QCOMPARE(linhaDaGrade(w, 1).at(3), preco);
  }

  // The exchange button: the picker writes the quantity again, and the
  // next digit replaces the quantity, whatever it was.
  void digitAfterExchangeReplacesTheQuantity_data() {
    QTest::addColumn<QString>("antes");
    QTest::newRow("quantity 1") << "";
    QTest::newRow("quantity 4") << "4";
  }
  void digitAfterExchangeReplacesTheQuantity() {
    QFETCH(QString, antes);
    principal();
    FrmPedido* w = pedidoDaAna();
    QVERIFY(w);
    produtoPeloNovo(this, {QStringLiteral("CAL")});
    if (!antes.isEmpty()) digita(antes);
    QCOMPARE(w->txtQuantidade->text(), antes.isEmpty() ? QStringLiteral("1") : antes);

    // Shift+Tab leads back from the quantity to the exchange button.
    for (int i = 0; i < 5 && QApplication::focusWidget() != w->btnTrocar; ++i) tecla(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(focado(), QStringLiteral("btnTrocar"));
    saboresNaFila(this, {QStringLiteral("MUS")});
    tecla(Qt::Key_Space);
    QCOMPARE(w->txtProduto->text(), QStringLiteral("MUSSARELA"));
    voltaDosSabores();
    QTRY_COMPARE(focado(), QStringLiteral("txtQuantidade"));
    digita(QStringLiteral("3"));
    QCOMPARE(w->txtQuantidade->text(), QStringLiteral("3"));
    QCOMPARE(w->txtPreco_Total->text(), QStringLiteral("R$ 84,00"));
  }

  // The discount dialog is a window of its own, kept in front of the main
  // frame that holds the order window.
  void discountStaysInFrontOfTheFrame() {
    MdiPrincipal* frame = principal();
    FrmPedido* w = pedidoDaAna();
    QVERIFY(w);
    produtoPeloNovo(this, {QStringLiteral("CAL")});
    tecla(Qt::Key_Return);
    QCOMPARE(w->txtTotal->text(), QStringLiteral("30,00"));
    QTest::mouseClick(w->btnDesconto, Qt::LeftButton);
    auto* d = qobject_cast<FrmDesconto*>(FormRegistry::find(WindowName::frmDesconto));
    QVERIFY(d);
    QVERIFY(d->isVisible());
    QVERIFY(d->isWindow());
    QVERIFY(d->windowHandle());
    QCOMPARE(d->windowHandle()->transientParent(), frame->windowHandle());
    // A value typed and Enter: the item waits in the order window for
    // Enter there.
    QTRY_COMPARE(QApplication::focusWidget(), d->txtValor_Desconto);
    digita(QStringLiteral("5"));
    tecla(Qt::Key_Return);
    QTRY_VERIFY(!FormRegistry::find(WindowName::frmDesconto));
    QCOMPARE(w->txtPreco->text(), QStringLiteral("R$ -5,00"));
    QVERIFY(QTest::qWaitForWindowActive(frame));
    QCOMPARE(focado(), QStringLiteral("btnAdicionar"));
    tecla(Qt::Key_Return);
    QCOMPARE(linhaDaGrade(w, 2).at(1), QStringLiteral("Desconto"));
    QCOMPARE(w->txtTotal->text(), QStringLiteral("25,00"));
  }

  // The registration of a client unknown to the order opens centred
  // across the screen.
  void clientRegistrationOpensCentred() { cadastroAbreCentrado(this, principal()); }

  // Every text of the grid fits its column: the category of a delivery
  // fee and of a long category, and the headings after a clear.
  void gridShowsItsTextsWhole() {
    principal();
    FrmPedido* w = pedidoDaAna();
    QVERIFY(w);
    for (const char* busca : {"TAXA", "BRIG"}) {
      produtoPeloNovo(this, {QString::fromLatin1(busca)});
      tecla(Qt::Key_Return);
    }
    QCOMPARE(w->fgdPedido->rowCount(), 2);
    QCOMPARE(linhaDaGrade(w, 1).at(0), QStringLiteral("TAXA DE ENTREGA"));
    QCOMPARE(linhaDaGrade(w, 2).at(0), QStringLiteral("PIZZAS DOCES"));
    QTableWidget* g = w->fgdPedido;
    const auto cabem = [g](const char* quando) {
      // A cell's text has the style's margin on each side; a heading its own.
      const int margem = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1);
      const int margemTitulo = 2 * g->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, g->horizontalHeader());
      for (int c = 1; c < g->columnCount(); ++c) {
        const QString titulo = g->horizontalHeaderItem(c)->text();
        const int largura = g->columnWidth(c);
        QVERIFY2(g->horizontalHeader()->fontMetrics().horizontalAdvance(titulo) + margemTitulo <= largura,
                 qPrintable(QStringLiteral("%1: heading %2 in %3").arg(QLatin1String(quando), titulo).arg(largura)));
        for (int r = 0; r < g->rowCount(); ++r) {
          const QString t = g->item(r, c) ? g->item(r, c)->text() : QString();
          QVERIFY2(g->fontMetrics().horizontalAdvance(t) + margem <= largura,
                   qPrintable(QStringLiteral("%1: \"%2\" in %3").arg(QLatin1String(quando), t).arg(largura)));
        }
      }
      int soma = 0;
      for (int c = 0; c < g->columnCount(); ++c) soma += g->columnWidth(c);
      QVERIFY2(soma <= g->viewport()->width(), quando);
    };
    cabem("items");
    if (QTest::currentTestFailed()) return;
    tecla(Qt::Key_L, Qt::AltModifier);
    QCOMPARE(g->horizontalHeaderItem(3)->text(), QStringLiteral("QUANTIDADE"));
    cabem("cleared");
  }
};

FRUMENTO_TEST_MAIN(TstPedidoTeclado)
#include "tst_pedidoteclado.moc"
