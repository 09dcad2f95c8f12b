#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The sound card's mixer as the line monitor sees it: devices, each with
// destinations (the recording input, the speakers), a destination with its
// connections (the sources mixed into it), and controls on both. The ALSA
// implementation maps a card's elements onto this model; the fake is for
// tests.

enum class MixerControlType {
  Volume,
  Mute,    // mutes or unmutes one destination or source
  Select,  // chooses the recording source (single select)
  OnOff,   // a switch such as a microphone boost
};

struct MixerControl {
  MixerControlType type = MixerControlType::Volume;
  int id = 0;
  QString name;  // at most 64 characters
};

struct MixerConnection {
  QString name;
  QList<MixerControl> controls;
};

// Component type numbers stored in the settings files; they must keep these
// values so existing Config.ini files still name the right control.
constexpr int kComponentSpeakers = 4;
constexpr int kComponentWaveIn = 7;

struct MixerDestination {
  int componentType = 0;
  QString name;
  QList<MixerConnection> connections;
  QList<MixerControl> controls;
};

// A volume reading. The recording source of a destination is chosen either
// by a single-select control (select mode 1) or by mute switches (mode 0).
// Volumes are linear in amplitude: 65535 passes the sound as it comes,
// 16384 a quarter of it (-12 dB).
struct MixerVolume {
  int left = 0;  // 0 .. 65535
  int right = 0;
  int selectValue = 0;  // the select or mute value of the source
  int selectMode = -1;  // 1 single select, 0 mute switches, -1 neither
  bool hasVolume = false;
  bool volumeDisabled = false;
};

QString selectModeText(int selectMode);  // "Selecionar", "Sem áudio" or empty

class Mixer {
 public:
  virtual ~Mixer() = default;
  virtual int deviceCount() = 0;
  virtual bool setCurrentDevice(int index) = 0;
  virtual int currentDevice() const = 0;
  // The current device's product name (at most 32 characters).
  virtual QString productName() = 0;
  // The ALSA name of a device ("hw:0"), by which a sound input finds its
  // mixer; empty when it has none.
  virtual QString cardName(int index) const = 0;
  virtual QList<MixerDestination> destinations() = 0;
  // connection -1 addresses the destination itself.
  virtual bool getVolume(int destination, int connection, MixerVolume* out) = 0;
  // left and right 0 .. 65535; selectValue is the select value (mode 1) or
  // the mute value (mode 0) of the source.
  virtual bool setVolume(int destination, int connection, int left, int right, int selectValue) = 0;
  // One control's value, as the on/off switches are set.
  virtual bool setControlValue(int destination, int connection, int control, int value) = 0;
};

// A mixer of given devices, keeping every value set on it.
class FakeMixer : public Mixer {
 public:
  struct Device {
    QString productName;
    QList<MixerDestination> destinations;
    QString card = {};  // "hw:3"
  };
  struct VolumeCall {
    int device, destination, connection, left, right, selectValue;
  };
  struct ControlCall {
    int device, destination, connection, control, value;
  };

  QList<Device> devices;
  QList<VolumeCall> volumeCalls;
  QList<ControlCall> controlCalls;
  // Volume readings by (destination, connection); default: a volume, mute mode.
  std::function<MixerVolume(int destination, int connection)> reading;

  int deviceCount() override { return int(devices.size()); }
  bool setCurrentDevice(int index) override;
  int currentDevice() const override { return m_current; }
  QString productName() override;
  QString cardName(int index) const override {
    return index >= 0 && index < devices.size() ? devices[index].card : QString();
  }
  QList<MixerDestination> destinations() override;
  bool getVolume(int destination, int connection, MixerVolume* out) override;
  bool setVolume(int destination, int connection, int left, int right, int selectValue) override;
  bool setControlValue(int destination, int connection, int control, int value) override;

 private:
  bool exists(int destination, int connection) const;
  int m_current = -1;
};

// The ALSA name of the sound server's own mixer on one of its inputs
// (ALSA's pulse plugin): the mixer of an input without a card of its own.
QString soundServerMixer(const QByteArray& input);
// The ALSA name is of the sound server's mixer ("pulse" or one of its inputs').
bool isSoundServerMixer(const QString& name);

// The machine's sound cards through ALSA, or the ALSA mixers of the given
// names (such as "pulse", the sound server's).
class AlsaMixer : public Mixer {
 public:
  explicit AlsaMixer(const QStringList& names = {});
  // The machine's cards ("hw:0", ...), then those of `wanted` that are no
  // card but open (the sound server's mixers of inputs without a card).
  static QStringList available(const QStringList& wanted);
  ~AlsaMixer() override;
  int deviceCount() override;
  bool setCurrentDevice(int index) override;
  int currentDevice() const override { return m_current; }
  QString productName() override;
  QString cardName(int index) const override;
  QList<MixerDestination> destinations() override;
  bool getVolume(int destination, int connection, MixerVolume* out) override;
  bool setVolume(int destination, int connection, int left, int right, int selectValue) override;
  bool setControlValue(int destination, int connection, int control, int value) override;

 private:
  struct Card;
  void close();
  QList<QByteArray> m_names;   // ALSA mixer names, in device order
  bool m_soundServer = false;  // the current device is the sound server's mixer
  int m_current = -1;
  Card* m_card = nullptr;
};
