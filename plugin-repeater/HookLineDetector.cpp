#include "plugin-repeater/HookLineDetector.h"

#include <cmath>

#include "plugin-repeater/LinePair.h"
#include "plugin-repeater/LineStatus.h"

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
  m_s.LevelMargin = (m_s.m_line == 1 ? 60 : 50) - std::abs(m_s.LevelDb);
  identificationTimeOut(true);
}

void HookLineDetector::tone(int toneId) {
  if (m_s.ToneState != 0 && m_s.ToneState != 2) return;
  const int clearAbove = m_s.m_line == 1 ? 3 : 5;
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
      if (m_s.m_pair->lineOptions.chkFlash1) m_s.m_pair->Memo3 = QStringLiteral("FLASH...");
      break;
    case 3:
    case 5:
      // The high tone lasts at most three level events.
      if (HighTone) {
        m_s.TimerFlashSTOP.start();
        m_s.recorder()->TimerRecordStart.stop();
        m_s.recorder()->VoiceTicks = -5;
        m_s.m_pair->Memo3.clear();
      }
      break;
    default:
      break;
  }
}

void HookLineDetector::handsetLifted() {
  FlashTicks = 0;
  m_s.TimerFlashSTOP.stop();
  BeepSeen = BeepSeenB = false;
  BeepPeaks = BeepPeaksB = 0;
  m_s.recorder()->VoiceTicks = -5;
  m_s.recorder()->VoiceArmed = false;
  m_s.recorder()->TimerRecordStart.stop();
  m_s.m_pair->Memo4.append(QStringLiteral("On Hook"));
  m_s.setStatus(QStringLiteral("ON HOOK"));
  m_s.setEditOffHook(QStringLiteral("ON HOOK"));
  m_s.m_pair->Memo3.clear();
  if (!m_s.call().Identifying) m_s.call().DialledOk = false;
  const LinePairSettings& o = m_s.options();
  if (!o.CheckOffHook && o.CheckAutoRec && m_s.call().Identifying && !m_s.recorder()->Recording)
    m_s.call().DialledOk = true;
  m_s.recorder()->handsetLifted(m_s.call().Identifying);
}

void HookLineDetector::flashTick() {
  ++FlashTicks;
  if (m_s.m_pair->lineOptions.chkFlash1 && FlashTicks < (m_s.m_pair->lineOptions.SpinFlash / 10) / 2) return;
  hangUp();
  emit m_s.changed();
}

void HookLineDetector::hangUp() {
  m_s.SpecialPrefix = false;
  BeepSeen = BeepSeenB = false;
  BeepPeaks = BeepPeaksB = 0;
  FlashTicks = 0;
  HighTone = false;
  m_s.call().DialledOk = false;
  m_s.DialToneSeen = false;
  m_s.recorder()->VoiceArmed = false;
  m_s.call().DialledNumber.clear();
  m_s.call().DialledDigits.clear();
  m_s.call().KeysText.clear();
  m_s.call().EdSeq.clear();
  m_s.ringingEnded();
  m_s.LineState = 5;
  m_s.TimerFlashSTOP.stop();
  if (m_s.m_line == 1) m_s.setEditOffHook(QString());
  m_s.setStatus(QStringLiteral("OFF HOOK"));
  m_s.setEditOffHook(QStringLiteral("OFF HOOK"));
  m_s.m_pair->Memo3 = QStringLiteral("No gancho");
  m_s.m_pair->Memo4.clear();
  if (m_s.recorder()->Recording) {
    m_s.recorder()->handsetHungUp();
    m_s.LimpaTudo();
  }
}
