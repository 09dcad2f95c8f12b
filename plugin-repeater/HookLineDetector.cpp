/*
 * Turns a hook adapter's level and tone events into hook states. Each level event ages the beep
 * marks, clearing them after five events and the high-tone mark after two, then processes the
 * level. Tone 1 beeps go through a two-mark train and end in handsetLifted; tones 2 and 4 set the
 * high-tone mark and signal a hook flash; tones 3 and 5 after it start the flash timer. Each flash
 * tick counts until hangUp, which resets the call.
 */
#include "plugin-repeater/HookLineDetector.h"

#include <cmath>

#include "plugin-repeater/LineContext.h"
#include "plugin-repeater/LinePairSettings.h"

void HookLineDetector::level(float v) {
  if (BeepSeen && ++BeepPeaks > 5) {
    BeepSeen = false;
    BeepPeaks = 0;
  }
  if (BeepSeenB && ++BeepPeaksB > 5) {
    BeepSeenB = false;
    BeepPeaksB = 0;
  }
  if (HighTone && ++HighTonePeaks > 2) {
    HighTone = false;
    HighTonePeaks = 0;
  }

  takeLevel(v, -44);
  voice(true);
  m_s.data().LevelMargin = (m_s.line() == 1 ? 60 : 50) - std::abs(m_s.data().LevelDb);
  identificationTimeOut(true);
}

void HookLineDetector::tone(int toneId) {
  // Tones are ignored unless ToneState is 0 or 2.
  if (m_s.data().ToneState != 0 && m_s.data().ToneState != 2) return;
  const int clearAbove = m_s.line() == 1 ? 3 : 5;
  switch (toneId) {
    case 1:
      if (BeepPeaks == 0) {
        BeepSeen = true;
      } else if (BeepPeaks > 2 || BeepPeaksB > 0) {
        if (BeepSeenB && BeepPeaksB < 3) handsetLifted();
        if (BeepPeaks > clearAbove) {
          BeepPeaks = 0;
          BeepSeen = false;
        }
        if (BeepPeaksB > clearAbove) {
          BeepPeaksB = 0;
          BeepSeenB = false;
        }
      } else {
        BeepSeenB = true;
      }
      break;
    case 2:
    case 4:
      HighTone = true;
      HighTonePeaks = 0;
      m_s.recorder()->hookFlash();
      if (m_s.lineOptions().chkFlash1) m_s.setHookText(QStringLiteral("FLASH..."));
      break;
    case 3:
    case 5:
      // The high tone lasts at most three level events.
      if (HighTone) {
        m_s.startFlashTimer();
        m_s.recorder()->TimerRecordStart.stop();
        m_s.recorder()->VoiceTicks = -5;
        m_s.setHookText(QString());
      }
      break;
    default:
      break;
  }
}

void HookLineDetector::handsetLifted() {
  FlashTicks = 0;
  m_s.stopFlashTimer();
  BeepSeen = BeepSeenB = false;
  BeepPeaks = BeepPeaksB = 0;
  m_s.recorder()->VoiceTicks = -5;
  m_s.recorder()->VoiceArmed = false;
  m_s.recorder()->TimerRecordStart.stop();
  m_s.addLift(QStringLiteral("On Hook"));
  m_s.setStatus(QStringLiteral("ON HOOK"));
  m_s.setEditOffHook(QStringLiteral("ON HOOK"));
  m_s.setHookText(QString());
  if (!m_s.call().Identifying) m_s.call().DialledOk = false;
  const LinePairSettings& o = m_s.options();
  if (!o.CheckOffHook && o.CheckAutoRec && m_s.call().Identifying && !m_s.recorder()->Recording)
    m_s.call().DialledOk = true;
  m_s.recorder()->handsetLifted(m_s.call().Identifying);
}

void HookLineDetector::flashTick() {
  ++FlashTicks;
  // With chkFlash1 on, SpinFlash 600 waits 600 / 10 / 2 = 30 ticks; with it off, the first tick
  // hangs up.
  if (m_s.lineOptions().chkFlash1 && FlashTicks < (m_s.lineOptions().SpinFlash / 10) / 2) return;
  hangUp();
  m_s.showChanges();
}

void HookLineDetector::hangUp() {
  m_s.data().SpecialPrefix = false;
  BeepSeen = BeepSeenB = false;
  BeepPeaks = BeepPeaksB = 0;
  FlashTicks = 0;
  HighTone = false;
  m_s.call().DialledOk = false;
  m_s.data().DialToneSeen = false;
  m_s.recorder()->VoiceArmed = false;
  m_s.call().DialledNumber.clear();
  m_s.call().DialledDigits.clear();
  m_s.call().KeysText.clear();
  m_s.call().EdSeq.clear();
  m_s.ringingEnded();
  m_s.data().state = LineState::Ready;
  m_s.stopFlashTimer();
  if (m_s.line() == 1) m_s.setEditOffHook(QString());
  m_s.setStatus(QStringLiteral("OFF HOOK"));
  m_s.setEditOffHook(QStringLiteral("OFF HOOK"));
  m_s.setHookText(QStringLiteral("No gancho"));
  m_s.clearLifts();
  // Only a recording line is told of the hang-up and cleared.
  if (m_s.recorder()->Recording) {
    m_s.recorder()->handsetHungUp();
    m_s.LimpaTudo();
  }
}
