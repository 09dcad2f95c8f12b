#include "shell/Janelas.h"

#include "platform/FormRegistry.h"

void registraJanelas() {
  // One line per window: FormRegistry::registerFactory("frmX", [] { return frmX(); });
}
