#include "plugin-repeater/FormMain.h"

#include "plugin-repeater/LineMonitor.h"
#include "plugin-repeater/TrayWindow.h"

// Fills the line monitor's program-wide values, builds the settings from the program folder, then
// hands the settings and the form to the tray, whose icon visibility comes from
// GLOBAL/IconVisible, true when absent.
TFormMain::TFormMain(const QString& programFolder, TFormZeltoPlugInFSK* tray, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FormMain"));
  LineMonitorGlobals& g = lineMonitor();
  GetOSVersion(&g.NomeSistemaOperacional, &g.NivelSistemaOperacional);
  g.NomeProduto = QStringLiteral("PlugIn Zelto Repeaters - FSK / DTMF [Versão 2.0.1.4]");
  g.VersaoProduto = QStringLiteral("2.0.1.4");
  m_settings = std::make_unique<LineMonitorSettings>(programFolder);
  // y = -300 puts the form's top above the screen's top edge.
  move(0, -300);
  setWindowTitle(g.NomeProduto);
  if (tray) {
    tray->setSettings(m_settings.get());
    tray->setMainForm(this);
    tray->setIconVisible(
        m_settings->IniConfigGlobal.readBool(QStringLiteral("GLOBAL"), QStringLiteral("IconVisible"), true));
  }
}
