#include "plugin-repeater/LineDetector.h"

#include <cmath>

#include "plugin-repeater/LineContext.h"
#include "plugin-repeater/LinePairSettings.h"

void LineDetector::takeLevel(float v, int autoVolumeFloorDb) {
  int& autoPeaks = m_s.autoVolumePeaks();
  bool& autoDone = m_s.autoVolumeDone();

  m_s.LevelDb = int(std::lround(v));
  m_s.setEdDB(m_s.LevelDb);
  // Only "more than 100 events" is asked of the count: it stops at 1000.
  if (autoPeaks < 1000) ++autoPeaks;
  if (autoPeaks > 100 && m_s.LevelDb >= autoVolumeFloorDb) {
    autoPeaks = 1001;
    if (!autoDone) {
      autoDone = true;
      m_s.pushVolume();
    }
  }
  if (m_s.FirstFreq > 400 && m_s.FirstFreq < 450 && m_s.SecondFreq == 0) m_s.recorder()->VoiceTicks = 0;
  if (!m_s.usbCodec() && v > -30) m_s.SilentPeaks = 0;
}

void LineDetector::voice(bool usb) {
  // Silence, resume and the start decision are the recording's; the line
  // keeps its own counters.
  m_s.recorder()->voicePeak(m_s.LevelDb, int(std::lround(m_s.FirstFreq)), int(std::lround(m_s.SecondFreq)));
  if (m_s.LevelDb < -34) return;
  if (usb ? m_s.line() == 1 : m_s.line() == 2) m_s.IdentifyingPeaks = 0;
  if (m_s.FirstFreq > 350 || (m_s.SecondFreq > 350 && (usb || m_s.options().CheckAutoRec))) m_s.SilentPeaks = 0;
}

void LineDetector::identificationTimeOut(bool hook) {
  if (m_s.LineState != LineState::Identifying || ++m_s.IdentifyingPeaks <= 75) return;
  m_s.IdentifyingPeaks = 0;
  m_s.call().KeysText.clear();
  m_s.call().Identifying = false;
  m_s.LineState = LineState::Dialling;
  if (m_s.line() == 1) m_s.setStatus(QString());
  m_s.call().EdSeq.clear();
  m_s.call().CallerCategory.clear();
  m_s.call().CallerDdd.clear();
  m_s.call().CallerNumber.clear();
  m_s.call().CallerIndex.clear();
  if (hook) {
    m_s.call().DialledOk = false;
    m_s.CallKind.clear();
  }
  if (!m_s.earlier()) m_s.sendWord(QStringLiteral("_ID_CANCELED->"));
}
