#include "ui/Formularios.h"

#include <QWidget>

#include "core/Dados.h"
#include "platform/FormRegistry.h"

void DescarregaFormularios() {
  QList<QWidget*> forms = FormRegistry::openForms();
  std::reverse(forms.begin(), forms.end());
  for (QWidget* w : forms) w->close();
  FechaRecordset();
  FechaConexao();
}

QWidget* RetornaFormulario(const QString& name) { return FormRegistry::find(name); }
