// The order window under a real window manager: when a chain of three or
// four flavour pickers closes, the window manager hands the activation to
// none of the program's windows, and what the operator types next was lost.
// This program runs its scenario again as a child process on the display
// that the test runner starts with a window manager on it
// (FRUMENTO_TEST_WM_DISPLAY); the other tests stay offscreen.

#include <QLabel>
#include <QMdiSubWindow>
#include <QPlainTextEdit>

#include "orders/FrmDesconto.h"
#include "orders/FrmMensagem.h"
#include "orders/FrmPagamento.h"
#include "tests/orders/PedidoTeclado.h"

using namespace teclado;

// Runs on the window manager's display.
class WmScenario : public QObject {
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

  void keyboardComesBackAfterTheFlavourPickers_data() {
    QTest::addColumn<QStringList>("buscas");
    QTest::addColumn<QString>("produto");
    QTest::newRow("three flavours") << QStringList{"CAL", "MUS", "PORT"} << "CALABRESA / MUSSARELA / PORTUGUESA";
    QTest::newRow("four flavours") << QStringList{"CAL", "MUS", "PORT", "QUATRO"}
                                   << "CALABRESA / MUSSARELA / PORTUGUESA / QUATRO QUEIJOS";
  }
  void keyboardComesBackAfterTheFlavourPickers() {
    QFETCH(QStringList, buscas);
    QFETCH(QString, produto);
    MdiPrincipal* frame = principal();
    QVERIFY(frame->isActiveWindow());
    FrmPedido* w = pedidoDaAna();
    QVERIFY(w);
    QCOMPARE(w->txtNome->text(), QStringLiteral("ANA PAULA"));
    // Two pizzas in a row, as an order often has.
    for (int pizza = 1; pizza <= 2; ++pizza) {
      QTRY_COMPARE_WITH_TIMEOUT(focado(), QStringLiteral("btnNovo"), teclado::kEsperaGerenciador);
      saboresNaFila(this, buscas);
      tecla(Qt::Key_Return);
      QCOMPARE(w->txtProduto->text(), produto);
      // The window manager reports which window has the keyboard.
      QTRY_VERIFY_WITH_TIMEOUT(frame->isActiveWindow(), teclado::kEsperaGerenciador);
      QVERIFY(frame->windowHandle()->isActive());
      QTRY_COMPARE_WITH_TIMEOUT(focado(), QStringLiteral("txtQuantidade"), teclado::kEsperaGerenciador);
      digita(QStringLiteral("2"));
      tecla(Qt::Key_Return);
      QCOMPARE(w->fgdPedido->rowCount(), pizza);
      QCOMPARE(linhaDaGrade(w, pizza).mid(1, 2), (QStringList{produto, QStringLiteral("2")}));
    }
  }

  // Every way back into the order window leaves the window active with the
  // focus and the default button of its state; no box comes back with its
  // whole text selected (only the quantity after a pick, so that the next
  // digit replaces it), and a digit typed next never reaches the telephone.
  void focusOnEveryWayBack_data() {
    QTest::addColumn<QString>("caminho");
    QTest::addColumn<QString>("foco");
    QTest::addColumn<QString>("padrao");
    // The operator may first have gone round the whole window with Tab.
    QTest::addColumn<bool>("volta");
    struct Caso {
      const char* nome;
      const char* caminho;
      const char* foco;
      const char* padrao;
    };
    const Caso casos[] = {
        {"message, Enter", "mensagem enter", "btnFinalizar", "btnFinalizar"},
        {"message, Esc", "mensagem esc", "btnFinalizar", "btnFinalizar"},
        {"message, close picture", "mensagem imagem", "btnFinalizar", "btnFinalizar"},
        {"payment, card", "pagamento cartao", "btnPagamento", "btnNovo"},
        {"payment, money", "pagamento dinheiro", "btnPagamento", "btnNovo"},
        {"payment, Esc", "pagamento esc", "btnPagamento", "btnNovo"},
        {"discount, value", "desconto valor", "btnAdicionar", "btnAdicionar"},
        {"discount, Esc", "desconto esc", "btnDesconto", "btnNovo"},
        {"price list closed", "tabela", "btnNovo", "btnNovo"},
        {"price list closed, order clicked", "tabela clique", "btnNovo", "btnNovo"},
        {"picker, product chosen", "sabor", "txtQuantidade", "btnAdicionar"},
        {"picker, closed without a choice", "sabor fechado", "btnNovo", "btnNovo"},
        {"client registration, saved", "cadastro", "btnNovo", "btnNovo"},
        {"client registration, Esc", "cadastro esc", "mskTelefone", "btnProcurar"},
        {"message box, order not finalised", "caixa", "btnFinalizar", "btnNovo"},
    };
    for (const bool volta : {false, true})
      for (const Caso& c : casos) {
        const QString caminho = QString::fromLatin1(c.caminho);
        // The registration comes before the order window has a client.
        if (volta && caminho.startsWith(QLatin1String("cadastro"))) continue;
        // The round passes the telephone, whose focus makes Procurar the
        // default; Novo's stays only where nothing on the way back sets one.
        QString padrao = QString::fromLatin1(c.padrao);
        if (volta && padrao == QLatin1String("btnNovo")) padrao = QStringLiteral("btnProcurar");
        QTest::newRow(volta ? qPrintable(QStringLiteral("%1, after a Tab round").arg(QLatin1String(c.nome))) : c.nome)
            << caminho << QString::fromLatin1(c.foco) << padrao << volta;
      }
  }
  void focusOnEveryWayBack() {
    QFETCH(QString, caminho);
    QFETCH(QString, foco);
    QFETCH(QString, padrao);
    QFETCH(bool, volta);
    MdiPrincipal* frame = principal();
    QVERIFY(frame->isActiveWindow());
    FrmPedido* w = nullptr;
    QString telefone = QStringLiteral("3456-7890");
    if (caminho.startsWith(QLatin1String("cadastro"))) {
      tecla(Qt::Key_F3);
      w = qobject_cast<FrmPedido*>(FormRegistry::find(WindowName::frmPedido));
      QVERIFY(w);
      const bool salva = caminho == QLatin1String("cadastro");
      naJanela<QWidget>(this, QStringLiteral("frmCad_Cli_Ped"), [salva](QWidget* c) {
        QTRY_VERIFY_WITH_TIMEOUT(c->isActiveWindow(), teclado::kEsperaGerenciador);
        if (!salva) {
          tecla(Qt::Key_Escape);
          return;
        }
        for (const auto& [nome, texto] : {std::pair<const char*, const char*>{"txtNome", "bia"},
                                          {"txtLogradouro", "augusta"},
                                          {"txtNumero", "7"}}) {
          auto* e = c->findChild<QLineEdit*>(QString::fromLatin1(nome));
          QVERIFY(e);
          e->setFocus();
          digita(QString::fromLatin1(texto));
        }
        tecla(Qt::Key_Return);
      });
      digita(QStringLiteral("11112222"));
      MessageBox::setNextAnswer(MessageBox::Yes);
      if (!salva) MessageBox::setNextAnswer(MessageBox::Ok);
      tecla(Qt::Key_Return);
      telefone = salva ? QStringLiteral("1111-2222") : QString();
    } else {
      w = pedidoDaAna();
      QVERIFY(w);
      QTRY_COMPARE_WITH_TIMEOUT(focado(), QStringLiteral("btnNovo"), teclado::kEsperaGerenciador);
      if (!caminho.startsWith(QLatin1String("sabor"))) {
        produtoPeloNovo(this, {QStringLiteral("CAL")});
        tecla(Qt::Key_Return);
        QCOMPARE(w->fgdPedido->rowCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(focado(), QStringLiteral("btnNovo"), teclado::kEsperaGerenciador);
      }
      for (int i = 0; volta && i < 60; ++i) {
        tecla(Qt::Key_Tab);
        if (focado() == QLatin1String("btnNovo")) break;
      }
      QCOMPARE(focado(), QStringLiteral("btnNovo"));
    }
    if (caminho.startsWith(QLatin1String("mensagem"))) {
      tecla(Qt::Key_M, Qt::AltModifier);
      auto* m = qobject_cast<FrmMensagem*>(FormRegistry::find(WindowName::frmMensagem));
      QVERIFY(m);
      QCOMPARE(QApplication::focusWidget(), m->txtMensagem);
      digita(QStringLiteral("sem cebola"));
      if (caminho.endsWith(QLatin1String("enter")))
        tecla(Qt::Key_Return);
      else if (caminho.endsWith(QLatin1String("esc")))
        tecla(Qt::Key_Escape);
      else
        fechaPelaImagem(m);
      QTRY_VERIFY_WITH_TIMEOUT(!FormRegistry::find(WindowName::frmMensagem), teclado::kEsperaGerenciador);
      QCOMPARE(strMensagemPedido, caminho.endsWith(QLatin1String("enter")) ? QStringLiteral("SEM CEBOLA") : QString());
    } else if (caminho.startsWith(QLatin1String("pagamento"))) {
      naJanela<FrmPagamento>(this, QStringLiteral("frmPagamento"), [caminho](FrmPagamento* d) {
        QTRY_VERIFY_WITH_TIMEOUT(d->isActiveWindow(), teclado::kEsperaGerenciador);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), d->txtPagamento, teclado::kEsperaGerenciador);
        if (caminho.endsWith(QLatin1String("cartao"))) {
          QTest::mouseClick(d->findChild<QLabel*>(QStringLiteral("imgVisa")), Qt::LeftButton);
        } else if (caminho.endsWith(QLatin1String("dinheiro"))) {
          digita(QStringLiteral("50"));
          tecla(Qt::Key_Return);
        } else {
          tecla(Qt::Key_Escape);
        }
      });
      tecla(Qt::Key_P, Qt::AltModifier);
      QVERIFY(!FormRegistry::find(WindowName::frmPagamento));
      QCOMPARE(w->txtFormaPagamento->text(), caminho.endsWith(QLatin1String("cartao"))     ? QStringLiteral("VISA")
                                             : caminho.endsWith(QLatin1String("dinheiro")) ? QStringLiteral("DINHEIRO")
                                                                                           : QString());
    } else if (caminho.startsWith(QLatin1String("desconto"))) {
      QTest::mouseClick(w->btnDesconto, Qt::LeftButton);
      auto* d = qobject_cast<FrmDesconto*>(FormRegistry::find(WindowName::frmDesconto));
      QVERIFY(d);
      QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), d->txtValor_Desconto, teclado::kEsperaGerenciador);
      if (caminho.endsWith(QLatin1String("valor"))) {
        digita(QStringLiteral("5"));
        tecla(Qt::Key_Return);
      } else {
        tecla(Qt::Key_Escape);
      }
      QTRY_VERIFY_WITH_TIMEOUT(!FormRegistry::find(WindowName::frmDesconto), teclado::kEsperaGerenciador);
    } else if (caminho.startsWith(QLatin1String("tabela"))) {
      tecla(Qt::Key_F12);
      auto* t = qobject_cast<Form*>(FormRegistry::find(WindowName::frmTabela_Preco));
      QVERIFY(t);
      QTRY_COMPARE_WITH_TIMEOUT(frame->mdiArea->activeSubWindow(), t->subWindow(), teclado::kEsperaGerenciador);
      fechaPelaImagem(t);
      QTRY_VERIFY_WITH_TIMEOUT(!FormRegistry::find(WindowName::frmTabela_Preco), teclado::kEsperaGerenciador);
      // Back by itself, or by a click on the order window's frame.
      if (caminho.endsWith(QLatin1String("clique")))
        QTest::mouseClick(w->subWindow(), Qt::LeftButton, {}, QPoint(4, 4));
    } else if (caminho.startsWith(QLatin1String("sabor"))) {
      if (caminho.endsWith(QLatin1String("fechado")))
        naJanela<FrmSelecionar_Sabor>(this, QStringLiteral("frmSelecionar_Sabor"),
                                      [](FrmSelecionar_Sabor* sabor) { fechaPelaImagem(sabor); });
      else
        saboresNaFila(this, {QStringLiteral("CAL")});
      tecla(Qt::Key_Return);
      QVERIFY(!FormRegistry::find(WindowName::frmSelecionar_Sabor));
    } else if (caminho == QLatin1String("caixa")) {
      MessageBox::setNextAnswer(MessageBox::No);
      w->txtValorPago->setText(QStringLiteral("30,00"));
      tecla(Qt::Key_F, Qt::AltModifier);
      QCOMPARE(textos(MessageBox::takeShown()),
               (QStringList{QStringLiteral("Confirma finalização do pedido?"),
                            QStringLiteral("Pedido não foi finalizado!!! Informe a forma de pagamento")}));
    }
    QTRY_VERIFY_WITH_TIMEOUT(frame->isActiveWindow(), teclado::kEsperaGerenciador);
    QTRY_COMPARE_WITH_TIMEOUT(frame->mdiArea->activeSubWindow(), w->subWindow(), teclado::kEsperaGerenciador);
    QTRY_COMPARE_WITH_TIMEOUT(focado(), foco, teclado::kEsperaGerenciador);
    QCOMPARE(padroes(w), QStringList{padrao});
    if (auto* caixa = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        caixa && caixa != w->txtQuantidade && !caixa->text().isEmpty())
      QVERIFY2(caixa->selectedText() != caixa->text(), qPrintable(caixa->objectName()));
    // The next key never reaches the telephone.
    if (foco != QLatin1String("mskTelefone")) {
      digita(QStringLiteral("5"));
      QCOMPARE(w->mskTelefone->text(), telefone);
    }
  }

  // The registration of a client unknown to the order opens centred
  // across the screen, wherever the window manager would put it. Each
  // opening is a new window that the window manager frames anew, and the
  // activation could come while that frame was still unsettled: several
  // openings give that a chance to show.
  void clientRegistrationOpensCentred() {
    MdiPrincipal* frame = principal();
    for (int vez = 0; vez < 6 && !QTest::currentTestFailed(); ++vez) {
      // The boxes answered here are never shown, so none hands the
      // activation back to the frame as a real one does.
      if (!QApplication::activeWindow()) {
        frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame, teclado::kEsperaGerenciador));
      }
      cadastroAbreCentrado(this, frame);
    }
  }
};

class TstPedidoTecladoWm : public QObject {
  Q_OBJECT
 private slots:
  void scenarioUnderAWindowManager() {
    QByteArray saida;
    QVERIFY2(runWmScenario(saida), saida.constData());
    // Both orders were taken there, not skipped, and every way back tried.
    QCOMPARE(saida.count("PASS   : WmScenario::keyboardComesBackAfterTheFlavourPickers("), 2);
    QCOMPARE(saida.count("PASS   : WmScenario::focusOnEveryWayBack("), 28);
  }
};

FRUMENTO_WM_TEST_MAIN(WmScenario, TstPedidoTecladoWm)

#include "tst_pedidoteclado_wm.moc"
