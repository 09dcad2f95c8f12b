#pragma once

#include <QString>

#include "platform/WindowNames.h"

class QWidget;

// Asks every loaded window, last to first, to unload, then closes rsDados
// and cnBanco.
void DescarregaFormularios();
// First loaded window whose name equals name exactly, or nullptr.
[[nodiscard]] QWidget* RetornaFormulario(WindowName name);
// Shows a window every build of the program has (FormRegistry::show): one
// this build lacks is logged, not dropped silently.
void showWindow(WindowName name, bool modal);
