// The windows that live inside the main frame, driven through the frame as
// the operator does: its function keys, menus and pictures, then the keyboard
// in the window that opened.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

#include "core/Dados.h"
#include "core/Globals.h"
#include "orders/FrmPedido.h"
#include "platform/Clock.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "registers/RegisterForm.h"
#include "shell/MdiPrincipal.h"
#include "tests/common/Linhas.h"
#include "tests/common/PassoModal.h"
#include "tests/common/TestSupport.h"
#include "tests/shell/LoginTeste.h"
#include "ui/Formularios.h"

namespace {

// Opens a window from the frame: "F5" a function key, "menu:mnuX" a menu
// item, "picture:img_Menu_X" a picture of the image menu bar.
void abrePor(MdiPrincipal* w, const QString& como) {
  if (como.startsWith(QLatin1String("menu:"))) {
    QAction* a = w->findChild<QAction*>(como.mid(5));
    QVERIFY2(a, qPrintable(como));
    a->trigger();
  } else if (como.startsWith(QLatin1String("picture:"))) {
    const QString nome = como.mid(8);
    QLabel* figura = w->findChild<QLabel*>(nome);
    QLabel* realce = w->findChild<QLabel*>(nome + QStringLiteral("_Over"));
    QVERIFY2(figura && realce, qPrintable(como));
    QTest::mouseMove(w->mdiArea->viewport(), QPoint(300, 300));
    QTest::mouseMove(figura, QPoint(5, 5));
    QTRY_VERIFY(realce->isVisible());
    QTest::mouseClick(realce, Qt::LeftButton);
  } else {
    tecla(QKeySequence(como)[0].key());
  }
}

Form* aberta(WindowName nome) {
  auto* f = qobject_cast<Form*>(RetornaFormulario(nome));
  return f && f->isVisible() ? f : nullptr;
}

}  // namespace

class TstJanelasFilhas : public QObject {
  Q_OBJECT

  std::unique_ptr<TestProgram> m_p;

 private slots:
  void init() {
    MessageBox::clear();
    m_p = std::make_unique<TestProgram>();
    QVERIFY(m_p->runMain());
    m_p->openDatabase();
    // A user with every right, logged in.
    LoginTeste::criaUsuario(1, QStringLiteral("MARIA"), QStringLiteral("S1"), QStringLiteral("MARIA"), 1);
    strUsuarioLogado = QStringLiteral("MARIA");
    intUsuarioLogadoId = 1;
    strUsuarioMestre.clear();
    strSenhaMestre.clear();
    blnAlertaAniversario = false;
    Clock::setFixed(QDateTime(QDate(2026, 3, 9), QTime(18, 0)));
  }
  void cleanup() {
    descartaPassos(this);
    Clock::setFixed({});
    // The children first: the frame takes them with it when it goes.
    for (QWidget* j : FormRegistry::openForms())
      if (j->objectName() != WindowName::MDIPrincipal.latin1()) j->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LoginTeste::descarregaJanelas();
    m_p.reset();
  }

  // The order window and its companions open inside the frame's client area,
  // placed relative to it.
  void companionsAreChildWindows_data() {
    QTest::addColumn<QString>("como");
    QTest::addColumn<WindowName>("janela");
    QTest::addColumn<QPoint>("lugar");  // x -1: centred
    QTest::newRow("order window, F3") << "F3" << WindowName::frmPedido << QPoint(-1, 200 / 15);
    QTest::newRow("order window, picture")
        << "picture:img_Menu_Pedido" << WindowName::frmPedido << QPoint(-1, 200 / 15);
    QTest::newRow("price list, F12") << "F12" << WindowName::frmTabela_Preco << QPoint(-1, 200 / 15);
    QTest::newRow("backup") << "menu:mnuUti_Bac" << WindowName::frmBackup << QPoint(50 / 15, 50 / 15);
  }
  void companionsAreChildWindows() {
    QFETCH(QString, como);
    QFETCH(WindowName, janela);
    QFETCH(QPoint, lugar);
    MdiPrincipal* w = principal();
    abrePor(w, como);
    Form* f = aberta(janela);
    QVERIFY(f);
    QVERIFY(!f->isWindow());
    QVERIFY(!f->isModal());
    QVERIFY(f->subWindow());
    QCOMPARE(f->subWindow()->mdiArea(), w->mdiArea);
    QCOMPARE(w->mdiArea->activeSubWindow(), f->subWindow());
    const QRect area = w->mdiArea->viewport()->rect();
    if (lugar.x() < 0) lugar.setX((area.width() - f->subWindow()->width()) / 2);
    QCOMPARE(f->subWindow()->pos(), lugar);
    // Its keys reach it and the frame's menu keys still work: F5 brings the
    // category register in front of it.
    QVERIFY(f->isAncestorOf(QApplication::focusWidget()));
    tecla(Qt::Key_F5);
    Form* categoria = aberta(WindowName::frmCategoria);
    QVERIFY(categoria);
    QCOMPARE(w->mdiArea->activeSubWindow(), categoria->subWindow());
  }

  void orderWindowMessageIsAChildToo() {
    MdiPrincipal* w = principal();
    tecla(Qt::Key_F3);
    auto* pedido = qobject_cast<FrmPedido*>(aberta(WindowName::frmPedido));
    QVERIFY(pedido);
    QTest::mouseClick(pedido->btnMensagem, Qt::LeftButton);
    Form* mensagem = aberta(WindowName::frmMensagem);
    QVERIFY(mensagem);
    QVERIFY(mensagem->subWindow());
    QCOMPARE(mensagem->subWindow()->mdiArea(), w->mdiArea);
    QVERIFY(!mensagem->isModal());
    const QRect area = w->mdiArea->viewport()->rect();
    const QSize s = mensagem->subWindow()->size();
    QCOMPARE(mensagem->subWindow()->pos(), QPoint((area.width() - s.width()) / 2, (area.height() - s.height()) / 2));
  }

  // From inside the order window: the frame's keys, a modal dialog in front
  // of the frame, and the order window still the one a call brings forward.
  void orderWindowInsideTheFrame() {
    MdiPrincipal* w = principal();
    tecla(Qt::Key_F3);
    auto* pedido = qobject_cast<FrmPedido*>(aberta(WindowName::frmPedido));
    QVERIFY(pedido);
    QCOMPARE(QApplication::activeWindow(), w);
    QCOMPARE(focado(), QStringLiteral("mskTelefone"));

    // The payment dialog is modal, a window of its own, on top of the frame.
    bool viu = false;
    naJanela<Form>(this, WindowName::frmPagamento, [&](Form* d) {
      viu = true;
      QVERIFY(d->isWindow());
      QVERIFY(d->isModal());
      QCOMPARE(QApplication::activeWindow(), d);
      QVERIFY(d->windowHandle());
      QCOMPARE(d->windowHandle()->transientParent(), w->windowHandle());
      d->unload();
    });
    QTest::mouseClick(pedido->btnPagamento, Qt::LeftButton);
    QVERIFY(viu);
    QCOMPARE(w->mdiArea->activeSubWindow(), pedido->subWindow());
    // The test screen has no window manager to hand the activation back.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));

    // F2 pressed in the order window opens the client register.
    pedido->mskTelefone->setFocus();
    tecla(Qt::Key_F2);
    Form* cliente = aberta(WindowName::frmCliente);
    QVERIFY(cliente);
    QCOMPARE(w->mdiArea->activeSubWindow(), cliente->subWindow());

    // The order window closed, a caller's number opens it again, in front.
    QVERIFY(pedido->unload());
    QTRY_VERIFY(!RetornaFormulario(WindowName::frmPedido));
    w->tonaviBoxX1_OnCallerNumber(QStringLiteral("001133334444#"));
    pedido = qobject_cast<FrmPedido*>(aberta(WindowName::frmPedido));
    QVERIFY(pedido);
    QVERIFY(pedido->subWindow());
    QCOMPARE(w->mdiArea->activeSubWindow(), pedido->subWindow());
    QCOMPARE(pedido->mskTelefone->text(), QStringLiteral("3333-4444"));
  }

  // A register opened from the frame has the keyboard: its first button
  // while idle, its box again while adding.
  void registerOpensWithTheFocus_data() {
    QTest::addColumn<QString>("como");
    QTest::addColumn<WindowName>("janela");
    QTest::addColumn<QString>("primeiro");   // focus when it opens idle
    QTest::addColumn<QString>("incluindo");  // focus after Incluir
    QTest::newRow("category, F5") << "F5" << WindowName::frmCategoria << "btnIncluir"
                                  << "txtCategoria";
    QTest::newRow("category, picture") << "picture:img_Menu_Categoria" << WindowName::frmCategoria << "btnIncluir"
                                       << "txtCategoria";
    QTest::newRow("client, F2") << "F2" << WindowName::frmCliente << "btnProcurar1"
                                << "mskTelefone";
    QTest::newRow("client, menu") << "menu:mnuCliente" << WindowName::frmCliente << "btnProcurar1"
                                  << "mskTelefone";
    QTest::newRow("product, F4") << "F4" << WindowName::frmProduto << "btnIncluir"
                                 << "cboCategoria";
    QTest::newRow("delivery person, F7") << "F7" << WindowName::frmEntregador << "btnIncluir"
                                         << "mskTelefone";
    QTest::newRow("user, F6") << "F6" << WindowName::frmUsuario << "btnProcurar1"
                              << "txtNome";
  }
  void registerOpensWithTheFocus() {
    QFETCH(QString, como);
    QFETCH(WindowName, janela);
    QFETCH(QString, primeiro);
    QFETCH(QString, incluindo);
    linhaCategoria(QStringLiteral("PIZZAS")).insere();  // the product register adds only with one
    MdiPrincipal* w = principal();
    abrePor(w, como);
    auto* f = qobject_cast<RegisterForm*>(aberta(janela));
    QVERIFY(f);
    QCOMPARE(focado(), primeiro);
    QVERIFY(f->isAncestorOf(QApplication::focusWidget()));

    // Alt keys reach it, and the focus moves into the box.
    tecla(Qt::Key_I, Qt::AltModifier);
    QVERIFY(f->btnSalvar->isEnabled());
    QCOMPARE(focado(), incluindo);

    // Another window in front and this one opened again: back in the box.
    tecla(Qt::Key_F3);
    QVERIFY(aberta(WindowName::frmPedido));
    abrePor(w, como);
    QCOMPARE(w->mdiArea->activeSubWindow(), f->subWindow());
    QCOMPARE(focado(), incluindo);

    // Esc reaches it: the register closes.
    tecla(Qt::Key_Escape);
    QTRY_VERIFY(!RetornaFormulario(janela));
  }

  // Enter in a box saves while adding, after the Tab key has passed over
  // Salvar (the default button) and come back.
  void enterSavesAfterTabPassedSalvar_data() {
    QTest::addColumn<QString>("como");
    QTest::addColumn<WindowName>("janela");
    QTest::addColumn<QString>("tabela");
    QTest::newRow("category") << "F5" << WindowName::frmCategoria << "TB_Categoria";
    QTest::newRow("client") << "F2" << WindowName::frmCliente << "TB_Cliente";
  }
  void enterSavesAfterTabPassedSalvar() {
    QFETCH(QString, como);
    QFETCH(WindowName, janela);
    QFETCH(QString, tabela);
    MdiPrincipal* w = principal();
    abrePor(w, como);
    auto* f = qobject_cast<RegisterForm*>(aberta(janela));
    QVERIFY(f);
    QTest::mouseClick(f->btnIncluir, Qt::LeftButton);
    QVERIFY(f->btnSalvar->isDefault());
    const auto caixa = [f](const char* nome) { return f->findChild<QWidget*>(QString::fromLatin1(nome)); };
    if (janela == WindowName::frmCategoria) {
      typeText(caixa("txtCategoria"), QStringLiteral("BEBIDAS"));
    } else {
      typeText(caixa("mskTelefone"), QStringLiteral("33334444"));
      typeText(caixa("txtNome"), QStringLiteral("ANA"));
      typeText(caixa("txtLogradouro"), QStringLiteral("DAS FLORES"));
      typeText(caixa("txtNumero"), QStringLiteral("10"));
    }
    caixa(janela == WindowName::frmCategoria ? "txtCategoria" : "txtNumero")->setFocus();
    // Tab until Salvar has the focus, then on into a box that is typed in.
    for (int i = 0; i < 60 && QApplication::focusWidget() != f->btnSalvar; ++i) tecla(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f->btnSalvar);
    const auto naCaixa = [f] {
      auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
      return e && !e->isReadOnly() && f->isAncestorOf(e);
    };
    for (int i = 0; i < 60 && !naCaixa(); ++i) tecla(Qt::Key_Tab);
    QVERIFY(naCaixa());
    MessageBox::clear();
    tecla(Qt::Key_Return);
    const QStringList vistos = textos(MessageBox::takeShown());
    QCOMPARE(vistos.size(), 1);
    QVERIFY2(vistos[0].contains(QStringLiteral("cadastrad")), qPrintable(vistos[0]));
    QCOMPARE(ValorUnico(QStringLiteral("SELECT count(*) FROM %1").arg(tabela), {}, kCnAuxiliar).toInt(), 1);
    QVERIFY(!f->btnSalvar->isEnabled());
  }
};

FRUMENTO_TEST_MAIN(TstJanelasFilhas)
#include "tst_janelasfilhas.moc"
