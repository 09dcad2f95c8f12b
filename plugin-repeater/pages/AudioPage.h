#pragma once

#include "plugin-repeater/pages/LineBox.h"
#include "plugin-repeater/pages/PairPage.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QSlider;
class SoundOptions;

// The controls of the audio page, but for its two line boxes.
struct AudioControls {
  QComboBox *CbDevices = nullptr, *CBList = nullptr, *CBTipoAdp = nullptr;
  QLabel *lbCBList = nullptr, *lbID = nullptr, *lbVol = nullptr;
  QLabel *lbInfQTDLinha1 = nullptr, *lbInfQTDLinha2 = nullptr, *lbInfQTDLinha3 = nullptr;
  QCheckBox *CheckAutoConfig = nullptr, *chkAutoVol = nullptr;
  QFrame *PanelCODEC = nullptr, *PanelCODECDETECTADO = nullptr, *PanelPlacaJaEmUso = nullptr, *PanelLinha2 = nullptr,
         *PanelBlank = nullptr;
  QSlider* Track1 = nullptr;
  QLineEdit *edDBMestre = nullptr, *EditDDDLocal = nullptr;
  QSpinBox* CBbuffer = nullptr;
  QCheckBox *CheckOffHook = nullptr, *chkFlash1 = nullptr;
  QSpinBox* SpinFlash = nullptr;
  QWidget* FlashPanel = nullptr;
  QGroupBox *GBDiaginL1 = nullptr, *GBDiaginL2 = nullptr;
  QPushButton* btRemover = nullptr;
};

// The audio page (TabAudio): the pair's sound device, recording source,
// adapter type and volume, the local area code, and the two line boxes.
class AudioPage : public SettingsPageOf<AudioControls, LineBoxControls> {
 public:
  AudioPage(AudioControls& controls, LineBoxControls& line1, LineBoxControls& line2, LinePair* pair,
            SoundOptions* options, PairPageHost& host);

  void controlsFromSettings(const LinePairSettings& settings) override;
  void settingsFromControls(LinePairSettings& settings) const override;
  void refresh() override;
  // A line's boxes, and the level of the last dial tone, from its status.
  void showLineStatus(int line, const LineStatus& status);
  void clearNumbers();

  // The device chosen in the list (and by the window's first start).
  void CbDevicesChange(int index);
  void CBTipoAdpChange(int index);

 private:
  void applyAdapterVisibility();

  LineBox* m_boxes[2] = {};
  SoundOptions* m_options;
};
