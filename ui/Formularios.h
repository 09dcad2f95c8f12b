#pragma once

#include <QString>

class QWidget;

// Asks every loaded window, last to first, to unload, then closes rsDados
// and cnBanco.
void DescarregaFormularios();
// First loaded window whose name equals name exactly, or nullptr.
QWidget* RetornaFormulario(const QString& name);
