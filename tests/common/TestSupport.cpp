/*
 * Registers, during static initialisation, the main program's set-up with the test core, so it
 * runs first in initCoreTestEnvironment. That set-up registers the windows and gives TestProgram
 * its start, unload and queue-check hooks. A process started with FRUMENTO_HOLD_LOCK instead only
 * holds a program folder's lock. principal shows the main frame.
 */
#include "tests/common/TestSupport.h"

#include <cstdio>
#include <cstdlib>

#include "app/Janelas.h"
#include "core/Configuracao.h"
#include "shell/Inicio.h"
#include "shell/MdiPrincipal.h"
#include "ui/Formularios.h"

namespace {
void preparaPrograma() {
  // Stands for another running copy of the program: holds the program
  // folder's lock until its standard input closes.
  if (qEnvironmentVariableIsSet("FRUMENTO_HOLD_LOCK")) {
    setProgramFolder(qEnvironmentVariable("FRUMENTO_HOLD_LOCK"));
    // Exit code 3 tells the parent the lock could not be taken.
    if (!acquireSingleInstance()) std::exit(3);
    std::fputs("locked\n", stdout);
    std::fflush(stdout);
    // Reads until end of input: the parent closing stdin is the signal to let the lock go.
    while (std::fgetc(stdin) != EOF) {
    }
    std::exit(0);
  }
  registraJanelas();
  TestProgram::setHooks(
      {.runMain = [] { return Main(); }, .unloadWindows = DescarregaFormularios, .checkQueues = verificaFilasUsadas});
}
const bool g_preparado = (setTestProgramSetUp(preparaPrograma), true);
}  // namespace

MdiPrincipal* principal() {
  MdiPrincipal* w = MDIPrincipal();
  w->setWindowState(Qt::WindowNoState);
  // Sized so the order window fits, larger than the offscreen screen.
  w->resize(1400, 950);
  w->show();
  w->activateWindow();
  if (!QTest::qWaitForWindowActive(w, kTestWaitMs)) qWarning("main frame not active");
  return w;
}
