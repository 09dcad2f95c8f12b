#include <QApplication>
#include <QIcon>

#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "shell/Configuracao.h"
#include "shell/Janelas.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Frumento"));
  QApplication::setApplicationName(QStringLiteral("Frumento"));
  QIcon::setThemeName(QStringLiteral("Tango"));
  MessageBox::setProgramTitle(QStringLiteral("Frumento"));

  registraJanelas();
  if (!Main()) return 0;
  if (FormRegistry::openForms().isEmpty()) return 0;
  return app.exec();
}
