#pragma once

#include <QString>

struct LineMonitorGlobals;

// What tells the three line-pair windows apart. The window of lines 1-2 is
// the later design (adapter type, USB hook control, client-named
// recordings); the windows of lines 3-4 and 5-6 keep the earlier one (a
// plain line count, an amplifier and a test recording per line, dialled
// numbers assembled key by key, kind-first file names).
struct PairTraits {
  int index;            // 0, 1, 2
  int firstLine;        // 1, 3, 5
  const char* caption;  // "Linhas 1 e 2"
  const char* section;  // "LINHAS_1e2"
  bool earlierDesign;
  int commandInterval;  // TimerCMD, ms
  int connectInterval;  // TimerTCPInit, ms
  int LineMonitorGlobals::*watchdogCounter;
  QString LineMonitorGlobals::*ownDevice;

  // "[Linhas 1 e 2]"
  QString bracket() const;
};

// The pairs 1-2, 3-4 and 5-6, by index.
const PairTraits& pairTraits(int index);
