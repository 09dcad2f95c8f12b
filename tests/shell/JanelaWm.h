#pragma once

// What the window-manager tests of the main program share: X input through
// xdotool, and the login typed in its window as the operator does.

#include <QProcess>
#include <QtTest>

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

}  // namespace JanelaWm
