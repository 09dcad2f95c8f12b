#pragma once

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "core/Ajustes.h"
#include "core/Dados.h"
#include "core/Senha.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "platform/ProfileIni.h"
#include "tests/common/Linhas.h"

// What the tests of the login and the main window share: users and a
// support login of their own (few hash iterations keep the tests quick; the
// stored form is the program's), the boxes shown, and unloading windows.
namespace LoginTeste {

inline const QString kSuporteUsuario = QStringLiteral("SUPORTE9");
inline const QString kSuporteSenha = QStringLiteral("CHAVE9");
constexpr int kIteracoes = 1000;

inline void gravaSuporte() {
  ProfileIni::write(Ajustes::arquivo(), QStringLiteral("Suporte"), QStringLiteral("Usuario"),
                    Senha::hash(kSuporteUsuario, kIteracoes));
  ProfileIni::write(Ajustes::arquivo(), QStringLiteral("Suporte"), QStringLiteral("Senha"),
                    Senha::hash(kSuporteSenha, kIteracoes));
}

inline void gravaAjuste(const QString& secao, const QString& chave, const QString& valor) {
  ProfileIni::write(Ajustes::arquivo(), secao, chave, valor);
}

// A user row; the password is stored hashed unless senhaGuardada says what
// to store as it is.
inline void criaUsuario(int id, const QString& usuario, const QString& senha, const QString& nome,
                        const QVariant& nivel, const QVariant& senhaGuardada = QVariant()) {
  const QVariant guardada = senhaGuardada.isValid() ? senhaGuardada : QVariant(Senha::hash(senha, kIteracoes));
  linhaUsuario(id, usuario, nome, nivel).com("usu_Senha", guardada).insere();
}

// Unloads every window between tests; the main window, which only hides,
// is deleted (and with it the windows inside it, still in the list).
inline void descarregaJanelas() {
  QList<QPointer<QWidget>> janelas;
  for (QWidget* w : FormRegistry::openForms()) janelas << w;
  for (QWidget* w : janelas) {
    if (!w) continue;
    if (w->objectName() == QLatin1String("MDIPrincipal"))
      delete w;
    else
      w->close();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace LoginTeste
