#pragma once

// The order window inside the main frame, taken by keyboard as the operator
// takes an order: the keys go where the application sends them, to the
// control with the focus, else to the active window.

#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTreeWidget>
#include <QWindow>
#include <QtTest>
#include <memory>
#include <optional>

#include "core/Dados.h"
#include "core/Globals.h"
#include "orders/FrmPedido.h"
#include "orders/FrmSelecionar_Sabor.h"
#include "platform/Clock.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "shell/MdiPrincipal.h"
#include "tests/common/Linhas.h"
#include "tests/common/PassoModal.h"
#include "tests/common/TestSupport.h"

namespace teclado {

// How long a window manager may take to frame, place or activate a window on
// a busy machine: the waits end as soon as it has.
constexpr int kEsperaGerenciador = 30000;

inline void digita(const QString& texto) {
  QWidget* alvo = QApplication::focusWidget();
  QVERIFY2(alvo, "no control has the keyboard");
  typeText(alvo, texto);
}

// The push buttons of the window that are its default button.
inline QStringList padroes(QWidget* janela) {
  QStringList out;
  for (QPushButton* b : janela->findChildren<QPushButton*>())
    if (b->isDefault()) out << b->objectName();
  return out;
}

// The delivery fee the menu lists.
inline const QString kTaxa = QStringLiteral("TAXA BAIRROS PRÓXIMOS");

// A program folder with a client and a menu, the user logged in.
inline std::unique_ptr<TestProgram> programa() {
  MessageBox::clear();
  auto p = std::make_unique<TestProgram>();
  if (!p->runMain()) return nullptr;
  p->openDatabase();
  Clock::setFixed(QDateTime(QDate(2026, 3, 9), QTime(19, 30)));
  strUsuarioLogado = QStringLiteral("MARIA SOUZA");
  blnAlertaAniversario = false;
  strMensagemPedido.clear();
  strCategoriaItem.clear();
  strUltimaCategoria.clear();
  linhaCliente(QStringLiteral("3456-7890"), QStringLiteral("ANA PAULA")).insere();
  for (const char* c : {"BEBIDAS", "PIZZAS", "PIZZAS DOCES", "TAXA DE ENTREGA"})
    linhaCategoria(QString::fromLatin1(c)).insere();
  linhaProduto(QStringLiteral("PIZZAS"), QStringLiteral("CALABRESA"), 30.0).insere();
  linhaProduto(QStringLiteral("PIZZAS"), QStringLiteral("MUSSARELA"), 28.0).insere();
  linhaProduto(QStringLiteral("PIZZAS"), QStringLiteral("PORTUGUESA"), 32.5).insere();
  linhaProduto(QStringLiteral("PIZZAS"), QStringLiteral("QUATRO QUEIJOS"), 35.0).insere();
  linhaProduto(QStringLiteral("PIZZAS DOCES"), QStringLiteral("BRIGADEIRO"), 40.0).insere();
  linhaProduto(QStringLiteral("BEBIDAS"), QStringLiteral("SUCO DE UVA"), 12.0).insere();
  linhaProduto(QStringLiteral("TAXA DE ENTREGA"), kTaxa, 7.0).insere();
  return p;
}

// The program of programa() with the real message boxes, answered by the
// keys, and an earlier order of the client's with the delivery fee: each new
// order of hers asks for it again.
inline std::unique_ptr<TestProgram> programaComCaixasReais() {
  auto p = programa();
  if (!p) return nullptr;
  MessageBox::setScripted(false);
  strImpressora = QStringLiteral("CUPOM");
  linhaPedido(1, QStringLiteral("3456-7890")).insere();
  linhaItem(1, kTaxa, 1, 7.0, QStringLiteral("TAXA DE ENTREGA")).insere();
  return p;
}

// Unloads every window but the frame, then the frame.
inline void encerra(QObject* dono) {
  descartaPassos(dono);
  Clock::setFixed({});
  for (QWidget* j : FormRegistry::openForms())
    if (j->objectName() != QLatin1String("MDIPrincipal")) j->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  delete MDIPrincipal();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Ends a test that programaComCaixasReais() began.
inline void encerraComCaixasReais(QObject* dono, std::unique_ptr<TestProgram>& p) {
  encerra(dono);
  MessageBox::setScripted(true);
  p.reset();
}

// F3 in the frame, the client's number typed and Enter.
inline FrmPedido* pedidoDaAna() {
  tecla(Qt::Key_F3);
  auto* w = qobject_cast<FrmPedido*>(FormRegistry::find(WindowName::frmPedido));
  if (!w) return nullptr;
  digita(QStringLiteral("34567890"));
  tecla(Qt::Key_Return);
  return w;
}

// In a picker: the search text typed, then the first entry found ticked
// with the space bar (another flavour follows) or chosen with Enter.
inline void escolhe(FrmSelecionar_Sabor* s, const QString& busca, bool outroSabor) {
  typeText(s->txtProduto, busca);
  if (!outroSabor) {
    QTest::keyClick(s->txtProduto, Qt::Key_Return);
    return;
  }
  QTest::keyClick(s->txtProduto, Qt::Key_Tab);
  QTest::keyClick(s->btnProcurar1, Qt::Key_Tab);
  QVERIFY(s->lstProduto->hasFocus());
  QTest::keyClick(s->lstProduto, Qt::Key_Space);
}

// The picker chain that "&Novo" (Enter on it) or the exchange button opens:
// one flavour per search text, the last one chosen with Enter.
inline void saboresNaFila(QObject* dono, const QStringList& buscas) {
  static const char* const nomes[] = {"frmSelecionar_Sabor", "frmSelecionar_Sabor2", "frmSelecionar_Sabor3",
                                      "frmSelecionar_Sabor4"};
  for (int k = 0; k < buscas.size(); ++k) {
    const bool outro = k + 1 < buscas.size();
    const QString busca = buscas[k];
    naJanela<FrmSelecionar_Sabor>(dono, QString::fromLatin1(nomes[k]),
                                  [busca, outro](FrmSelecionar_Sabor* s) { escolhe(s, busca, outro); });
  }
}

// Back from the pickers in a test of something else: the frame active as a
// click on it makes it. (Whether the order window takes the keyboard back
// by itself is a test of its own.)
inline void voltaDosSabores() {
  if (QApplication::activeWindow()) return;
  MDIPrincipal()->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(MDIPrincipal(), kEsperaGerenciador));
}

// A product picked through the pickers that Enter on "&Novo" opens: the
// quantity has the keyboard afterwards.
inline void produtoPeloNovo(QObject* dono, const QStringList& buscas) {
  saboresNaFila(dono, buscas);
  tecla(Qt::Key_Return);
  voltaDosSabores();
  QTRY_COMPARE_WITH_TIMEOUT(focado(), QStringLiteral("txtQuantidade"), kEsperaGerenciador);
}

// Where a window of that name stands when it is mapped, before any window
// manager or activation could move it.
class PosicaoAoMapear : public QObject {
 public:
  explicit PosicaoAoMapear(QString nome) : m_nome(std::move(nome)) { qApp->installEventFilter(this); }
  std::optional<QRect> rect;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* w = qobject_cast<QWidget*>(o);
    if (e->type() == QEvent::Show && w && w->isWindow() && w->objectName() == m_nome && w->windowHandle()) {
      connect(w->windowHandle(), &QWindow::visibleChanged, this, [this, w](bool visivel) {
        if (visivel && !rect) rect = w->frameGeometry();
      });
    }
    return false;
  }

 private:
  QString m_nome;
};

inline QString textoDe(QRect r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// A window's place on the screen as the X server has it. Qt keeps the frame
// margins it read while the window manager was framing the window, which
// on a busy machine can stay those of a frame not yet there (1x1).
inline QRect janelaNoServidor(QWidget* janela) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c || !janela->windowHandle()) return janela->geometry();
  const auto w = xcb_window_t(janela->winId());
  const xcb_window_t raiz = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  QRect r;
  if (auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr)) {
    r.setSize({g->width, g->height});
    free(g);
  }
  if (auto* t = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, raiz, 0, 0), nullptr)) {
    r.moveTo(t->dst_x, t->dst_y);
    free(t);
  }
  return r;
}

// The window manager's frame around it: the window's ancestor right under
// the root.
inline QRect quadroNoServidor(QWidget* janela) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c || !janela->windowHandle()) return janela->frameGeometry();
  auto w = xcb_window_t(janela->winId());
  for (;;) {
    xcb_query_tree_reply_t* t = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
    if (!t) return {};
    const xcb_window_t pai = t->parent;
    const bool sobARaiz = pai == t->root || pai == XCB_NONE;
    free(t);
    if (sobARaiz) break;
    w = pai;
  }
  QRect r;
  if (auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr)) {
    r = QRect(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
    free(g);
  }
  return r;
}

// The registration of a client unknown to the order (F3, the number, Enter
// and Yes) opens centred across the screen, with the number typed, even
// while the frame stands off to the right.
inline void cadastroAbreCentrado(QObject* dono, MdiPrincipal* frame) {
  const QRect telaDoFrame = frame->screen()->availableGeometry();
  frame->move(telaDoFrame.center().x(), frame->y());
  tecla(Qt::Key_F3);
  QVERIFY(FormRegistry::find(WindowName::frmPedido));
  PosicaoAoMapear aoMapear(QStringLiteral("frmCad_Cli_Ped"));
  bool visto = false;
  naJanela<QWidget>(dono, QStringLiteral("frmCad_Cli_Ped"), [&](QWidget* c) {
    visto = true;
    const QRect tela = c->screen()->availableGeometry();
    const auto centrado = [&tela](const QRect& r) { return tela.left() + (tela.width() - r.width()) / 2; };
    QVERIFY(aoMapear.rect);
    QCOMPARE(aoMapear.rect->left(), centrado(*aoMapear.rect));
    // A window manager may not have framed it yet: the place that counts is
    // the one of the settled frame.
    QTRY_VERIFY2_WITH_TIMEOUT(
        quadroNoServidor(c).contains(janelaNoServidor(c)),
        qPrintable(
            QStringLiteral("frame %1, window %2").arg(textoDe(quadroNoServidor(c)), textoDe(janelaNoServidor(c)))),
        kEsperaGerenciador);
    QTRY_COMPARE_WITH_TIMEOUT(quadroNoServidor(c).left(), centrado(quadroNoServidor(c)), kEsperaGerenciador);
    QVERIFY(tela.contains(quadroNoServidor(c)));
    auto* telefone = c->findChild<QLineEdit*>(QStringLiteral("mskTelefone"));
    QVERIFY(telefone);
    QCOMPARE(telefone->text(), QStringLiteral("1111-2222"));
    c->close();
  });
  digita(QStringLiteral("11112222"));
  MessageBox::setNextAnswer(MessageBox::Yes);
  MessageBox::setNextAnswer(MessageBox::Ok);
  tecla(Qt::Key_Return);
  QVERIFY(visto);
  QCOMPARE(textos(MessageBox::takeShown()),
           (QStringList{QStringLiteral("Cliente não cadastrado!!! Deseja cadastrar o cliente?"),
                        QStringLiteral("Cliente não foi cadastrado!!!")}));
}

// The texts of an item row of the grid (row 1 is the first item).
inline QStringList linhaDaGrade(const FrmPedido* w, int r) {
  QStringList out;
  for (int c = 1; c < 6; ++c) out << (w->fgdPedido->item(r - 1, c) ? w->fgdPedido->item(r - 1, c)->text() : QString());
  return out;
}

}  // namespace teclado
