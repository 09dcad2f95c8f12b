#pragma once

#include <QString>

#include "plugin-repeater/SettingsFile.h"

// Everything of a line pair that its settings files keep: the device keys in
// "Config.ini" and the pair's section of "ConfigGlobal.ini" (with the local
// area code of its "GLOBAL" section). Read once when the pair's window is
// made; written only by "Aplicar" and "Ok".
struct LinePairSettings {
  // Section of the pair ("LINHAS_1e2") and the digits of its two lines,
  // which give the default names and ports.
  QString section = QStringLiteral("LINHAS_1e2");
  int firstLine = 1;
  // The windows of lines 3-6: a line count instead of the adapter type, no
  // ring limits, and the keys of their own below.
  bool earlierDesign = false;

  // Config.ini
  QString DeviceName;
  int DeviceID = -1;
  int SelectIndexDevice = -1;
  int SelectIndexSource = -1;
  int QTDLinha = -1;

  // ConfigGlobal.ini
  QString DDDLocal;
  QString LineName1, LineName2;
  int BufferRecord = 1;
  int Volume = 25;
  int CBTipoAdp = 1;
  bool CheckTexto = false;
  bool AutoVolume = true;
  bool CheckOffHook = false;
  bool CheckAutoConfig = true;
  // The port boxes' texts.
  QString LocalPort1, LocalPort2, RemotePort1, RemotePort2;
  // The sending boxes: not read here (the window reads them when it hides),
  // written by every save.
  bool TcpIp1 = false, TcpIp2 = false;
  bool chkSameIP1 = true, chkSameIP2 = true;
  bool chkPermiteReceive1 = true, chkPermiteReceive2 = true;
  bool chkSendDTMF = true, chkSendFormatado = true, chkIndexPhone = true, chkRing = true;
  bool chkNumeroDiscado = true, chkNameFile = true;
  int cbBitRat1 = 1, cbBitRat2 = 1;
  bool CheckAutoRec = false, CheckOffRing = false, CheckOffTom = true, CheckOffDial = true;
  int SpinPause = 5, SpinStop = 120, SpinMin = 15;
  QString EditPasta;
  bool chkTipoL1 = false, chkTipoL2 = false;
  int SpinLimiteRing1 = 30, SpinLimiteRing2 = 30;
  int Top = 0, Left = 0;
  // Windows of lines 3-6 only.
  bool Spectrum1 = true, Spectrum2 = true;
  bool PEuropeu1 = false, PEuropeu2 = false;
  bool Amplificador1 = false, Amplificador2 = false;
  int TrackBarAmp1 = 2, TrackBarAmp2 = 2;
  int OffHook1 = -55, OffHook2 = -55;
  // The amplifier of a line as the file holds it now.
  void readAmplifier(const SettingsFile& global, int line, bool* on, int* position) const;

  QString defaultLineName(int line) const;  // "Linha 1"
  int defaultLocalPort(int line) const;     // 3821
  int defaultRemotePort(int line) const;    // 6511

  // The adapter index the stored values select (-1: none) and the lines in
  // use at the last apply they give.
  int adapterIndexFromQtdLinha() const;
  int linesAtLastApply() const;

  // Reads both files in the order the window reads them. The recordings
  // folder ends in "/" and is made when missing; when it cannot be made the
  // program's "MP3/" folder takes its place and *folderFailed is set.
  void read(const SettingsFile& config, const SettingsFile& global, const QString& programFolder,
            bool* folderFailed = nullptr);

  // The recording folders of the two lines under the recordings folder.
  QString lineFolder(int line) const;

  // Fills empty line names and makes the recording folders of both lines;
  // false when they cannot be made.
  bool prepareFolders();

  enum class SaveResult { Saved, FolderFailed, WriteFailed };
  // Fills empty line names, checks that the recording folders exist or can
  // be made, and only then writes both files, each at once.
  SaveResult save(const SettingsFile& config, const SettingsFile& global);
};
