#pragma once

#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "plugin-repeater/FormA.h"
#include "plugin-repeater/PairTraits.h"
#include "tests/plugin-repeater/LinePairFixture.h"

// The client of a pair's words, as a base that comes before the pair so
// that the pair is made sending to its port.
struct ClientEnd {
  peer::Socket client;
};

// The pair of the given index (0: lines 1-2, 1: lines 3-4, 2: lines 5-6)
// with settings files of its own. With `toneSeconds` its card "Placa A"
// plays a tone on each line from WAV files; without, no card runs and a
// test hands the recorders their buffers itself. `settings` writes what the
// pair must find in its files before it is made.
struct PairBase {
  QTemporaryDir dir;
  WavCards cards;
  FakeMixer mixer;
  std::unique_ptr<SoundOptions> options;
  std::unique_ptr<LineMonitorSettings> files;
  std::unique_ptr<LinePair> pair;
  QString section;
  int firstLine = 0;

  PairBase(int index, int toneSeconds, const std::function<void(PairBase&)>& settings = {}) {
    if (toneSeconds > 0) {
      const QString base = dir.filePath(QStringLiteral("a"));
      makeToneWav(base + QStringLiteral("-1.wav"), toneSeconds, 1);
      makeToneWav(base + QStringLiteral("-2.wav"), toneSeconds, 2);
      cards.files[QStringLiteral("Placa A")] = base;
      mixer.devices = {mixerCard(QStringLiteral("Placa A"))};
    }
    options = std::make_unique<SoundOptions>(&mixer, 10);
    options->create(cards.devices());
    files = std::make_unique<LineMonitorSettings>(dir.path());
    const PairTraits& t = pairTraits(index);
    section = QString::fromLatin1(t.section);
    firstLine = t.firstLine;
    if (settings) settings(*this);
    LinePair::Wiring w;
    w.caption = QString::fromLatin1(t.caption);
    w.firstLine = t.firstLine;
    w.section = section;
    w.earlierDesign = t.earlierDesign;
    pair = std::make_unique<LinePair>(&cards, options.get(), 10, w);
    pair->setSettingsFiles(files->IniConfig, files->IniConfigGlobal, files->IniConfigIP);
  }
};

// A pair without its window whose lines send every word to the client, each
// line from a free local port of its own.
struct SendingPair : ClientEnd, PairBase {
  SendingPair(int index, int toneSeconds)
      : PairBase(index, toneSeconds, [this](PairBase& b) {
          for (int line = 1; line <= 2; ++line) {
            b.files->IniConfigGlobal.writeInteger(b.section, QStringLiteral("LocalPort%1").arg(line), peer::freePort());
            b.files->IniConfigGlobal.writeInteger(b.section, QStringLiteral("RemotePort%1").arg(line), client.port());
          }
        }) {}
  // The line sending on 127.0.0.1, with no monitor timer of its repeater.
  void sendOnLocalHost(int line) {
    pair->repeater(line)->setMonitorTimerActive(false);
    LinePair::Line& l = pair->lines[line - 1];
    l.remoteIp = QStringLiteral("127.0.0.1");
    l.localIp = QStringLiteral("127.0.0.1");
    l.sending = true;
  }
};

// The pair over a WAV card, with its window made as the program makes it.
struct PairRig : PairBase {
  std::unique_ptr<TFormA> form;

  explicit PairRig(int index, const std::function<void(PairBase&)>& before = {})
      : PairBase(index, 30, [&before](PairBase& b) {
          for (int line = 1; line <= 2; ++line)
            b.files->IniConfigGlobal.writeInteger(b.section, QStringLiteral("LocalPort%1").arg(line), peer::freePort());
          if (before) before(b);
        }) {
    form = std::make_unique<TFormA>(pair.get(), options.get(), nullptr, pairTraits(index));
    form->FormCreate(dir.path() + u'/');
    form->TimerFecha.stop();
    form->TimerRearma.stop();
  }
  QString day(int lineNumber, int line) const {
    return pair->settings.EditPasta + QStringLiteral("Linha%1(Linha %2)/12-12-2026/").arg(lineNumber).arg(line);
  }
};
