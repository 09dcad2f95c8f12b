#pragma once

// What the window-manager tests of the main program share: X input through
// xdotool, and the login typed in its window as the operator does.

#include <xcb/xcb.h>

#include <QAction>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QtTest>
#include <optional>

#include "platform/WindowNames.h"
#include "shell/FrmAutenticacao.h"
#include "shell/MdiPrincipal.h"
#include "tests/common/TestSupport.h"
#include "tests/shell/LoginTeste.h"
#include "ui/Formularios.h"

namespace JanelaWm {

inline int xdotool(const QStringList& args) { return QProcess::execute(QStringLiteral("xdotool"), args); }

// Clicks at a place of the screen: button 1 is the left one, 3 the right.
inline void clica(QPoint global, int vezes = 1, const QString& botao = QStringLiteral("1")) {
  xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
  xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(vezes), QStringLiteral("--delay"),
           QStringLiteral("80"), botao});
}

// Clicks on a widget (at its centre, or at a point of its own) where the X
// server has its window: a window the window manager has just placed may
// not have told the program where it went yet.
inline void clicaNo(QWidget* w, std::optional<QPoint> ponto = std::nullopt) {
  const QPoint p = w->mapTo(w->window(), ponto.value_or(w->rect().center()));
  xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(w->window()->winId()),
           QString::number(p.x()), QString::number(p.y())});
  xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

// A menu of the main window, then its item, clicked; false when either is
// missing or the menu did not open.
inline bool escolheNoMenu(QMainWindow* w, const QString& nomeMenu, const QString& nomeItem, int espera) {
  auto* menu = w->findChild<QMenu*>(nomeMenu);
  auto* item = w->findChild<QAction*>(nomeItem);
  if (!menu || !item) return false;
  clica(w->menuBar()->mapToGlobal(w->menuBar()->actionGeometry(menu->menuAction()).center()));
  if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, espera)) return false;
  clica(menu->mapToGlobal(menu->actionGeometry(item).center()));
  return true;
}

// The user "ANA" (level 1) logged in through the login window; the main
// window once the splash has shown it and it is active, else nullptr.
inline MdiPrincipal* entraComoAna(int espera) {
  LoginTeste::criaUsuario(1, QStringLiteral("ANA"), QStringLiteral("A1"), QStringLiteral("Ana"), 1);
  FrmAutenticacao* login = frmAutenticacao();
  login->show();
  if (!QTest::qWaitForWindowExposed(login, espera)) return nullptr;
  typeText(login->txtUsuario, QStringLiteral("ANA"));
  typeText(login->txtSenha, QStringLiteral("A1"));
  QTest::mouseClick(login->imgEntrar, Qt::LeftButton);
  MdiPrincipal* w = MDIPrincipal();
  if (!QTest::qWaitFor([] { return !RetornaFormulario(WindowName::frmLoad); }, espera)) return nullptr;
  return QTest::qWaitForWindowActive(w, espera) ? w : nullptr;
}

// Mapped on the screen as the X server has it (an iconified window is not).
inline bool mapeada(QWidget* w) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !w->windowHandle()) return false;
  xcb_connection_t* c = x11->connection();
  bool sim = false;
  if (auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(w->winId())), nullptr)) {
    sim = a->map_state == XCB_MAP_STATE_VIEWABLE;
    free(a);
  }
  return sim;
}

// Iconified by the window manager (WM_STATE), so that a task bar lists it
// and brings it back.
inline bool iconificada(QWidget* w) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !w->windowHandle()) return false;
  xcb_connection_t* c = x11->connection();
  xcb_intern_atom_reply_t* a = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, 8, "WM_STATE"), nullptr);
  if (!a) return false;
  const xcb_atom_t wmState = a->atom;
  free(a);
  bool sim = false;
  if (auto* r = xcb_get_property_reply(c, xcb_get_property(c, 0, xcb_window_t(w->winId()), wmState, wmState, 0, 2),
                                       nullptr)) {
    constexpr uint32_t kIconic = 3;
    sim = r->format == 32 && xcb_get_property_value_length(r) >= 4 &&
          *static_cast<const uint32_t*>(xcb_get_property_value(r)) == kIconic;
    free(r);
  }
  return sim;
}

// The tray host's panel (Bandeja below): bottom right of the screen.
inline QRect painelDaBandeja() {
  const QRect tela = QGuiApplication::primaryScreen()->geometry();
  return QRect(tela.right() + 1 - 200, tela.bottom() + 1 - 32, 200, 32);
}

// A tray host (a notification area) on the window manager's display while
// it lives, or until ended.
class Bandeja {
 public:
  bool inicia() {
    const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
    if (trayer.isEmpty()) return false;
    m_p.start(trayer, {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                       QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                       QStringLiteral("--width"), QStringLiteral("200"), QStringLiteral("--heighttype"),
                       QStringLiteral("pixel"), QStringLiteral("--height"), QStringLiteral("32")});
    return m_p.waitForStarted(10000);
  }
  void termina() {
    if (m_p.state() == QProcess::NotRunning) return;
    m_p.terminate();
    if (!m_p.waitForFinished(5000)) m_p.kill();
    m_p.waitForFinished(2000);
  }
  // Gone at once, as when it crashes.
  void mata() {
    if (m_p.state() == QProcess::NotRunning) return;
    m_p.kill();
    m_p.waitForFinished(5000);
  }
  ~Bandeja() { termina(); }

 private:
  QProcess m_p;
};

}  // namespace JanelaWm
