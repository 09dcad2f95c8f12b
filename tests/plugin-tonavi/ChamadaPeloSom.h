#pragma once

// A caller-ID burst played into the test sound server's pipe, which the real
// plug-in captures as its sound input.

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTest>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "audio/AudioSource.h"
#include "core/Dados.h"
#include "plugin-tonavi/DtmfSynth.h"
#include "shell/IdentificacaoChamadas.h"
#include "tests/common/TestSupport.h"

namespace ChamadaPeloSom {

// The sound server's pipe, empty when the tests run without one.
inline QString fifo() {
  if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) return {};
  return qEnvironmentVariable("FRUMENTO_TEST_PULSE_FIFO");
}

// Plays a caller-ID burst into the pipe at real-time pace while going()
// holds (10 s at most), or, with toTheEnd, until all of it is played;
// returns the samples played.
inline int playWhile(const QString& fifo, const QString& burst, const std::function<bool()>& going,
                     bool toTheEnd = false) {
  DtmfSynthOptions o;
  o.levelDbfs = -12;
  o.noiseDbfs = -45;
  o.seed = 7;
  std::vector<DtmfStep> steps{{0, 400}};
  for (const DtmfStep& s : dtmfBurst(burst, 70, 70)) steps.push_back(s);
  steps.push_back({0, 600});
  const std::vector<int16_t> sound = synthesizeDtmf(steps, o);
  std::atomic<bool> stop{false};
  std::atomic<bool> done{false};
  std::atomic<int> written{0};
  std::thread player([&] {
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
      const auto t0 = std::chrono::steady_clock::now();
      constexpr size_t kChunk = kSampleRate / 50;  // 20 ms
      for (size_t at = 0; at < sound.size() && !stop; at += kChunk) {
        const size_t n = std::min(kChunk, sound.size() - at);
        if (::write(fd, sound.data() + at, n * 2) != ssize_t(n * 2)) break;
        written += int(n);
        std::this_thread::sleep_until(t0 + std::chrono::microseconds((at + n) * 1000000 / kSampleRate));
      }
      ::close(fd);
    }
    done = true;
  });
  [[maybe_unused]] const bool ended = QTest::qWaitFor([&] { return (toTheEnd && done) || !going(); }, 10000);
  stop = true;
  player.join();
  return written.load();
}

// The whole burst, played to its end: the number of samples it holds.
inline int playWhole(const QString& fifo, const QString& burst) {
  return playWhile(
      fifo, burst, [] { return true; }, true);
}

// The main program started on p's folder (made with caller ID on, key 13
// "S") with the real plug-in in it and a sound input, and the client ANA,
// 3333-4444, in its database. False when it could not be laid out.
inline bool iniciaComBina(TestProgram& p) {
  QDir().mkpath(p.folder() + QStringLiteral("/TonaviPlugIn"));
  if (!QFile::link(testBinaryDir() + QStringLiteral("/Frumento/TonaviPlugIn/PlugInTonavi"),
                   p.folder() + QStringLiteral("/TonaviPlugIn/PlugInTonavi")))
    return false;
  setEntradaDeSom([] { return true; });
  if (!p.runMain()) return false;
  p.openDatabase();
  Executa(QStringLiteral("INSERT INTO TB_Cliente (cli_ID, cli_Telefone, cli_Nome) VALUES (1, '3333-4444', 'ANA')"));
  return true;
}

}  // namespace ChamadaPeloSom
