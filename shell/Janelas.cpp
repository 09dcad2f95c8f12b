#include "shell/Janelas.h"

#include "platform/FormRegistry.h"
#include "shell/FrmSincroniza.h"

void registraJanelas() {
  // One line per window: FormRegistry::registerFactory("frmX", [] { return frmX(); });
  FormRegistry::registerFactory(QStringLiteral("frmSincroniza"), [] { return frmSincroniza(); });
}
