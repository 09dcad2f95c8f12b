#include <QApplication>
#include <QIcon>

#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "shell/Configuracao.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Frumento"));
  QApplication::setApplicationName(QStringLiteral("Frumento"));
  QIcon::setThemeName(QStringLiteral("Tango"));
  MessageBox::setProgramTitle(QStringLiteral("Frumento"));

  if (!Main()) return 0;
  if (FormRegistry::openForms().isEmpty()) return 0;
  return app.exec();
}
