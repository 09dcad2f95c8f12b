#include "shell/Janelas.h"

#include "platform/FormRegistry.h"
#include "shell/FrmBackup.h"
#include "shell/FrmImpressora.h"
#include "shell/FrmInformacoes.h"

void registraJanelas() {
  // One line per window: FormRegistry::registerFactory("frmX", [] { return frmX(); });
  FormRegistry::registerFactory(QStringLiteral("frmBackup"), [] { return frmBackup(); });
  FormRegistry::registerFactory(QStringLiteral("frmImpressora"), [] { return frmImpressora(); });
  FormRegistry::registerFactory(QStringLiteral("frmInformacoes"), [] { return frmInformacoes(); });
}
