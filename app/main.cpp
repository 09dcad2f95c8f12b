#include <QApplication>
#include <QIcon>

#include "app/Janelas.h"
#include "core/Configuracao.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "platform/QtTranslations.h"
#include "reports/engine/ReportPrinter.h"
#include "shell/FrmAutenticacao.h"
#include "shell/Inicio.h"

int main(int argc, char** argv) {
  // Before any thread: the heap policy of a program that prints reports.
  ReportPrinter::keepPageBuffers();
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Frumento"));
  QApplication::setApplicationName(QStringLiteral("Frumento"));
  QIcon::setThemeName(QStringLiteral("Tango"));
  installQtTranslations();
  MessageBox::setProgramTitle(QStringLiteral("Frumento"));

  // The program ends through its own exits, never because a window closed
  // (the main window only hides).
  QApplication::setQuitOnLastWindowClosed(false);
  registraJanelas();
  instalaSinaisDeEncerramento();
  setLoginOpener([] { frmAutenticacao()->show(); });
  if (!Main()) return 0;
  if (FormRegistry::openForms().isEmpty()) return 0;
  return app.exec();
}
