#pragma once

// A line pair on sound cards that are WAV files made by the test, with a
// fake mixer of the same names, and a UDP peer on 127.0.0.1 that takes its
// lines' words.

#include <QDir>
#include <QLocale>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "audio/AudioSource.h"
#include "audio/Mixer.h"
#include "audio/SoundOptions.h"
#include "platform/Clock.h"
#include "plugin-repeater/LineMonitor.h"
#include "plugin-repeater/LinePair.h"
#include "plugin-repeater/ZeltoRepeater.h"
#include "tests/plugin-repeater/RepeaterFixture.h"

// The line tests' day and language: the words carry Brazilian dates of a
// fixed day.
inline void initLineTests() {
  initRepeaterTests();
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
}

// When a card's sound reaches the capture, for tests that set it: nothing
// until the test lets it go, then as fast as the capture takes it up to
// frame `realTimeFrom`, and from there at the pace of real sound, where the
// lines' own timers (a second's tick, a flash time) must run beside it.
struct SoundPace {
  std::mutex lock;
  std::condition_variable changed;
  bool going = false;
  qint64 realTimeFrom = -1;  // -1: fast to the end
  void go() {
    {
      std::lock_guard<std::mutex> g(lock);
      going = true;
    }
    changed.notify_all();
  }
};

// A WAV file's frames handed over at a SoundPace, in the small pieces of a
// sound driver.
class PacedSource : public AudioSource {
 public:
  PacedSource(std::vector<int16_t> frames, AudioFormat format, std::shared_ptr<SoundPace> pace)
      : m_frames(std::move(frames)), m_format(format), m_pace(std::move(pace)) {}
  ~PacedSource() override { stop(); }
  bool start(DataFn data, ErrorFn, QString*) override {
    m_stop = false;
    m_thread = std::thread([this, data = std::move(data)] { run(data); });
    return true;
  }
  void stop() override {
    {
      std::lock_guard<std::mutex> g(m_pace->lock);
      m_stop = true;
    }
    m_pace->changed.notify_all();
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
  }

 private:
  void run(const DataFn& data) {
    using clock = std::chrono::steady_clock;
    const size_t channels = size_t(m_format.channels);
    std::unique_lock<std::mutex> g(m_pace->lock);
    m_pace->changed.wait(g, [this] { return m_pace->going || m_stop; });
    const qint64 realTimeFrom = m_pace->realTimeFrom;
    g.unlock();
    bool paced = false;
    clock::time_point t0;
    size_t from = 0;
    for (size_t at = 0; at * channels < m_frames.size() && !m_stop;) {
      if (realTimeFrom >= 0 && qint64(at) >= realTimeFrom) {
        if (!paced) {
          paced = true;
          t0 = clock::now();
          from = at;
        }
        const auto due = t0 + std::chrono::microseconds((at - from) * 1000000 / size_t(m_format.rate));
        g.lock();
        m_pace->changed.wait_until(g, due, [this] { return m_stop.load(); });
        g.unlock();
        if (m_stop) return;
      }
      const size_t n = std::min<size_t>(128, m_frames.size() / channels - at);
      data(reinterpret_cast<const char*>(m_frames.data() + at * channels), qint64(n * channels * 2));
      at += n;
    }
    if (!m_stop && m_end) m_end();
  }

  std::vector<int16_t> m_frames;
  AudioFormat m_format;
  std::shared_ptr<SoundPace> m_pace;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};  // set under the pace's lock
};

// Sound cards by name, each playing its WAV file at the pace of real sound,
// or at `pace` when one is set: "<base>-1.wav" for a mono capture,
// "<base>-2.wav" for a stereo one.
class WavCards : public AudioBackend {
 public:
  QMap<QString, QString> files;  // card name -> base of its WAV files
  std::shared_ptr<SoundPace> pace;
  QList<AudioDeviceInfo> devices() override {
    QList<AudioDeviceInfo> out;
    for (auto it = files.cbegin(); it != files.cend(); ++it) out.append({it.key(), true, 2});
    return out;
  }
  std::unique_ptr<AudioSource> open(int id, QString* why) override {
    const QList<QString> paths = files.values();
    if (id < 0 || id >= paths.size()) {
      *why = QStringLiteral("no such card");
      return nullptr;
    }
    const QString path = paths[id] + QStringLiteral("-%1.wav").arg(m_format.channels);
    if (!pace) return openWavSource(path, 1.0, why, m_format);
    std::vector<int16_t> frames;
    AudioFormat format;
    if (!readWavFrames(path, &frames, &format, why)) return nullptr;
    if (!(format == m_format)) {
      *why = QStringLiteral("%1: not in the capture's format").arg(path);
      return nullptr;
    }
    return std::make_unique<PacedSource>(std::move(frames), format, pace);
  }
  bool setFormat(const AudioFormat& format) override {
    m_format = format;
    return true;
  }
  AudioFormat format() const override { return m_format; }

 private:
  AudioFormat m_format;
};

// Seconds of a quiet 420 Hz tone at 8000 Hz on every channel.
inline QString makeToneWav(const QString& path, int seconds, int channels) {
  std::vector<int16_t> samples(size_t(seconds) * 8000 * size_t(channels));
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = int16_t(3000 * std::sin(2 * M_PI * 420.0 * double(i / size_t(channels)) / 8000.0));
  QString why;
  if (!writeWav(path, samples, 8000, &why, channels)) qWarning() << why;
  return path;
}

// A mixer card with a recording destination and two sources.
inline FakeMixer::Device mixerCard(const QString& name) {
  MixerDestination rec;
  rec.componentType = kComponentWaveIn;
  rec.name = QStringLiteral("Gravação");
  rec.controls = {{MixerControlType::Select, 1, QStringLiteral("Selecionar")}};
  rec.connections = {{QStringLiteral("Microfone"), {{MixerControlType::Volume, 2, QStringLiteral("Volume")}}},
                     {QStringLiteral("Entrada de linha"), {{MixerControlType::Volume, 3, QStringLiteral("Volume")}}}};
  return {name, {rec}};
}

struct LinePairRig {
  QTemporaryDir dir;
  WavCards cards;
  FakeMixer mixer;
  std::unique_ptr<SoundOptions> options;
  std::unique_ptr<LinePair> pair;
  std::unique_ptr<LineMonitorSettings> files;
  peer::Socket client;
  QString device34, device56;

  // Cards "Placa A" (stereo) and "Placa B" (stereo) at os level `osLevel`;
  // or, with `backend`, that backend's inputs, each with a mixer of its name.
  explicit LinePairRig(int osLevel = 10, int seconds = 60, AudioBackend* backend = nullptr) {
    for (const char* card : {"a", "b"}) {
      const QString base = dir.filePath(QLatin1String(card));
      makeToneWav(base + QStringLiteral("-1.wav"), seconds, 1);
      makeToneWav(base + QStringLiteral("-2.wav"), seconds, 2);
      cards.files[QStringLiteral("Placa ") + QChar(card[0]).toUpper()] = base;
    }
    if (!backend) backend = &cards;
    const QList<AudioDeviceInfo> inputs = backend->devices();
    for (const AudioDeviceInfo& d : inputs) {
      mixer.devices.append(mixerCard(d.name));
      mixer.devices.last().card = d.mixerCard;
    }
    options = std::make_unique<SoundOptions>(&mixer, osLevel);
    options->create(inputs);
    files = std::make_unique<LineMonitorSettings>(dir.path());
    // Ports of this test only, also for every later reading of the settings.
    for (int line = 1; line <= 2; ++line) {
      const QString n = QString::number(line);
      files->IniConfigGlobal.writeInteger(QStringLiteral("LINHAS_1e2"), QStringLiteral("LocalPort") + n,
                                          peer::freePort());
      files->IniConfigGlobal.writeInteger(QStringLiteral("LINHAS_1e2"), QStringLiteral("RemotePort") + n,
                                          client.port());
    }
    LinePair::Wiring w;
    w.caption = QStringLiteral("Linhas 1 e 2");
    w.section = QStringLiteral("LINHAS_1e2");
    w.watchdogCounter = &lineMonitor().WatchDogCountA;
    w.ownDevice = &lineMonitor().DeviceLines12;
    w.otherDevices = {&device34, &device56};
    pair = std::make_unique<LinePair>(backend, options.get(), osLevel, w);
    pair->setSettingsFiles(files->IniConfig, files->IniConfigGlobal, files->IniConfigIP);
    pair->devices = options->cbALLDriver;
    pair->readSettings(dir.path() + u'/', nullptr);
    for (int line = 1; line <= 2; ++line) {
      pair->repeater(line)->setMonitorTimerActive(false);
      LinePair::Line& l = pair->lines[line - 1];
      l.remoteIp = QStringLiteral("127.0.0.1");
      l.localIp = QStringLiteral("127.0.0.1");
    }
  }

  void choose(const QString& card) {
    pair->deviceIndex = pair->devices.indexOf(card);
    pair->deviceText = card;
  }

  // The datagrams that reach the client, in order, up to the one given
  // (or until none comes for two seconds).
  QList<QByteArray> takeUntil(const QByteArray& last) { return client.until(last); }
};
