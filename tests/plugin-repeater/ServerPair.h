#pragma once

// A line pair of the program on an input of the test sound server: captured
// through libpulse, its volume set through the server's own mixer, with its
// window, started as the program starts it.

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

#include "audio/AudioSource.h"
#include "audio/Mixer.h"
#include "audio/PulseBackend.h"
#include "audio/SoundOptions.h"
#include "platform/MessageBox.h"
#include "plugin-repeater/FormA.h"
#include "plugin-repeater/LineMonitor.h"
#include "plugin-repeater/LinePair.h"
#include "plugin-repeater/PairTraits.h"
#include "plugin-repeater/SettingsFile.h"
#include "tests/plugin-repeater/PipeInput.h"
#include "tests/plugin-repeater/RepeaterFixture.h"

// The pair of the given index (0: lines 1-2, 1: 3-4, 2: 5-6) on an input of
// its own, with its window, sending both lines to the client. `settings`
// adds keys to the pair's section of ConfigGlobal.ini.
struct ServerPair {
  peer::Socket client;
  QTemporaryDir dir;
  PipeInput input;
  PulseBackend backend;
  std::unique_ptr<AlsaMixer> mixer;
  std::unique_ptr<SoundOptions> options;
  std::unique_ptr<LineMonitorSettings> files;
  std::unique_ptr<LinePair> pair;
  std::unique_ptr<TFormA> form;
  int firstLine = 0;

  ServerPair(int index, const QString& name, const std::function<void(SettingsFile&, const QString&)>& settings = {})
      : input(name) {
    // Sound comes only while a test plays it.
    backend.setSilenceLimit(120000);
    QStringList mixers;
    for (const AudioDeviceInfo& d : backend.devices()) mixers << d.mixerCard;
    mixer = std::make_unique<AlsaMixer>(AlsaMixer::available(mixers));
    options = std::make_unique<SoundOptions>(mixer.get(), 10);
    options->create(backend.devices());
    files = std::make_unique<LineMonitorSettings>(dir.path());
    const PairTraits& t = pairTraits(index);
    const QString section = QString::fromLatin1(t.section);
    firstLine = t.firstLine;
    files->IniConfig.writeString(section, QStringLiteral("DeviceName"), name);
    files->IniConfig.writeInteger(section, QStringLiteral("QTDLinha"), 2);
    for (int line = 1; line <= 2; ++line) {
      files->IniConfigGlobal.writeInteger(section, QStringLiteral("LocalPort%1").arg(line), peer::freePort());
      files->IniConfigGlobal.writeInteger(section, QStringLiteral("RemotePort%1").arg(line), client.port());
    }
    files->IniConfigGlobal.writeString(QStringLiteral("GLOBAL"), QStringLiteral("DDDLocal"), QStringLiteral("11"));
    if (settings) settings(files->IniConfigGlobal, section);
    LineMonitorGlobals& g = lineMonitor();
    g.programFolder = dir.path() + u'/';
    g.programFile = dir.filePath(QStringLiteral("PlugInZeltoRepeater"));
    LinePair::Wiring w;
    w.caption = QString::fromLatin1(t.caption);
    w.firstLine = t.firstLine;
    w.section = section;
    w.earlierDesign = t.earlierDesign;
    w.watchdogCounter = &(g.*t.watchdogCounter);
    w.ownDevice = &(g.*t.ownDevice);
    pair = std::make_unique<LinePair>(&backend, options.get(), 10, w);
    pair->setSettingsFiles(files->IniConfig, files->IniConfigGlobal, files->IniConfigIP);
    for (int line = 1; line <= 2; ++line) pair->repeater(line)->setMonitorTimerActive(false);
    form = std::make_unique<TFormA>(pair.get(), options.get(), nullptr, t);
  }
  ~ServerPair() {
    form.reset();
    pair.reset();
    MessageBox::clear();
  }

  // Made as the program makes it: two seconds later capture runs and the
  // lines are announced.
  bool start() {
    form->FormCreate(lineMonitor().programFolder);
    const QByteArray last = peer::word(firstLine + 1, "_SOURCE->");
    return QTest::qWaitFor([this] { return !form->TimerFecha.isActive(); }, 10000) && pair->capture()->IsRecording() &&
           wordsUntil(last).endsWith(last);
  }

  // The datagrams up to the first that holds `last`, or until none comes
  // for twenty seconds.
  QList<QByteArray> wordsUntil(const QByteArray& last) {
    QList<QByteArray> out;
    for (QByteArray d = client.next(20000); !d.isEmpty(); d = client.next(20000)) {
      out << d;
      if (d.contains(last)) break;
    }
    return out;
  }

  // The input's volume in dB as the server works it out; 1 when unreadable.
  double inputDb() const {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Volume: \\S+: \\d+ / +\\d+% / (\\S+) dB"))
            .match(pactl({QStringLiteral("get-source-volume"), input.source()}).value_or(QString()));
    return m.hasMatch() ? m.captured(1).toDouble() : 1.0;
  }

  // The ring words of both lines (and their dial-tone words) up to the key
  // "5" that each line's sound ends with; false when a key never came.
  bool ringWordsUntilKeys(QList<QByteArray> heard[2]) {
    bool ended[2] = {false, false};
    while (!(ended[0] && ended[1])) {
      const QByteArray d = client.next(20000);
      if (d.isEmpty()) break;
      for (int l = 0; l < 2; ++l) {
        if (d == peer::word(firstLine + l, "_DMTFKEY->5")) ended[l] = true;
        if (d.startsWith("&&L" + QByteArray::number(firstLine + l) + "_RING_COUNT->") ||
            d == peer::word(firstLine + l, "_STATUS_DIALTONE"))
          heard[l] << d;
      }
    }
    for (int l = 0; l < 2; ++l)
      if (!ended[l]) qWarning() << "line" << firstLine + l << heard[l] << "(its key never came)";
    return ended[0] && ended[1];
  }

  // Sound for the left and the right channel (the shorter padded with
  // silence); `paced`, at the pace of real sound (PipeInput::play).
  void play(std::vector<int16_t> left, std::vector<int16_t> right, bool paced = false) {
    const size_t n = std::max(left.size(), right.size());
    left.resize(n, 0);
    right.resize(n, 0);
    input.play(interleave(left, right), paced);
  }
};
