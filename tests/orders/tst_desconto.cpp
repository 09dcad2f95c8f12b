/*
 * Exercises the discount dialog opened from the order window. Each case adds one priced item,
 * opens the dialog, types a value, a percentage or a detail, and checks either the error box it
 * raises or the discount line it writes into the order window's item boxes. A new program starts
 * before each test in init and is closed in cleanup. Other tests check the dialog's input
 * filtering, focus colors, Tab order, detail length and capitals; that it is not modal, so the
 * order can change while it stays open; and that closing it without adding leaves the order as it
 * was.
 */
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <memory>

#include "core/Globals.h"
#include "orders/FrmDesconto.h"
#include "orders/FrmPedido.h"
#include "platform/Clock.h"
#include "platform/FormRegistry.h"
#include "platform/KeyFilter.h"
#include "platform/MessageBox.h"
#include "tests/common/TestSupport.h"
#include "tests/orders/DialogosTeste.h"

using namespace dialogos;

namespace {

// The exact texts the dialog shows; desconto compares against them and picks the expected box
// style by which one appeared.
const QString kSemValor = QStringLiteral("Favor digitar um valor ou percentual de Desconto.");
const QString kValorInvalido =
    QStringLiteral("O desconto deve ser maior que zero e não pode passar do total do pedido.");
const QString kPercentualInvalido = QStringLiteral("O percentual de desconto deve ser maior que zero e no máximo 100.");
const QString kTotalZero = QStringLiteral("% de Desconto não permitido para Pedido com Total Zero.");

// The background of an edit box, which the dialog changes as focus moves.
QColor fundo(QWidget* w) { return w->palette().color(QPalette::Base); }

}  // namespace

class TstDesconto : public QObject {
  Q_OBJECT

  std::unique_ptr<TestProgram> m_p;

  // The order window with one item of this price, then the discount dialog
  // opened by its button.
  FrmDesconto* abre(FrmPedido* w, const QString& preco) {
    // An empty price skips the item, so the order has no total; the rows ending in "no total" rely
    // on it.
    if (!preco.isEmpty()) {
      // strCategoriaItem is a global; desconto expects the discount line to carry the PIZZAS set
      // here as well.
      strCategoriaItem = QStringLiteral("PIZZAS");
      w->txtProduto->setText(QStringLiteral("CALABRESA"));
      w->txtPreco->setText(preco);
      w->txtQuantidade->setText(QStringLiteral("1"));
      QTest::mouseClick(w->btnAdicionar, Qt::LeftButton);
    }
    QTest::mouseClick(w->btnDesconto, Qt::LeftButton);
    // The dialog is looked up by its window name after the click; if it is missing this returns
    // null and the caller's QVERIFY fails.
    auto* d = qobject_cast<FrmDesconto*>(FormRegistry::find(WindowName::frmDesconto));
    // A dialog that is never exposed only warns; the checks that follow catch the failure.
    if (d && !QTest::qWaitForWindowExposed(d)) qWarning("discount dialog not shown");
    return d;
  }

 private slots:
  // Each test gets a new program, which cleanup closes through encerra.
  void init() { m_p = programa(); }
  void cleanup() { encerra(this, m_p); }

  void desconto_data() {
    QTest::addColumn<QString>("item");  // price of the order's one item; none when empty
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("percentual");
    QTest::addColumn<QString>("detalhe");  // typed over "Desconto" when not empty
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<QString>("produto");
    QTest::addColumn<QString>("preco");
    QTest::addColumn<QString>("total");  // after the discount is added
    // A value of 5 from 45,50 leaves 40,50; a value discount keeps the default detail as its
    // product.
    QTest::newRow("value") << "45,50"
                           << "5"
                           << ""
                           << ""
                           << ""
                           << "Desconto"
                           << "R$ -5,00"
                           << "40,50";
    // 10% of 45,50 is 4,55, leaving 40,95; the typed detail goes to capitals after a % mark.
    QTest::newRow("percentage") << "45,50"
                                << ""
                                << "10"
                                << "cliente fiel"
                                << ""
                                << "% CLIENTE FIEL"
                                << "R$ -4,55"
                                << "40,95";
    // Thousands separators are read: 10% of 1.234,00 is 123,40, and the total 1.110,60 keeps its
    // dot.
    QTest::newRow("percentage of thousands") << "1.234,00"
                                             << ""
                                             << "10"
                                             << ""
                                             << ""
                                             << "% Desconto"
                                             << "R$ -123,40"
                                             << "1.110,60";
    // 5% of 45,50 is 2,275, which rounds to 2,28, and 45,50 − 2,28 = 43,22.
    QTest::newRow("half a cent rounds away from zero") << "45,50"
                                                       << ""
                                                       << "5"
                                                       << ""
                                                       << ""
                                                       << "% Desconto"
                                                       << "R$ -2,28"
                                                       << "43,22";
    // A percentage with a decimal comma: 12,5% of 80,00 is 10,00.
    QTest::newRow("decimal percentage") << "80,00"
                                        << ""
                                        << "12,5"
                                        << ""
                                        << ""
                                        << "% Desconto"
                                        << "R$ -10,00"
                                        << "70,00";
    // With both boxes filled the value is used and the percentage ignored: 45,50 − 2 = 43,50.
    QTest::newRow("the value wins") << "45,50"
                                    << "2"
                                    << "10"
                                    << ""
                                    << ""
                                    << "Desconto"
                                    << "R$ -2,00"
                                    << "43,50";
    // The upper limits include the total itself: all of 45,50 may be taken off, leaving 0,00.
    QTest::newRow("the whole total") << "45,50"
                                     << "45,50"
                                     << ""
                                     << ""
                                     << ""
                                     << "Desconto"
                                     << "R$ -45,50"
                                     << "0,00";
    QTest::newRow("a hundred percent") << "45,50"
                                       << ""
                                       << "100"
                                       << ""
                                       << ""
                                       << "% Desconto"
                                       << "R$ -45,50"
                                       << "0,00";
    // An empty or non-numeric percentage with no value counts as nothing typed.
    QTest::newRow("nothing typed") << "45,50"
                                   << ""
                                   << ""
                                   << "" << kSemValor << ""
                                   << ""
                                   << "";
    QTest::newRow("percentage not a number") << "45,50"
                                             << ""
                                             << "abc"
                                             << "" << kSemValor << ""
                                             << ""
                                             << "";
    // A zero value is refused even though a valid percentage is typed, so the value is checked
    // first.
    QTest::newRow("value of zero") << "45,50"
                                   << "0"
                                   << "10"
                                   << "" << kValorInvalido << ""
                                   << ""
                                   << "";
    // One cent over the total is refused.
    QTest::newRow("value above the total") << "45,50"
                                           << "45,51"
                                           << ""
                                           << "" << kValorInvalido << ""
                                           << ""
                                           << "";
    // With no item the total is zero, so a value of 5 is above it.
    QTest::newRow("value with no total") << ""
                                         << "5"
                                         << ""
                                         << "" << kValorInvalido << ""
                                         << ""
                                         << "";
    // Zero, over 100 and negative percentages share one message.
    QTest::newRow("percentage of zero") << "45,50"
                                        << ""
                                        << "0"
                                        << "" << kPercentualInvalido << ""
                                        << ""
                                        << "";
    QTest::newRow("percentage above 100") << "45,50"
                                          << ""
                                          << "100,5"
                                          << "" << kPercentualInvalido << ""
                                          << ""
                                          << "";
    QTest::newRow("negative percentage") << "45,50"
                                         << ""
                                         << "-10"
                                         << "" << kPercentualInvalido << ""
                                         << ""
                                         << "";
    // Only here does an error close the dialog, with an information box instead of an exclamation.
    QTest::newRow("percentage with no total") << ""
                                              << ""
                                              << "10"
                                              << "" << kTotalZero << ""
                                              << ""
                                              << "";
  }
  void desconto() {
    QFETCH(QString, item);
    QFETCH(QString, valor);
    QFETCH(QString, percentual);
    QFETCH(QString, detalhe);
    QFETCH(QString, mensagem);
    QFETCH(QString, produto);
    QFETCH(QString, preco);
    QFETCH(QString, total);
    FrmPedido* w = abrePedido();
    FrmDesconto* d = abre(w, item);
    QVERIFY(d);
    // Not modal: the order window stays usable while the dialog is open, which
    // percentualDoTotalNoMomento relies on.
    QVERIFY(!d->isModal());
    // The detail starts with the default text that a value discount takes as its product.
    QCOMPARE(d->txtDetalhe->toPlainText(), QStringLiteral("Desconto"));
    QTest::keyClicks(d->txtValor_Desconto, valor);
    QTest::keyClicks(d->txtPc_Desconto, percentual);
    if (!detalhe.isEmpty()) {
      // Selecting first makes the typed detail replace the default text instead of adding to it.
      d->txtDetalhe->selectAll();
      typeText(d->txtDetalhe, detalhe);
    }
    QTest::mouseClick(d->btnAdicionar, Qt::LeftButton);

    const auto caixas = MessageBox::takeShown();
    // Exactly one box on an error and none on success.
    QCOMPARE(caixas.size(), mensagem.isEmpty() ? 0 : 1);
    QCOMPARE(w->txtProduto->text(), produto);
    QCOMPARE(w->txtPreco->text(), preco);
    if (!mensagem.isEmpty()) {
      QCOMPARE(caixas[0].text, mensagem);
      QCOMPARE(caixas[0].title, QStringLiteral("Frumento"));
      // The style follows the message: critical for nothing typed, information for no total,
      // exclamation for the range errors.
      QCOMPARE(caixas[0].style, int(mensagem == kSemValor    ? MessageBox::Critical
                                    : mensagem == kTotalZero ? MessageBox::Information
                                                             : MessageBox::Exclamation));
      // Only a percentage of an order without a total closes the dialog.
      QCOMPARE(FormRegistry::find(WindowName::frmDesconto) != nullptr, mensagem != kTotalZero);
      // After an error the quantity box stays empty, while a written discount sets it to 1.
      QCOMPARE(w->txtQuantidade->text(), QString());
      return;
    }
    // A written discount closes the dialog and leaves the line in the item boxes with focus on
    // Adicionar; nothing enters the order until that button is pressed.
    QVERIFY(!FormRegistry::find(WindowName::frmDesconto));
    QCOMPARE(w->txtQuantidade->text(), QStringLiteral("1"));
    QCOMPARE(w->txtPreco_Total->text(), preco);
    QCOMPARE(w->focusWidget(), w->btnAdicionar);
    QVERIFY(w->btnAdicionar->isEnabled());
    // The discount then becomes the second item, after the priced one, and the total changes only
    // now.
    QTest::mouseClick(w->btnAdicionar, Qt::LeftButton);
    const PedidoDados dados = w->pedidoDados();
    QCOMPARE(dados.itens.size(), 2);
    QCOMPARE(dados.itens[1].categoria, QStringLiteral("PIZZAS"));
    QCOMPARE(dados.itens[1].produto, produto);
    QCOMPARE(dados.itens[1].quantidade, QStringLiteral("1"));
    QCOMPARE(dados.itens[1].preco, preco);
    QCOMPARE(dados.itens[1].total, preco);
    QCOMPARE(w->txtTotal->text(), total);
  }

  void caixasDoDialogo() {
    FrmPedido* w = abrePedido();
    FrmDesconto* d = abre(w, QStringLiteral("45,50"));
    QVERIFY(d);
    QCOMPARE(d->focusWidget(), d->txtValor_Desconto);
    // Letters and the minus sign are dropped as they are typed, so 1a,-5b leaves 1,5.
    QTest::keyClicks(d->txtValor_Desconto, QStringLiteral("1a,-5b"));
    QCOMPARE(d->txtValor_Desconto->text(), QStringLiteral("1,5"));
    // The focused box takes one background and the other keeps the plain one; the two swap as
    // focus moves.
    QCOMPARE(fundo(d->txtValor_Desconto), colorFromBgr(0xC0FFC0));
    QCOMPARE(fundo(d->txtPc_Desconto), colorFromBgr(0xFFFFFF));
    d->txtPc_Desconto->setFocus();
    QCOMPARE(fundo(d->txtPc_Desconto), colorFromBgr(0xC0FFC0));
    QCOMPARE(fundo(d->txtValor_Desconto), colorFromBgr(0xFFFFFF));
    // Moving on to the detail gives the percentage box the plain background again.
    d->txtDetalhe->setFocus();
    QCOMPARE(fundo(d->txtPc_Desconto), colorFromBgr(0xFFFFFF));

    // Tab goes value, detail, Adicionar, and the percentage last, then
    // round again; Shift+Tab goes back the same way.
    d->txtValor_Desconto->setFocus();
    QWidget* ordem[] = {d->txtDetalhe, d->btnAdicionar, d->txtPc_Desconto, d->txtValor_Desconto};
    // Each Tab starts from whatever holds focus, so one wrong step fails every later compare.
    for (QWidget* proximo : ordem) {
      QTest::keyClick(d->focusWidget(), Qt::Key_Tab);
      QCOMPARE(d->focusWidget(), proximo);
    }
    QWidget* volta[] = {d->txtPc_Desconto, d->btnAdicionar, d->txtDetalhe, d->txtValor_Desconto};
    for (QWidget* anterior : volta) {
      QTest::keyClick(d->focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
      QCOMPARE(d->focusWidget(), anterior);
    }

    // The detail: capitals, at most 144 characters.
    d->txtDetalhe->setFocus();
    d->txtDetalhe->selectAll();
    // Lower-case letters, accented ones too, are turned to capitals as they are typed.
    typeText(d->txtDetalhe, QStringLiteral("cortesia ção "));
    QCOMPARE(d->txtDetalhe->toPlainText(), QStringLiteral("CORTESIA ÇÃO "));
    // The 13 characters already there plus 140 would make 153; the box stops at kMaximoDetalhe.
    typeText(d->txtDetalhe, QString(140, u'x'));
    QCOMPARE(d->txtDetalhe->toPlainText().size(), FrmDesconto::kMaximoDetalhe);

    // Enter in the detail presses "&Adicionar".
    d->txtDetalhe->selectAll();
    typeText(d->txtDetalhe, QStringLiteral("aniversário"));
    // The 1,5 typed earlier in the value box is still there, so Return writes R$ -1,50 with the
    // detail in capitals as product.
    QTest::keyClick(d->txtDetalhe, Qt::Key_Return);
    QVERIFY(!FormRegistry::find(WindowName::frmDesconto));
    QCOMPARE(w->txtProduto->text(), QStringLiteral("ANIVERSÁRIO"));
    QCOMPARE(w->txtPreco->text(), QStringLiteral("R$ -1,50"));
  }

  // By keyboard alone: three Tabs from the value box lead to the
  // percentage.
  void percentageAfterThreeTabs() {
    FrmPedido* w = abrePedido();
    FrmDesconto* d = abre(w, QStringLiteral("45,50"));
    QVERIFY(d);
    QCOMPARE(d->focusWidget(), d->txtValor_Desconto);
    // The three Tabs pass the detail and Adicionar on the way to the percentage box.
    for (int i = 0; i < 3; ++i) QTest::keyClick(d->focusWidget(), Qt::Key_Tab);
    typeText(d->focusWidget(), QStringLiteral("10"));
    // Return in the percentage box adds too: 10% of 45,50 is 4,55.
    QTest::keyClick(d->focusWidget(), Qt::Key_Return);
    QVERIFY(MessageBox::takeShown().isEmpty());
    QVERIFY(!FormRegistry::find(WindowName::frmDesconto));
    QCOMPARE(w->txtProduto->text(), QStringLiteral("% Desconto"));
    QCOMPARE(w->txtPreco->text(), QStringLiteral("R$ -4,55"));
  }

  void percentualDoTotalNoMomento() {
    // The order window stays usable; the percentage is of the total shown
    // when "&Adicionar" is pressed.
    FrmPedido* w = abrePedido();
    FrmDesconto* d = abre(w, QStringLiteral("45,50"));
    QVERIFY(d);
    // The percentage is typed while the total is still 45,50.
    QTest::keyClicks(d->txtPc_Desconto, QStringLiteral("10"));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    strCategoriaItem = QStringLiteral("BEBIDAS");
    w->txtProduto->setText(QStringLiteral("SUCO"));
    // 54,50 more brings the total to 100,00, so the same 10% now gives 10,00, not 4,55.
    w->txtPreco->setText(QStringLiteral("R$ 54,50"));
    w->txtQuantidade->setText(QStringLiteral("1"));
    QTest::mouseClick(w->btnAdicionar, Qt::LeftButton);
    QCOMPARE(w->txtTotal->text(), QStringLiteral("100,00"));
    QTest::mouseClick(w->btnDesconto, Qt::LeftButton);  // the same dialog comes forward
    QCOMPARE(FormRegistry::find(WindowName::frmDesconto), d);
    QCOMPARE(d->txtPc_Desconto->text(), QStringLiteral("10"));
    QTest::mouseClick(d->btnAdicionar, Qt::LeftButton);
    QCOMPARE(w->txtPreco->text(), QStringLiteral("R$ -10,00"));

    // Closed without a discount: nothing is written, and the next opening
    // starts afresh.
    QTest::mouseClick(w->btnAdicionar, Qt::LeftButton);
    // The 10,00 line was added just above, making the total 90,00; an empty price reopens the
    // dialog without adding another item.
    d = abre(w, QString());
    QVERIFY(d);
    QTest::keyClicks(d->txtValor_Desconto, QStringLiteral("3"));
    // Escape closes the dialog and writes nothing to the order window.
    QTest::keyClick(d, Qt::Key_Escape);
    QVERIFY(!FormRegistry::find(WindowName::frmDesconto));
    QCOMPARE(w->txtProduto->text(), QString());
    d = abre(w, QString());
    QVERIFY(d);
    // The reopened dialog keeps neither the 3 typed before Escape nor any changed detail.
    QCOMPARE(d->txtValor_Desconto->text(), QString());
    QCOMPARE(d->txtDetalhe->toPlainText(), QStringLiteral("Desconto"));
    // Closing by the window's close image also writes nothing, so the total is still 90,00.
    fechaPelaImagem(d);
    QVERIFY(!FormRegistry::find(WindowName::frmDesconto));
    QCOMPARE(w->txtTotal->text(), QStringLiteral("90,00"));
  }
};

FRUMENTO_TEST_MAIN(TstDesconto)
#include "tst_desconto.moc"
