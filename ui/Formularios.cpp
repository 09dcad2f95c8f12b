/*
 * Closes, finds and shows the program's windows through FormRegistry; closing them all also closes
 * the shared recordset and connection afterwards.
 */
#include "ui/Formularios.h"

#include <QWidget>

#include "core/Dados.h"
#include "platform/FormRegistry.h"

void DescarregaFormularios() {
  QList<QWidget*> forms = FormRegistry::openForms();
  // Reversed so the windows close from the end of openForms' list backwards.
  std::reverse(forms.begin(), forms.end());
  for (QWidget* w : forms) w->close();
  FechaRecordset();
  FechaConexao();
}

QWidget* RetornaFormulario(WindowName name) { return FormRegistry::find(name); }

void showWindow(WindowName name, bool modal) {
  if (!FormRegistry::show(name, modal)) qWarning("no window %s in this build", name.latin1().data());
}
