#include "shell/Janelas.h"

#include "orders/FrmMensagem.h"
#include "orders/FrmPedido.h"
#include "platform/FormRegistry.h"

void registraJanelas() {
  // One line per window: FormRegistry::registerFactory("frmX", [] { return frmX(); });
  FormRegistry::registerFactory(QStringLiteral("frmPedido"), [] { return frmPedido(); });
  FormRegistry::registerFactory(QStringLiteral("frmMensagem"), [] { return frmMensagem(); });
}
