#include "plugin-repeater/LineDetector.h"

#include <cmath>

#include "plugin-repeater/LineContext.h"
#include "plugin-repeater/LinePairSettings.h"

void LineDetector::takeLevel(float v, int autoVolumeFloorDb) {
  m_s.data().LevelDb = int(std::lround(v));
  m_s.setEdDB(m_s.data().LevelDb);
  m_s.autoVolumePeak(m_s.data().LevelDb >= autoVolumeFloorDb);
  if (m_s.data().FirstFreq > 400 && m_s.data().FirstFreq < 450 && m_s.data().SecondFreq == 0)
    m_s.recorder()->VoiceTicks = 0;
  if (!m_s.usbCodec() && v > -30) m_s.data().SilentPeaks = 0;
}

void LineDetector::voice(bool usb) {
  // Silence, resume and the start decision are the recording's; the line
  // keeps its own counters.
  m_s.recorder()->voicePeak(m_s.data().LevelDb, int(std::lround(m_s.data().FirstFreq)),
                            int(std::lround(m_s.data().SecondFreq)));
  if (m_s.data().LevelDb < -34) return;
  if (usb ? m_s.line() == 1 : m_s.line() == 2) m_s.data().IdentifyingPeaks = 0;
  if (m_s.data().FirstFreq > 350 || (m_s.data().SecondFreq > 350 && (usb || m_s.options().CheckAutoRec))) {
    m_s.data().SilentPeaks = 0;
    // A listed caller's call, never recorded, lasts while it is heard: its
    // mark must not end while the call goes on.
    if (m_s.call().PrivateMark) m_s.data().NoRecordSeconds = 0;
  }
}

void LineDetector::identificationTimeOut(bool hook) {
  if (m_s.data().state != LineState::Identifying || ++m_s.data().IdentifyingPeaks <= 75) return;
  m_s.data().IdentifyingPeaks = 0;
  m_s.call().KeysText.clear();
  m_s.call().Identifying = false;
  m_s.data().state = LineState::Dialling;
  if (m_s.line() == 1) m_s.setStatus(QString());
  m_s.call().EdSeq.clear();
  m_s.call().CallerCategory.clear();
  m_s.call().CallerDdd.clear();
  m_s.call().CallerNumber.clear();
  m_s.call().CallerIndex.clear();
  if (hook) {
    m_s.call().DialledOk = false;
    m_s.data().CallKind.clear();
  }
  if (!m_s.earlier()) m_s.sendWord(QStringLiteral("_ID_CANCELED->"));
}
