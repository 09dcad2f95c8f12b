#include "plugin-repeater/SimpleLineDetector.h"

#include <cmath>

#include "plugin-repeater/LineContext.h"
#include "plugin-repeater/LinePairSettings.h"

namespace {
// A ring is counted as its burst ends: longer than the pause of any ring
// cadence (4 s in most countries) and the ring after it (2 s in the
// longest). No ring for this long ends the ringing, and the next ring is a
// new call's first.
constexpr int kRingGapMs = 8000;
}  // namespace

void SimpleLineDetector::level(float v) {
  const int waitLimit = m_s.waitLimit();

  takeLevel(v, -39);
  if (m_s.data().DialToneSeen && ++DialToneWindow > 20) {
    m_s.data().DialToneSeen = false;
    DialToneHits = 0;
    DialToneWindow = 0;
  }
  if (m_s.earlier()) {
    m_s.data().SilenceLimit = (m_s.line() == 1 ? m_s.options().OffHook1 : m_s.options().OffHook2) + 2;
    if (RearmWindow && ++RearmWindowPeaks > 30) {
      RearmEvents = 0;
      RearmWindow = false;
      RearmWindowPeaks = 0;
    }
  } else if (m_s.data().LevelMargin > 30) {
    m_s.data().SilenceLimit = m_s.data().LevelMargin / 13;
    m_s.data().SilentPeaks = 0;
  }
  if (m_s.usbCodec() && m_s.data().LevelDb < (m_s.line() == 1 ? -40 : -55)) m_s.setRearmFactor(2);
  // The earlier windows compare the level itself with the line's off-hook
  // level + 2 dB: quiet is below it.
  const bool quiet = m_s.earlier() ? m_s.data().LevelDb < m_s.data().SilenceLimit
                                   : (!m_s.options().CheckOffHook || v > m_s.data().SilenceLimit) &&
                                         m_s.data().LevelMargin < m_s.data().SilenceLimit;
  if (quiet && !m_s.data().ToneRearmed) {
    ++m_s.data().SilentPeaks;
    if (2 * m_s.rearmFactor() < m_s.data().SilentPeaks) {
      m_s.data().ToneState = 2;
      m_s.data().lbTom = QStringLiteral("Normal");
      m_s.data().ToneRearmed = true;
      m_s.data().RearmMark = false;
      m_s.recorder()->VoicePeaks = 0;
      // Line 4 of the window of lines 3-4 also restarts the silence count.
      if (m_s.lineNumber() == 4) m_s.recorder()->SilenceSeconds = 0;
    }
  }
  voice(false);
  m_s.data().LevelMargin = 50 - std::abs(m_s.data().LevelDb);

  if (m_s.data().RingActive && ++m_s.data().PeaksSinceRing * m_s.levelEventMs() > kRingGapMs) m_s.ringingEnded();
  if (m_s.data().state == LineState::Ringing) ++m_s.data().RingingPeaks;
  if (m_s.data().RingingPeaks > 20 && m_s.line() == 1) m_s.setStatus(QString());
  if (m_s.data().RingingPeaks > 100) {
    // The call's count lives on until its ringing has ended: with short
    // buffers 100 level events are shorter than a cadence's pause.
    m_s.data().state = LineState::Ready;
    m_s.setEdRing(QStringLiteral("0"));
  }
  if (m_s.data().RingingPeaks > 60) m_s.setStatus(QString());

  if (m_s.data().state == LineState::DialTone && ++WaitingPeaks > waitLimit) {
    m_s.data().state = LineState::Waiting;
    WaitingPeaks = 0;
    if (m_s.line() == 1) m_s.setStatus(QString());
  }
  identificationTimeOut(false);
}

void SimpleLineDetector::tone(int toneId) {
  if (m_s.data().ToneState != 2) return;
  const LinePairSettings& o = m_s.options();
  if (toneId == 1 && m_s.earlier() && m_s.data().RearmMark) {
    rearmTone();
    return;
  }
  if (toneId == 1) {
    ++DialToneHits;
    m_s.data().DialToneSeen = true;
    if (DialToneHits < 2) return;
    DialToneHits = 0;
    m_s.data().DialToneSeen = false;
    m_s.data().IdentifyingPeaks = 0;
    m_s.setStatus(QStringLiteral("DIALTONE"));
    WaitingPeaks = 0;
    // The line was taken for a call of its own: the call before ends here,
    // with its caller, its kept copies and its privacy.
    m_s.call().begin();
    m_s.recorder()->VoicePeaks = 0;
    m_s.recorder()->VoiceTicks = 0;
    // The line was lifted: whatever rang before belongs to another call.
    m_s.ringingEnded();
    m_s.data().OffHookSent = false;
    m_s.data().state = LineState::DialTone;
    m_s.recorder()->SilenceSeconds = 0;
    m_s.data().ToneRearmed = false;
    m_s.data().ToneState = 0;
    m_s.recorder()->dialTone();
    m_s.sendIf(o.chkRing, QStringLiteral("_STATUS_DIALTONE"));
    m_s.setEditOffHook(QString());
    return;
  }
  if (toneId == 3 || toneId == 4) m_s.ringHeard();
}

void SimpleLineDetector::key() {
  // A key ends the dial tone (the exchange stops it at the first digit), so
  // the dial tone after the call is heard again. The silence that re-arms
  // too may never come between the last key and the call's voice: on lines
  // 1-2 the 0.9 s of a quick caller fell one quiet level event short for a
  // third of the ways the capture's buffers fall.
  if (m_s.data().ToneState != 0) return;
  m_s.data().ToneState = 2;
  m_s.data().lbTom = QStringLiteral("Normal");
}

void SimpleLineDetector::rearmTone() {
  RearmWindow = true;
  if (++RearmEvents < 3) return;
  RearmEvents = 0;
  RearmWindow = false;
  m_s.data().IdentifyingPeaks = 0;
  m_s.setStatus(QStringLiteral("REARMADO"));
  m_s.data().OffHookSent = false;
  const RecordingOptions& ro = m_s.recordingOptions();
  if (m_s.recorder()->Recording) {
    // The dial tone heard again after the call ends it.
    if (ro.CheckAutoRec && ro.CheckOffTom) m_s.recorder()->StopL(QStringLiteral("Tom de Rearme"), true);
  } else {
    m_s.LimpaTudo();
  }
}
