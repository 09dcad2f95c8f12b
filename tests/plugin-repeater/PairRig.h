#pragma once

#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "plugin-repeater/FormA.h"
#include "plugin-repeater/PairTraits.h"
#include "tests/plugin-repeater/LinePairFixture.h"

// A pair of the given index (1: lines 3-4, 2: lines 5-6) over a WAV sound
// card, with its window made as the program makes it.
struct PairRig {
  QTemporaryDir dir;
  WavCards cards;
  FakeMixer mixer;
  std::unique_ptr<SoundOptions> options;
  std::unique_ptr<LineMonitorSettings> files;
  std::unique_ptr<LinePair> pair;
  std::unique_ptr<TFormA> form;
  QString section;

  explicit PairRig(int index, const std::function<void(PairRig&)>& before = {}) {
    const QString base = dir.filePath(QStringLiteral("a"));
    makeToneWav(base + QStringLiteral("-1.wav"), 30, 1);
    makeToneWav(base + QStringLiteral("-2.wav"), 30, 2);
    cards.files[QStringLiteral("Placa A")] = base;
    mixer.devices = {mixerCard(QStringLiteral("Placa A"))};
    options = std::make_unique<SoundOptions>(&mixer, 10);
    options->create(cards.devices());
    files = std::make_unique<LineMonitorSettings>(dir.path());
    const PairTraits& t = pairTraits(index);
    section = QString::fromLatin1(t.section);
    for (int line = 1; line <= 2; ++line)
      files->IniConfigGlobal.writeInteger(section, QStringLiteral("LocalPort%1").arg(line), peer::freePort());
    if (before) before(*this);
    LinePair::Wiring w;
    w.caption = QString::fromLatin1(t.caption);
    w.firstLine = t.firstLine;
    w.section = section;
    w.earlierDesign = t.earlierDesign;
    pair = std::make_unique<LinePair>(&cards, options.get(), 10, w);
    pair->setSettingsFiles(files->IniConfig, files->IniConfigGlobal, files->IniConfigIP);
    form = std::make_unique<TFormA>(pair.get(), options.get(), nullptr, t);
    form->FormCreate(dir.path() + u'/');
    form->TimerFecha.stop();
    form->TimerRearma.stop();
  }
  QString day(int lineNumber, int line) const {
    return pair->settings.EditPasta + QStringLiteral("Linha%1(Linha %2)/12-12-2026/").arg(lineNumber).arg(line);
  }
};
