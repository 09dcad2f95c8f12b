#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "audio/AudioSource.h"
#include "audio/Mixer.h"

// The mixer service of one line pair: the lists and the choices of its
// (never shown) sound-options window, over a Mixer. Positions are -1 when
// nothing is chosen. Volumes are positions 0..100, sent to the mixer as
// position x 655 on both channels. The on/off switches (such as a
// microphone boost) start unchecked, so applying them switches them off;
// mute switches are never among them.
class SoundOptions {
 public:
  // Windows XP and older (5 and below) select the recording source through
  // the mixer; newer systems (6 and above) only set the volume.
  SoundOptions(Mixer* mixer, int osLevel);

  // Filled from the mixer and the capture inputs; chooses the device at
  // cbALLDriver's position (none at first).
  void create(const QList<AudioDeviceInfo>& waveInputs);
  // The position in cbALLDriver of a stored device name: the input's own
  // name, or the name of its card's mixer, which earlier versions listed.
  int storedDevice(const QString& name) const;

  void cbALLDriverChange();
  void cbDestinoChange();
  void ComboListChange();
  void TrackLBChange();
  void btBustClick();
  void CheckBusterClick(int position);
  // A click on a source's check box, which has just become `checked`.
  void Check2Click(int position, bool checked);

  // Program-wide "Auto-Config Windows" (on by default).
  bool AutoConfigMixer = true;
  // "Desativar Buster's automaticamente".
  bool CheckBuster2 = true;

  // The inputs the capture opens, by the names that open them; each with
  // the mixer of its card (-1: none found) and that mixer's product name.
  QStringList cbALLDriver;
  QList<int> cbALLDriverMixer;
  QStringList cbALLDriverProduct;
  int cbALLDriverIndex = -1;
  QStringList ListBox3;  // capture numbering: the position is the capture number
  QStringList cbDestino;
  QList<int> ListWavIn;
  int cbDestinoIndex = -1;
  QStringList ComboList;  // sources: the destination itself, then its connections
  int ComboListIndex = -1;
  QList<bool> Check2;  // a check per source (selected or muted)
  int Check2Index = -1;
  QStringList ListBox1;
  QStringList CheckBuster;  // "n  name"
  QList<bool> CheckBusterChecked;
  QList<int> ListBoxA, ListBoxB, ListBoxC;  // destination, connection (-1: itself), control
  int TrackLB = 10;
  QString lbVol = QStringLiteral("10%");
  QString chkSelectCaption;
  bool chkSelectChecked = false;
  bool ComboListVisible = true;
  bool eventsOff = false;  // no mixer: the change handlers stay off

  int DeviceIndex = -1;
  int selectMode = -1;
  int rememberedSource = -1;
  bool busy = false;

  // The error box of a machine with neither a mixer nor an input.
  std::function<void(const QString&)> showError;
  // `show` for the first text only: the options of all pairs share one box.
  static std::function<void(const QString&)> onlyOnce(std::function<void(const QString&)> show);
  // The chosen input's volume can be set.
  bool hasMixer() const { return m_mixerIndex >= 0; }

 private:
  int destinationNumber() const;

  Mixer* m_mixer;
  int m_osLevel;
  int m_mixerIndex = -1;
  int m_destination = -1;
};
