#include "shell/Inicio.h"

#include "core/Configuracao.h"
#include "platform/MessageBox.h"

namespace {
void (*g_loginOpener)() = nullptr;
}  // namespace

void setLoginOpener(void (*opener)()) { g_loginOpener = opener; }

bool Main() {
  // 1. One copy per program folder.
  if (!acquireSingleInstance()) {
    MessageBox::show(QStringLiteral("Atenção !!! Frumento já esta sendo executado. "), MessageBox::OkOnly);
    return false;
  }
  // 2. to 6.
  if (!LeConfiguracao()) {
    MessageBox::show(QStringLiteral("Não foi possivel localizar a base de dados.\r\n"
                                    "Entre em contato com o Administrador do sistema."),
                     MessageBox::Information, QStringLiteral("Aviso"));
    releaseSingleInstance();
    return false;
  }
  // 7.
  if (g_loginOpener) g_loginOpener();
  return true;
}
