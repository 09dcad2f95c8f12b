#pragma once

#include "plugin-repeater/pages/PairPage.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RepeaterCommands;
class TEditAlinh;

// The network controls of one line.
struct LineNetworkControls {
  QCheckBox *ChBoxTCP = nullptr, *chkSameIP = nullptr, *chkPermiteReceive = nullptr;
  TEditAlinh *edPortLocal = nullptr, *edPortReceive = nullptr;
  QLineEdit *EditIPLocal = nullptr, *edIPRemote = nullptr, *edPing = nullptr, *EditReceived = nullptr;
  QPushButton *btPing = nullptr, *btIPAvanc = nullptr;
  QLabel* PanelGerenciador = nullptr;
};

// The events sent to the repeaters, valid for both lines.
struct RepeaterControls {
  QCheckBox *chkSendDTMF = nullptr, *chkSendFormatado = nullptr, *chkNumeroDiscado = nullptr, *chkIndexPhone = nullptr,
            *chkRing = nullptr, *chkNameFile = nullptr, *CheckTexto = nullptr;
  QPushButton* btGeraTexto = nullptr;
};

// The network page (TabREPEATER): each line's sending, ports and addresses,
// and the events to send.
class RepeaterPage : public SettingsPageOf<RepeaterControls, LineNetworkControls> {
 public:
  RepeaterPage(RepeaterControls& controls, LineNetworkControls& line1, LineNetworkControls& line2, LinePair* pair,
               PairPageHost& host);

  void controlsFromSettings(const LinePairSettings& settings) override;
  void settingsFromControls(LinePairSettings& settings) const override;
  void refresh() override;
  // What the lines' repeater components last received and found.
  void showCommands(const RepeaterCommands& commands);
};
