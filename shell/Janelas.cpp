#include "shell/Janelas.h"

#include "platform/FormRegistry.h"
#include "shell/FrmAutenticacao.h"
#include "shell/FrmLoad.h"
#include "shell/MdiPrincipal.h"

void registraJanelas() {
  // One line per window: FormRegistry::registerFactory("frmX", [] { return frmX(); });
  FormRegistry::registerFactory(QStringLiteral("frmAutenticacao"), [] { return frmAutenticacao(); });
  FormRegistry::registerFactory(QStringLiteral("frmLoad"), [] { return frmLoad(); });
  FormRegistry::registerFactory(QStringLiteral("MDIPrincipal"), [] { return MDIPrincipal(); });
}
