/*
 * Tests the payment dialog FrmPagamento as opened from the order window's btnPagamento. It covers
 * the method pictures, the note pictures that add to the amount, the money path and the "Outros"
 * path with its own name box. Every case queues a step with naJanela, directly or through paga, to
 * run inside the modal dialog before the button is clicked. It then checks what the dialog wrote
 * back into the order's method, amount-paid and change boxes. pedido seeds those boxes with values
 * the dialog never writes, so semMudanca can show that a cancelled or refused dialog left them
 * alone. init and cleanup give each case its own TestProgram.
 */
#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "core/Globals.h"
#include "orders/FrmPagamento.h"
#include "orders/FrmPedido.h"
#include "platform/Clock.h"
#include "platform/FormRegistry.h"
#include "platform/KeyFilter.h"
#include "platform/MessageBox.h"
#include "tests/common/TestSupport.h"
#include "tests/orders/DialogosTeste.h"
#include "ui/TrataErro.h"

using namespace dialogos;

namespace {

// These are the expected colours. kAzul is the change colour when the change is zero or more,
// kVermelho when it is negative, and kDestaque is the frame colour of the selected method.
const QColor kAzul = colorFromBgr(0xCE393E);
const QColor kVermelho = colorFromBgr(0x0000FF);
const QColor kDestaque = colorFromBgr(0x0000C0);

// These helpers look up a child by object name and return nullptr when there is none. Callers
// check for that before use.
QFrame* caixa(FrmPagamento* d, const char* nome) { return d->findChild<QFrame*>(QString::fromUtf8(nome)); }
QLabel* imagem(FrmPagamento* d, const char* nome) { return d->findChild<QLabel*>(QString::fromUtf8(nome)); }

QColor corDoTexto(QLineEdit* e) { return e->palette().color(QPalette::Text); }

}  // namespace

class TstPagamento : public QObject {
  Q_OBJECT

  std::unique_ptr<TestProgram> m_p;

  // The order window with this total and the payment of an earlier choice.
  FrmPedido* pedido(const QString& total) {
    // A CHEQUE method with 1,00 paid and a dark green change is something the dialog never writes,
    // so any write shows up in semMudanca.
    FrmPedido* w = abrePedido();
    w->txtTotal->setText(total);
    w->txtFormaPagamento->setText(QStringLiteral("CHEQUE"));
    w->txtValorPago->setText(QStringLiteral("1,00"));
    w->txtTroco->setText(QStringLiteral("R$ 0,00"));
    QPalette p = w->txtTroco->palette();
    p.setColor(QPalette::Text, Qt::darkGreen);
    w->txtTroco->setPalette(p);
    return w;
  }

  // Opens the payment dialog from the order window and runs passo in it.
  void paga(FrmPedido* w, std::function<void(FrmPagamento*)> passo) {
    // The step runs from inside the modal dialog. Afterwards the dialog must be gone from
    // FormRegistry, however it was closed.
    naJanela<FrmPagamento>(this, QStringLiteral("frmPagamento"), std::move(passo));
    QTest::mouseClick(w->btnPagamento, Qt::LeftButton);
    QVERIFY(!FormRegistry::find(WindowName::frmPagamento));
  }

  static void semMudanca(FrmPedido* w) {
    QCOMPARE(w->txtFormaPagamento->text(), QStringLiteral("CHEQUE"));
    QCOMPARE(w->txtValorPago->text(), QStringLiteral("1,00"));
    QCOMPARE(w->txtTroco->text(), QStringLiteral("R$ 0,00"));
    QCOMPARE(corDoTexto(w->txtTroco), QColor(Qt::darkGreen));
  }

 private slots:
  // Each case gets a fresh program, and encerra shuts it down after the case.
  void init() { m_p = programa(); }
  void cleanup() { encerra(this, m_p); }

  void abertura_data() {
    QTest::addColumn<bool>("esc");
    QTest::newRow("closed with Esc") << true;
    QTest::newRow("closed by the close picture") << false;
  }
  void abertura() {
    QFETCH(bool, esc);
    FrmPedido* w = pedido(QStringLiteral("45,50"));
    paga(w, [esc](FrmPagamento* d) {
      QVERIFY(d->isModal());
      // There are nine method frames. Only shpDinheiro starts out selected, with width 2 and the
      // kDestaque colour.
      const char* caixas[] = {"shpDinheiro", "shpMaster", "shpVisa",   "shpMasterCredito", "shpVisaCredito",
                              "shpAmex",     "shpElo",    "shpCheque", "shpOutros"};
      for (const char* c : caixas) {
        const bool dinheiro = QByteArray(c) == "shpDinheiro";
        QVERIFY2(caixa(d, c), c);
        QCOMPARE(caixa(d, c)->lineWidth(), dinheiro ? 2 : 1);
        QCOMPARE(caixa(d, c)->palette().color(QPalette::WindowText), dinheiro ? kDestaque : QColor(Qt::black));
      }
      const QStringList legendas = textosDaJanela(d);
      for (const char* t : {"Forma de Pagamento", "Dinheiro", "Master", "Visa", "Débito", "Crédito", "Amex", "Elo",
                            "Cheque", "Outros", "Valor"})
        QVERIFY2(legendas.contains(QString::fromUtf8(t)), t);
      QCOMPARE(d->frmNotas->title(), QStringLiteral("Clique no valor"));
      QVERIFY(d->frmNotas->isVisible());
      QVERIFY(d->lblValor->isVisible() && d->txtPagamento->isVisible() && d->btnOk->isVisible());
      // The Outros widgets stay hidden until the Outros method is chosen.
      QVERIFY(!d->lblOutros->isVisible() && !d->txtOutros->isVisible() && !d->btnOutros->isVisible());
      QCOMPARE(d->focusWidget(), d->txtPagamento);
      QVERIFY(d->btnOk->isDefault());
      // The typed 50 is then dropped by closing, as semMudanca confirms.
      QTest::keyClicks(d->txtPagamento, QStringLiteral("50"));
      if (esc)
        QTest::keyClick(d, Qt::Key_Escape);
      else
        fechaPelaImagem(d);
    });
    semMudanca(w);
  }

  // Each row gives a picture name, the order total and the expected method text. A card picture
  // closes the dialog at once and copies the total verbatim into the amount paid, including "R$
  // 5,00" and the empty case. The change text and colour are left as pedido set them.
  void cartoes_data() {
    QTest::addColumn<QString>("figura");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("forma");
    QTest::newRow("Master debit") << "imgMaster"
                                  << "32,00"
                                  << "MASTERCARD";
    QTest::newRow("Visa debit") << "imgVisa"
                                << "32,00"
                                << "VISA";
    // The object names must match exactly, with the accent in imgMasterCrédito and none in
    // imgVisaCredito.
    QTest::newRow("Master credit") << "imgMasterCrédito"
                                   << "32,00"
                                   << "MASTERCARD CRÉDITO";
    QTest::newRow("Visa credit") << "imgVisaCredito"
                                 << "1.234,50"
                                 << "VISA CRÉDITO";
    QTest::newRow("Amex") << "imgAmex"
                          << "32,00"
                          << "AMERICAN EXPRESS";
    QTest::newRow("Elo") << "imgElo"
                         << "32,00"
                         << "ELO";
    QTest::newRow("Cheque, total as the fee row wrote it") << "imgCheque"
                                                           << "R$ 5,00"
                                                           << "CHEQUE";
    QTest::newRow("Elo, empty total") << "imgElo"
                                      << ""
                                      << "ELO";
  }
  void cartoes() {
    QFETCH(QString, figura);
    QFETCH(QString, total);
    QFETCH(QString, forma);
    FrmPedido* w = pedido(total);
    paga(w, [figura](FrmPagamento* d) {
      QLabel* i = d->findChild<QLabel*>(figura);
      QVERIFY(i);
      QTest::mouseClick(i, Qt::LeftButton);
    });
    QCOMPARE(w->txtFormaPagamento->text(), forma);
    QCOMPARE(w->txtValorPago->text(), total);
    QCOMPARE(w->txtTroco->text(), QStringLiteral("R$ 0,00"));
    QCOMPARE(corDoTexto(w->txtTroco), QColor(Qt::darkGreen));
    QCOMPARE(textos(MessageBox::takeShown()), QStringList());
  }

  // Each method picture is reached from the amount box with Tab (or with
  // the arrows from the first picture) and chosen with Space or Enter, as
  // a click chooses it.
  void methodByKeyboard_data() {
    // Nine methods times three keys times two routes make 54 rows.
    QTest::addColumn<int>("posicao");  // 0 money ... 8 "Outros"
    QTest::addColumn<bool>("setas");   // the arrows from the first picture, else Tab
    QTest::addColumn<int>("tecla");
    QTest::addColumn<QString>("forma");  // written to the order; empty: the dialog stays
    const struct {
      int posicao;
      const char* forma;
    } metodos[] = {{0, ""},
                   {1, "MASTERCARD"},
                   {2, "VISA"},
                   {3, "MASTERCARD CRÉDITO"},
                   {4, "VISA CRÉDITO"},
                   {5, "AMERICAN EXPRESS"},
                   {6, "ELO"},
                   {7, "CHEQUE"},
                   {8, "VALE REFEICAO"}};
    const struct {
      int tecla;
      const char* nome;
    } teclas[] = {{Qt::Key_Space, "Space"}, {Qt::Key_Return, "Enter"}, {Qt::Key_Enter, "keypad Enter"}};
    for (const auto& m : metodos)
      for (const auto& t : teclas)
        for (bool setas : {false, true})
          QTest::addRow("%d, %s, %s", m.posicao, setas ? "arrows" : "Tab", t.nome)
              << m.posicao << setas << t.tecla << QString::fromUtf8(m.forma);
  }
  void methodByKeyboard() {
    QFETCH(int, posicao);
    QFETCH(bool, setas);
    QFETCH(int, tecla);
    QFETCH(QString, forma);
    FrmPedido* w = pedido(QStringLiteral("45,50"));
    // teclado sends each key to whatever has focus and fails if the focus has left the dialog, so
    // the test follows real keyboard focus.
    const auto teclado = [](QWidget* d, int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
      QWidget* alvo = QApplication::focusWidget();
      QVERIFY2(alvo && d->isAncestorOf(alvo), "the dialog has no focus");
      QTest::keyClick(alvo, Qt::Key(k), m);
    };
    naJanela<FrmPagamento>(this, QStringLiteral("frmPagamento"), [&](FrmPagamento* d) {
      QCOMPARE(d->imagens.size(), 9);
      QCOMPARE(QApplication::focusWidget(), d->txtPagamento);
      // From the amount box, past Ok, round to the first picture.
      for (int i = 0; i < 2; ++i) teclado(d, Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), d->imagens[0]);
      // Each Right arrow or Tab moves one picture, so posicao presses reach imagens[posicao].
      for (int i = 0; i < posicao; ++i) teclado(d, setas ? Qt::Key_Right : Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), d->imagens[posicao]);
      // Key_Enter is the keypad key, so it is sent with KeypadModifier, as real hardware would
      // send it.
      const Qt::KeyboardModifiers teclaDoTeclado = tecla == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
      teclado(d, tecla, teclaDoTeclado);
      // The widths are checked only while the dialog is still registered. A card key closes the
      // dialog, so this loop checks nothing for cards.
      for (int i = 0; i < d->caixas.size(); ++i)
        if (FormRegistry::find(WindowName::frmPagamento)) QCOMPARE(d->caixas[i]->lineWidth(), i == posicao ? 2 : 1);
      if (posicao == 0) {
        // Money: nothing written yet; the amount box is a Tab away.
        QVERIFY(FormRegistry::find(WindowName::frmPagamento));
        QVERIFY(d->txtPagamento->isVisible() && d->frmNotas->isVisible());
        QCOMPARE(QApplication::focusWidget(), d->imagens[0]);
        QCOMPARE(w->txtFormaPagamento->text(), QStringLiteral("CHEQUE"));
        // With the money method the key writes nothing, so Esc ends the step and forma is empty.
        teclado(d, Qt::Key_Escape);
      } else if (posicao == 8) {
        QVERIFY(d->txtOutros->isVisible() && !d->txtPagamento->isVisible());
        QCOMPARE(QApplication::focusWidget(), d->txtOutros);
        QVERIFY(d->btnOutros->isDefault());
        // Typing "vale refeicao" becomes VALE REFEICAO when Return accepts it.
        typeText(d->txtOutros, QStringLiteral("vale refeicao"));
        teclado(d, Qt::Key_Return);
      }
    });
    QTest::mouseClick(w->btnPagamento, Qt::LeftButton);
    QVERIFY(!FormRegistry::find(WindowName::frmPagamento));
    if (forma.isEmpty()) {
      semMudanca(w);
      return;
    }
    QCOMPARE(w->txtFormaPagamento->text(), forma);
    // Card and Outros write the order total 45,50 as the amount paid.
    QCOMPARE(w->txtValorPago->text(), QStringLiteral("45,50"));
    QCOMPARE(w->txtTroco->text(), QStringLiteral("R$ 0,00"));
    QVERIFY(MessageBox::takeShown().isEmpty());
  }

  // The picture with the focus looks different from the others; the look
  // goes when the focus leaves.
  void pictureShowsTheFocus() {
    FrmPedido* w = pedido(QStringLiteral("45,50"));
    paga(w, [](FrmPagamento* d) {
      for (QLabel* i : d->imagens) {
        // The picture is captured before focus and must differ while it holds the focus. It must
        // match again once the focus moves to txtPagamento.
        const QImage antes = i->grab().toImage();
        i->setFocus(Qt::TabFocusReason);
        QVERIFY(i->hasFocus());
        QVERIFY2(i->grab().toImage() != antes, qPrintable(i->objectName()));
        d->txtPagamento->setFocus(Qt::TabFocusReason);
        QCOMPARE(i->grab().toImage(), antes);
      }
      QTest::keyClick(d, Qt::Key_Escape);
    });
    semMudanca(w);
  }

  void notas_data() {
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QList<int>>("cliques");
    QTest::addColumn<QString>("valor");
    // cliques are indices into the ten imgNota pictures. These rows show that 0 adds 5,00, 6 adds
    // 0,50, 4 adds 100,00 and 1 adds 10,00, and that 5, 7, 8 and 9 together add 1,40.
    QTest::newRow("5") << "" << QList<int>{0} << "5,00";
    QTest::newRow("5 + 0,50") << "" << QList<int>{0, 6} << "5,50";
    QTest::newRow("5 + 0,50 + 100") << "" << QList<int>{0, 6, 4} << "105,50";
    QTest::newRow("10 + 20 + 50") << "" << QList<int>{1, 2, 3} << "80,00";
    QTest::newRow("coins") << "" << QList<int>{5, 7, 8, 9} << "1,40";
    QTest::newRow("a comma alone counts as 0") << "," << QList<int>{1} << "10,00";
    // 1234,5 + 100 = 1.334,50, written with a thousands dot.
    QTest::newRow("onto a typed amount") << "1234,5" << QList<int>{4} << "1.334,50";
  }
  void notas() {
    QFETCH(QString, digitado);
    QFETCH(QList<int>, cliques);
    QFETCH(QString, valor);
    FrmPedido* w = pedido(QStringLiteral("45,50"));
    paga(w, [=](FrmPagamento* d) {
      QCOMPARE(d->imgNota.size(), 10);
      QTest::keyClicks(d->txtPagamento, digitado);
      for (int i : cliques) QTest::mouseClick(d->imgNota[i], Qt::LeftButton);
      QCOMPARE(d->txtPagamento->text(), valor);
      // The focus goes back to the amount box after every note click.
      QCOMPARE(d->focusWidget(), d->txtPagamento);
      QTest::keyClick(d, Qt::Key_Escape);
    });
  }

  void dinheiro_data() {
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("digitado");
    // When enter is true the box gets Return; otherwise Ok is clicked. Both must give the same
    // result.
    QTest::addColumn<bool>("enter");
    QTest::addColumn<QString>("pago");
    QTest::addColumn<QString>("troco");
    QTest::addColumn<QColor>("cor");
    // The change is the amount paid minus the total. It is blue when zero or more and red when
    // negative.
    QTest::newRow("change") << "45,50"
                            << "50" << true << "50,00"
                            << "4,50" << kAzul;
    // Part of the money now: accepted without a word, the change negative
    // and in red.
    QTest::newRow("less than the total") << "45,50"
                                         << "40" << true << "40,00"
                                         << "-5,50" << kVermelho;
    // 1233,99 - 1.234,00 = -0,01, which is still accepted.
    QTest::newRow("a cent short") << "1.234,00"
                                  << "1233,99" << false << "1.233,99"
                                  << "-0,01" << kVermelho;
    QTest::newRow("exact amount") << "45,50"
                                  << "45,50" << false << "45,50"
                                  << "0,00" << kAzul;
    // An empty total counts as zero, so 20 paid leaves 20,00 change.
    QTest::newRow("empty total") << ""
                                 << "20" << false << "20,00"
                                 << "20,00" << kAzul;
    // 1234,5 - 45,50 = 1.189,00.
    QTest::newRow("thousands") << "45,50"
                               << "1234,5" << true << "1.234,50"
                               << "1.189,00" << kAzul;
    // The "R$ " prefix on the total is ignored, so 10 - 5,00 = 5,00.
    QTest::newRow("total with the currency sign") << "R$ 5,00"
                                                  << "10" << true << "10,00"
                                                  << "5,00" << kAzul;
    // The letters never reach the box, leaving 2000, so 2.000,00 - 1.234,00 = 766,00.
    QTest::newRow("letters are not typed") << "1.234,00"
                                           << "2x0a00" << true << "2.000,00"
                                           << "766,00" << kAzul;
  }
  void dinheiro() {
    QFETCH(QString, total);
    QFETCH(QString, digitado);
    QFETCH(bool, enter);
    QFETCH(QString, pago);
    QFETCH(QString, troco);
    QFETCH(QColor, cor);
    FrmPedido* w = pedido(total);
    paga(w, [=](FrmPagamento* d) {
      QTest::keyClicks(d->txtPagamento, digitado);
      if (enter)
        QTest::keyClick(d->txtPagamento, Qt::Key_Return);
      else
        QTest::mouseClick(d->btnOk, Qt::LeftButton);
    });
    QCOMPARE(textos(MessageBox::takeShown()), QStringList());
    // The money path always writes the method in capitals as DINHEIRO.
    QCOMPARE(w->txtFormaPagamento->text(), QStringLiteral("DINHEIRO"));
    QCOMPARE(w->txtValorPago->text(), pago);
    QCOMPARE(w->txtTroco->text(), troco);
    QCOMPARE(corDoTexto(w->txtTroco), cor);
  }

  void dinheiroRecusado_data() {
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<int>("estilo");
    QTest::addColumn<QString>("titulo");
    QTest::newRow("no amount") << ""
                               << "Informe o valor à pagar" << int(MessageBox::Information) << "Aviso";
    // A lone comma is refused on Ok with the Critical box that errorBoxFor builds for this
    // AppError, so the expected text follows that function's format.
    QTest::newRow("no number")
        << "," << errorBoxFor(AppError(kErroTipo, "Tipos incompatíveis", "frmPagamento.btnOk_Click")).text
        << int(MessageBox::Critical) << "Frumento";
  }
  void dinheiroRecusado() {
    QFETCH(QString, digitado);
    QFETCH(QString, mensagem);
    QFETCH(int, estilo);
    QFETCH(QString, titulo);
    FrmPedido* w = pedido(QStringLiteral("45,50"));
    paga(w, [=](FrmPagamento* d) {
      QTest::keyClicks(d->txtPagamento, digitado);
      QTest::keyClick(d->txtPagamento, Qt::Key_Return);
      const auto caixas = MessageBox::takeShown();
      QCOMPARE(caixas.size(), 1);
      QCOMPARE(caixas[0].text, mensagem);
      QCOMPARE(caixas[0].style, estilo);
      QCOMPARE(caixas[0].title, titulo);
      // After a refusal the dialog stays open with the amount box focused, and only Esc closes it.
      QVERIFY(FormRegistry::find(WindowName::frmPagamento));
      QCOMPARE(d->focusWidget(), d->txtPagamento);
      QTest::keyClick(d, Qt::Key_Escape);
    });
    semMudanca(w);
  }

  void outros_data() {
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QString>("forma");  // empty: refused
    QTest::newRow("typed in capitals") << "vale"
                                       << "VALE";
    // Input is upper-cased and cut to 20 characters: "vale refeição da empresa" becomes "VALE
    // REFEIÇÃO DA EMP".
    QTest::newRow("at most 20 characters") << "vale refeição da empresa"
                                           << "VALE REFEIÇÃO DA EMP";
    QTest::newRow("no name") << ""
                             << "";
    // An empty name and a name of blanks only are both refused.
    QTest::newRow("blanks only") << "   "
                                 << "";
  }
  void outros() {
    QFETCH(QString, digitado);
    QFETCH(QString, forma);
    FrmPedido* w = pedido(QStringLiteral("45,50"));
    paga(w, [=](FrmPagamento* d) {
      // The 7 typed first shows that switching to Outros and back keeps the amount, and that
      // Outros writes the order total instead.
      QTest::keyClicks(d->txtPagamento, QStringLiteral("7"));
      QTest::mouseClick(imagem(d, "imgOutros"), Qt::LeftButton);
      QCOMPARE(caixa(d, "shpOutros")->lineWidth(), 2);
      QCOMPARE(caixa(d, "shpDinheiro")->lineWidth(), 1);
      QVERIFY(!d->frmNotas->isVisible());
      QVERIFY(!d->lblValor->isVisible() && !d->txtPagamento->isVisible() && !d->btnOk->isVisible());
      QVERIFY(d->lblOutros->isVisible() && d->txtOutros->isVisible() && d->btnOutros->isVisible());
      QCOMPARE(d->focusWidget(), d->txtOutros);
      QVERIFY(d->btnOutros->isDefault());
      // Back and forth writes nothing.
      QTest::mouseClick(imagem(d, "imgDinheiro"), Qt::LeftButton);
      QVERIFY(d->frmNotas->isVisible() && d->txtPagamento->isVisible() && !d->txtOutros->isVisible());
      QCOMPARE(d->txtPagamento->text(), QStringLiteral("7"));
      QTest::mouseClick(imagem(d, "imgOutros"), Qt::LeftButton);

      typeText(d->txtOutros, digitado);
      QTest::keyClick(d->txtOutros, Qt::Key_Return);
      // An accepted name closed the dialog on Return, so the step ends here.
      if (!forma.isEmpty()) return;
      const auto caixas = MessageBox::takeShown();
      QCOMPARE(caixas.size(), 1);
      QCOMPARE(caixas[0].text, QStringLiteral("Informe o nome da forma de pagamento."));
      QCOMPARE(caixas[0].title, QStringLiteral("Aviso"));
      QVERIFY(FormRegistry::find(WindowName::frmPagamento));
      QCOMPARE(d->focusWidget(), d->txtOutros);
      // The close picture ends a refused entry, and the order boxes must stay as they were.
      fechaPelaImagem(d);
    });
    if (forma.isEmpty()) {
      semMudanca(w);
      return;
    }
    QCOMPARE(textos(MessageBox::takeShown()), QStringList());
    QCOMPARE(w->txtFormaPagamento->text(), forma);
    // Outros writes the total 45,50 as the amount paid and leaves the change text and colour
    // untouched.
    QCOMPARE(w->txtValorPago->text(), QStringLiteral("45,50"));
    QCOMPARE(w->txtTroco->text(), QStringLiteral("R$ 0,00"));
    QCOMPARE(corDoTexto(w->txtTroco), QColor(Qt::darkGreen));
  }
};

// The .moc include is required for the Q_OBJECT class declared in this .cpp file.
FRUMENTO_TEST_MAIN(TstPagamento)
#include "tst_pagamento.moc"
