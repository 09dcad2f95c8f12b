#include "plugin-repeater/LineStatus.h"

#include <QLocale>
#include <QMetaObject>
#include <algorithm>
#include <cmath>

#include "audio/Spectrum.h"
#include "platform/Clock.h"
#include "plugin-repeater/LineMonitor.h"
#include "plugin-repeater/LinePair.h"

namespace {

QString digitsOf(const QString& text) {
  QString out;
  for (QChar c : text)
    if (c >= u'0' && c <= u'9') out += c;
  return out;
}

// "-" before the last four digits of an 8- or 9-digit number.
QString withDash(const QString& number) {
  if (number.size() == 8 || number.size() == 9) return number.left(number.size() - 4) + u'-' + number.right(4);
  return number;
}

QString nameOf(const QString& index) {
  QString name = index;
  name.replace(u'^', u'-');
  name.replace(u'~', u'-');
  return QStringLiteral("Desconhecido-") + name;
}

QString today() { return QLocale().toString(Clock::today(), QLocale::ShortFormat); }

// Longer than the pause of any ring cadence (4 s in most countries): no ring
// for this long ends the ringing, and the next ring is a new call's first.
constexpr int kRingGapMs = 6000;

// Keys quieter than this are noise. The level is the one the window shows,
// after the input's volume: a caller-ID adapter's keys at -25 dBFS a tone
// (-22 dB for the two) stand at -34 dB after the default volume's -12 dB.
constexpr double kKeyGateDb = -38;

}  // namespace

class LineStatus::LevelMeter : public AudioConsumer {
 public:
  LevelMeter(LineStatus* status, int channel) : m_status(status), m_channel(channel) {}
  void captureStarting(const AudioFormat&) override {}
  void captureBuffer(const int16_t* data, int frames, const AudioFormat& format, qint64) override {
    const int channel = format.channels > 1 ? std::clamp(m_channel, 0, format.channels - 1) : 0;
    const float level = float(levelDb(data + channel, frames, format.channels));
    const int ms = format.rate > 0 ? int(qint64(frames) * 1000 / format.rate) : 0;
    LineStatus* status = m_status;
    QMetaObject::invokeMethod(
        status,
        [status, level, ms] {
          status->m_levelEventMs = ms;
          status->WaveViewPeak(level);
        },
        Qt::QueuedConnection);
  }

 private:
  LineStatus* m_status;
  int m_channel;
};

LineStatus::~LineStatus() {
  if (m_capture && m_meter) m_capture->detach(m_meter.get());
}

void LineStatus::listenTo(WaveExCtrl* capture) {
  m_meter = std::make_unique<LevelMeter>(this, pairLineChannel(m_line));
  m_capture = capture;
  capture->attach(m_meter.get());
}

LineStatus::LineStatus(LinePair* pair, int line, QObject* parent) : QObject(parent), m_pair(pair), m_line(line) {
  TimerDigitoOk.setInterval(1000);
  // The flash time counts ticks of the system clock the setting was made
  // for (about 16 ms), not milliseconds.
  TimerFlashSTOP.setInterval(16);
  connect(&TimerDigitoOk, &QTimer::timeout, this, &LineStatus::TimerDigitoOkTimer);
  connect(&TimerFlashSTOP, &QTimer::timeout, this, &LineStatus::TimerFlashSTOPTimer);
  connect(recorder(), &CallRecorder::lineReset, this, &LineStatus::lineWasReset);
  connect(recorder(), &CallRecorder::toneNormal, this, &LineStatus::toneNormal);
}

bool LineStatus::earlier() const { return m_pair->settings.earlierDesign; }

const LinePairSettings& LineStatus::options() const { return m_pair->settings; }

CallRecorder* LineStatus::recorder() const { return m_pair->recorder(m_line); }

CallRecorder::CallFields& LineStatus::call() const { return recorder()->call; }

bool LineStatus::active() const { return m_line == 1 || m_pair->LinesInUse > 1; }

bool LineStatus::sending() const { return m_pair->lines[m_line - 1].sending; }

QString LineStatus::lineDigit() const { return m_pair->lineWord(m_line, QString()).mid(1); }

void LineStatus::sendWord(const QString& suffix) { m_pair->SendDataIP(m_line, m_pair->lineWord(m_line, suffix)); }

void LineStatus::sendIf(bool option, const QString& suffix) {
  if (option && sending()) sendWord(suffix);
}

void LineStatus::sendRecord(const QStringList& tagsAndValues) {
  for (const QString& message : tagsAndValues) m_pair->SendDataIP(m_line, message);
}

// --- number formatting ----------------------------------------------------------

QString LineStatus::FormatFone(const QString& d, bool noCategory, const QString& lac) {
  switch (d.size()) {
    case 8:
      return QStringLiteral("8") + lac + d;
    case 9:
      return noCategory ? QStringLiteral("8") + lac + d : d.left(1) + lac + d.mid(1);
    case 10:
      return noCategory ? QStringLiteral("8") + d : d.left(1) + lac + d.mid(1);
    case 11:
      return noCategory ? QStringLiteral("8") + d : d;
    default:
      return d;
  }
}

void LineStatus::FormatBina(LinePair* pair, const QString& text, const QString& kind, int lineNumber) {
  if (lineNumber == 1 || lineNumber == 2) {
    pair->status(lineNumber)->identify(text, kind == QLatin1String("Dtmf"));
    return;
  }
  pair->status(1)->checkPrivacy();
}

void LineStatus::checkPrivacy() {
  const QStringList& list = lineMonitor().ListaPrivacidade;
  if (list.isEmpty()) return;
  for (int line = 1; line <= 2; ++line)
    for (const QString& entry : list)
      if (entry == m_pair->recorder(line)->call.CallerIndex) m_pair->recorder(line)->setPrivateMark(true);
}

void LineStatus::identify(const QString& text, bool dtmf) {
  const QString r =
      FormatFone(digitsOf(text), m_line == 1 ? options().chkTipoL1 : options().chkTipoL2, lineMonitor().LocalAreaCode);
  const QString category = r.left(1);
  const QString ddd = r.mid(1, 2);
  const QString number = withDash(r.mid(3, 20));
  const QString index = ddd + r.mid(3, 20);

  recorder()->callerIdentified();
  call().CallerCategory = category;
  call().CallerDdd = ddd;
  call().CallerNumber = number;
  call().CallerIndex = index;
  IdentifyingPeaks = 0;
  // The European FSK option passes the number on as the record carried it.
  const bool european = !dtmf && earlier() && (m_line == 1 ? options().PEuropeu1 : options().PEuropeu2);
  const QString display = european ? text : category + u'(' + ddd + u')' + number;
  if (dtmf)
    call().EdSeq = display;
  else
    call().EdFskFone = display;
  call().KeysText = display;
  call().SeqForName = call().EdSeq;
  if (m_line == 1) {
    call().ReservedNumber = call().CallerNumber;
    lbReservaBL = call().ReservedNumber;
  }
  lbNomeFile = index;
  call().DialledDigits.clear();
  RingFrames = 0;
  // The privacy decision comes before anything leaves, so that a failed
  // send cannot leave a listed caller unmarked.
  checkPrivacy();
  // Writing the caller text file never interrupts the identification.
  m_pair->writeCallerTextFile(m_line, index);
  emit changed();

  const LinePairSettings& o = options();
  sendIf(o.chkIndexPhone, dtmf ? QStringLiteral("_CALLER_DTMF->") : QStringLiteral("_CALLER_FSK->"));
  if (european) {
    sendIf(o.chkIndexPhone, QStringLiteral("_INDEX_PHONE->") + text);
  } else {
    sendIf(o.chkSendFormatado,
           (dtmf ? QStringLiteral("_NUMBER_FORMAT_DTMF->") : QStringLiteral("_NUMBER_FORMAT_FSK->")) + display);
    sendIf(o.chkIndexPhone, QStringLiteral("_INDEX_PHONE->") + index);
    sendIf(o.chkIndexPhone, QStringLiteral("_DETECT_PHONE->") + category + ddd + number);
  }
  if (sending() && o.chkNumeroDiscado) {
    const QString start = recorder()->RecordStart.isValid()
                              ? recorder()->RecordStart.toString(QStringLiteral("HH:mm:ss"))
                              : QStringLiteral("00:00:00");
    sendRecord({QStringLiteral("DATA_FILTER_ID_INIT->") + CallKind, QStringLiteral("DATA_CHANNEL->") + lineDigit(),
                QStringLiteral("DATA_DATE->") + today(), QStringLiteral("DATA_OPR->00"),
                QStringLiteral("DATA_CODAREA->") + ddd, QStringLiteral("DATA_PHONE->") + number,
                QStringLiteral("DATA_NAME->") + nameOf(index), QStringLiteral("DATA_CITY->Não cadastrada"),
                QStringLiteral("DATA_COUNTRY->??"), QStringLiteral("DATA_TIME_INIT->") + start,
                QStringLiteral("DATA_TIME_END->"), QStringLiteral("DATA_TIME_DURACTION->"),
                QStringLiteral("DATA_CEP->"), QStringLiteral("DATA_EMAIL->"),
                QStringLiteral("DATA_FILTER_ID_END->Recebida")});
  }
}

// --- DTMF keys and FSK records ------------------------------------------------------

void LineStatus::PTDecoderDTMF(int key, std::optional<double> keyLevel) {
  if (!active() || call().DialledOk) return;
  const QChar k(key);
  if (earlier()) {
    dtmfEarlier(k);
    return;
  }
  // A second sequence's keys pass the same gate: a quiet one neither starts,
  // fills nor ends it.
  const bool heard = keyLevel.value_or(LevelDb) >= kKeyGateDb;
  if (heard && k == u'A' && call().Identifying) {
    SpareSequence += u'A';
    CollectingSpare = true;
    return;
  }
  if (heard && CollectingSpare) {
    SpareSequence += k;
    if (k == u'C') {
      CollectingSpare = false;
      recorder()->newCallerSequence();
      LimpaTudo();
      LineState = 5;
      call().Identifying = true;
      call().EdSeq = SpareSequence;
      FormatBina(m_pair, call().EdSeq, QStringLiteral("Dtmf"), m_line);
      recorder()->SilenceSeconds = recorder()->VoicePeaks = 0;
      SpareSequence.clear();
      emit changed();
      return;
    }
  }
  recorder()->VoiceTicks = 0;
  recorder()->VoiceArmed = false;
  recorder()->TimerRecordStart.stop();
  recorder()->VoicePeaks = 0;
  if (!heard) return;

  const LinePairSettings& o = options();
  if (k == u'A') {
    recorder()->setPrivateMark(false);
    call().KeysText = QStringLiteral("A");
    call().DialledDigits.clear();
    call().EdSeq.clear();
    call().Identifying = true;
    LineState = 4;
    setStatus(QStringLiteral("BINAGEM"));
    IdentifyingPeaks = 0;
    recorder()->SilenceSeconds = recorder()->VoicePeaks = 0;
    sendIf(o.chkSendDTMF, (m_line == 1 ? QStringLiteral("_DMTFKEY_INIT->") : QStringLiteral("_DMTFKEY->")) + k);
    emit changed();
    return;
  }

  call().KeysText += k;
  call().EdSeq = call().KeysText;
  if (!call().receivingCallerSequence()) {
    if (k.isDigit()) call().DialledDigits += k;
    recorder()->SilenceSeconds = recorder()->VoicePeaks = 0;
    recorder()->VoiceArmed = false;
    recorder()->TimerRecordStart.stop();
    call().EdSeq = call().DialledDigits;
  }
  sendIf(o.chkSendDTMF, QStringLiteral("_DMTFKEY->") + k);
  if (!call().Identifying && call().EdSeq.size() > 1) {
    setStatus(QStringLiteral("DISCANDO..."));
    LineState = 1;
  }
  if (k == u'C' && call().EdSeq.size() >= 8) {
    LineState = 5;
    call().Identifying = true;
    FormatBina(m_pair, call().EdSeq, QStringLiteral("Dtmf"), m_line);
    recorder()->SilenceSeconds = recorder()->VoicePeaks = 0;
    emit changed();
    return;
  }
  if (!call().Identifying && call().DialledDigits.size() > 2) {
    if (call().DialledDigits == QLatin1String("070") || call().DialledDigits == QLatin1String("080"))
      SpecialPrefix = true;
    else if (!SpecialPrefix && call().DialledDigits.startsWith(u'0'))
      call().DialledDigits.remove(0, 1);
  }
  DigitTicks = 0;
  if (!call().Identifying && call().DialledDigits.size() >= 8 && call().DialledDigits.size() <= 13 && !SpecialPrefix)
    TimerDigitoOk.start();
  emit changed();
}

void LineStatus::PTDecoderCallerID(const QString& name, const QString& callerNumber, const QString& dateTime) {
  if (!active()) return;
  recorder()->setPrivateMark(false);
  EdFskNome = name;
  call().EdFskFone = callerNumber;
  EdfskData = dateTime;
  if (m_line == 2) call().EdSeq = QStringLiteral("A");
  FormatBina(m_pair, call().EdFskFone, QStringLiteral("Fsk"), m_line);
  call().Identifying = true;
  emit changed();
}

void LineStatus::TimerDigitoOkTimer() {
  ++DigitTicks;
  if (DigitTicks <= (m_line == 1 ? 4 : 6)) return;
  DigitTicks = 0;
  TimerDigitoOk.stop();
  CallKind.clear();

  const QString text = call().EdSeq;
  call().DialledNumber = call().DialledDigits = text;
  call().DialledOk = text.size() > 7;
  call().DialledOperator = QStringLiteral("00");
  call().DialledDdd = lineMonitor().LocalAreaCode;
  call().DialledIndex = text;
  switch (call().DialledDigits.size()) {
    case 10:
      call().DialledDdd = text.left(2);
      call().DialledNumber = text.mid(2);
      break;
    case 12:
    case 13:
      call().DialledOperator = text.left(2);
      call().DialledDdd = text.mid(2, 2);
      call().DialledNumber = text.mid(4);
      break;
    default:
      break;
  }
  if (call().DialledDigits.size() >= 8 && call().DialledDigits.size() <= 13)
    call().DialledIndex = call().DialledDdd + call().DialledNumber;
  const qsizetype digits = call().DialledNumber.size();
  call().DialledNumber = withDash(call().DialledNumber);
  if (m_line == 2 && digits == 9) call().DialledNumber.insert(1, u'-');
  call().EdSeq = call().DialledNumber;
  emit changed();
  if (!call().DialledOk) return;

  call().CallerNumber.clear();
  const LinePairSettings& o = options();
  const QString op = call().DialledOperator == QLatin1String("00") ? QString() : call().DialledOperator;
  if (m_line == 2 && sending()) {
    const QString start = recorder()->RecordStart.isValid()
                              ? recorder()->RecordStart.toString(QStringLiteral("HH:mm:ss"))
                              : QStringLiteral("00:00:00");
    sendRecord(
        {QStringLiteral("DATA_FILTER_ID_INIT->E"), QStringLiteral("DATA_CHANNEL->2"),
         QStringLiteral("DATA_DATE->") + today(), QStringLiteral("DATA_OPR->") + call().DialledOperator,
         QStringLiteral("DATA_CODAREA->") + call().DialledDdd, QStringLiteral("DATA_PHONE->") + call().DialledNumber,
         QStringLiteral("DATA_NAME->") + nameOf(call().DialledIndex), QStringLiteral("DATA_CITY->Não cadastrada"),
         QStringLiteral("DATA_COUNTRY->??"), QStringLiteral("DATA_TIME_INIT->") + start,
         QStringLiteral("DATA_TIME_END->"), QStringLiteral("DATA_TIME_DURACTION->"), QStringLiteral("DATA_CEP->"),
         QStringLiteral("DATA_EMAIL->"), QStringLiteral("DATA_FILTER_ID_END->Efetuada")});
    sendIf(o.chkSendDTMF, QStringLiteral("_STATUS_DIALLING->"));
  }
  sendIf(o.chkSendFormatado,
         QStringLiteral("_NUMBER_FORMAT_DTMF->") + op + u'(' + call().DialledDdd + u')' + call().DialledNumber);
  recorder()->dialledNumberComplete();
}

// --- windows of lines 3-6: keys gated by level, numbers assembled key by key ------

void LineStatus::dtmfEarlier(QChar k) {
  // The gate comes first, the start key included: quieter keys are crosstalk.
  if (LevelDb < (m_line == 1 ? -15 : -10)) return;
  CallRecorder* r = recorder();
  CallRecorder::CallFields& c = call();
  // A key keeps the voice start armed; it only restarts its counts.
  r->VoiceTicks = 0;
  r->VoicePeaks = 0;
  const LinePairSettings& o = options();
  if (k == u'A') {
    c.KeysText = QStringLiteral("A");
    c.DialledDigits.clear();
    c.EdSeq.clear();
    r->setPrivateMark(false);
    r->SilenceSeconds = 0;
    IdentifyingPeaks = 0;
    c.Identifying = true;
    LineState = 4;
    setStatus(QStringLiteral("BINAGEM"));
    sendIf(o.chkSendDTMF, (m_line == 1 ? QStringLiteral("_DMTFKEY_INIT->") : QStringLiteral("_DMTFKEY->")) + k);
    emit changed();
    return;
  }
  const bool receiving = c.receivingCallerSequence();
  c.KeysText += k;
  c.EdSeq = c.KeysText;
  if (!receiving) {
    if (k.isDigit()) c.DialledDigits += k;
    c.EdSeq = c.DialledDigits;
  }
  r->setPrivateMark(lineMonitor().ListaPrivacidade.contains(c.DialledDigits));
  sendIf(o.chkSendDTMF, QStringLiteral("_DMTFKEY->") + k);
  if (!receiving && c.EdSeq.size() > 1) {
    setStatus(QStringLiteral("DISCANDO..."));
    LineState = 1;
  }
  if (k == u'C' && c.EdSeq.size() > 7) {
    LineState = 5;
    c.Identifying = true;
    r->setPrivateMark(false);
    FormatBina(m_pair, c.EdSeq, QStringLiteral("Dtmf"), m_line);
    r->SilenceSeconds = 0;
    emit changed();
    return;
  }
  if (!receiving && c.DialledDigits.size() >= 8 && c.DialledDigits.size() <= 13 && !r->PrivateMark) dialledKeyByKey();
  emit changed();
}

void LineStatus::dialledKeyByKey() {
  CallRecorder* r = recorder();
  CallRecorder::CallFields& c = call();
  const LinePairSettings& o = options();
  if (r->Recording && r->RecordStart.isValid() && r->RecordStart.secsTo(Clock::now()) < 20 && o.CheckOffDial)
    r->StopL();
  r->setPrivateMark(false);
  RearmMark = false;
  for (QString& part : c.fallback) part.clear();

  QString d = c.DialledDigits;
  if (d.startsWith(u'0')) d.remove(0, 1);
  const auto digit = [&d](int i) { return d.at(i).digitValue(); };
  QString op = QStringLiteral("00"), ddd, number;
  bool valid = true;
  const QString& local = lineMonitor().LocalAreaCode;
  if (d.size() == 12) {
    op = d.left(2);
    ddd = d.mid(2, 2);
    number = d.mid(4);
  } else if (d.size() == 10 && digit(2) >= 7) {
    ddd = d.left(2);
    number = d.mid(2);
  } else if (d.size() == 8 && ((digit(0) >= 2 && digit(0) <= 6 && digit(2) < 7) || digit(0) >= 7)) {
    ddd = local;
    number = d;
  } else if (d.size() == 9 && digit(0) == 0) {
    ddd = local;
    number = d.mid(1);
  } else {
    valid = false;
  }
  if (!valid) return;

  const QString index = d.size() == 12 ? number : ddd + number;
  if (r->Recording) {
    // The next recording is named after this call; this one ends here.
    c.fallback = {c.DialledDigits, op, ddd, number, index};
    r->StopL();
  }
  c.DialledOperator = op;
  c.DialledDdd = ddd;
  c.DialledNumber = number;
  c.DialledIndex = index;
  RearmMark = true;
  lbTom = QStringLiteral("Rearme");
  c.CallerNumber.clear();
  c.EdSeq = number;
  r->setPrivateMark(lineMonitor().ListaPrivacidade.contains(index));
  c.ReservedDialled = number;
  lbReservaFL = number;
  c.ReservedNumber.clear();
  if (m_line == 1) lbReservaBL.clear();

  if (sending() && o.chkNumeroDiscado) {
    const QString start =
        r->RecordStart.isValid() ? r->RecordStart.toString(QStringLiteral("HH:mm:ss")) : QStringLiteral("00:00:00");
    sendRecord({QStringLiteral("DATA_FILTER_ID_INIT->"), QStringLiteral("DATA_CHANNEL->") + lineDigit(),
                QStringLiteral("DATA_DATE->") + today(), QStringLiteral("DATA_OPR->") + op,
                QStringLiteral("DATA_CODAREA->") + ddd, QStringLiteral("DATA_PHONE->") + number,
                QStringLiteral("DATA_NAME->") + nameOf(index), QStringLiteral("DATA_CITY->Não cadastrada"),
                QStringLiteral("DATA_COUNTRY->??"), QStringLiteral("DATA_TIME_INIT->") + start,
                QStringLiteral("DATA_TIME_END->"), QStringLiteral("DATA_TIME_DURACTION->"),
                QStringLiteral("DATA_CEP->"), QStringLiteral("DATA_EMAIL->"),
                QStringLiteral("DATA_FILTER_ID_END->Efetuada")});
  }
  sendIf(o.chkSendDTMF, QStringLiteral("_STATUS_DIALLING->"));
  sendIf(o.chkSendFormatado, QStringLiteral("_NUMBER_FORMAT_DTMF->") + (op == QLatin1String("00") ? QString() : op) +
                                 u'(' + ddd + u')' + number);
}

void LineStatus::rearmTone() {
  RearmWindow = true;
  if (++RearmEvents < 3) return;
  RearmEvents = 0;
  RearmWindow = false;
  IdentifyingPeaks = 0;
  setStatus(QStringLiteral("REARMADO"));
  OffHookSent = false;
  const RecordingOptions& ro = m_pair->recordingOptions;
  if (recorder()->Recording) {
    if (ro.CheckAutoRec && ro.CheckOffTom) recorder()->StopL(QStringLiteral("Tom de Rearme"));
  } else {
    LimpaTudo();
  }
}

// --- boxes whose changes act --------------------------------------------------------

void LineStatus::setStatus(const QString& text) {
  edSTATUS = text;
  if (text.isEmpty()) {
    EditFreq1.clear();
    EditFreq2.clear();
  }
}

void LineStatus::setEdRing(const QString& text) {
  if (edRing == text) return;
  edRing = text;
  if (text.isEmpty() || text == QLatin1String("0")) return;
  sendIf(options().chkRing, QStringLiteral("_RING_COUNT->") + text);
  recorder()->ringCountChanged(text);
}

void LineStatus::setEditOffHook(const QString& text) {
  if (EditOffHook == text) return;
  EditOffHook = text;
  const bool sent = options().chkRing && sending();
  if (text == QLatin1String("OFF HOOK")) {
    sendIf(options().chkRing, QStringLiteral("_STATUS_OFF_HOOK"));
    if (sent && m_line == 1) RingFrames = 0;
  } else if (text == QLatin1String("ON HOOK")) {
    sendIf(options().chkRing, QStringLiteral("_STATUS_ON_HOOK"));
    if (m_line == 1) RingFrames = 0;
  }
}

void LineStatus::setEdDB(int level) {
  const QString text = QString::number(level);
  if (edDB == text) return;
  edDB = text;
  m_pair->resetWatchdog();
  if (level < -30) RingFrames = 0;
}

void LineStatus::setFreq1(const QString& text) {
  if (EditFreq1 == text) return;
  EditFreq1 = text;
  EditFreqA1Change(text.toInt());
}

// --- spectrum frames and ring frames --------------------------------------------------

void LineStatus::PTDecoderSpectrumData(double freq1, double freq2) {
  if (!active()) return;
  noteRecording();
  m_pair->resetWatchdog();
  FirstFreq = freq1;
  SecondFreq = freq2;
  if (FirstFreq > 15 && FirstFreq < 150 && options().CheckOffHook && LineState != 3) {
    ToneState = 2;
    lbTom = QStringLiteral("Normal");
    ToneRearmed = true;
    setStatus(QStringLiteral("OFF_HOOK"));
    setEditOffHook(QStringLiteral("OFF_HOOK"));
    if (earlier()) {
      RearmMark = false;
      edStopHook = QString::number(std::lround(FirstFreq)) + u':' + QString::number(std::lround(SecondFreq)) + u':' +
                   QString::number(LevelDb);
      if (!OffHookSent && options().chkRing && sending()) {
        sendWord(QStringLiteral("_STATUS_OFF_HOOK"));
        OffHookSent = true;
      }
    }
    if (recorder()->Recording) {
      recorder()->offHookHum();
    } else if (!call().Identifying && !RingActive) {
      call().EdSeq.clear();
      LimpaTudo();
    }
  }
  setFreq1(QString());
  EditFreq2.clear();
  setFreq1(QString::number(std::lround(FirstFreq)));
  EditFreq2 = QString::number(std::lround(SecondFreq));
  emit changed();
}

void LineStatus::EditFreqA1Change(int f) {
  const int level = edDB.toInt();
  if (f > 25 && f < 80 && level >= -9) {
    setFreq1(QString());
    ++RingFrames;
    LineState = 3;
    if (RingFrames > (m_line == 1 ? options().SpinLimiteRing1 : options().SpinLimiteRing2)) {
      RingFrames = 0;
      // A ring whatever its frequency: counted, and acted on, as a ring
      // tone is, so a burst heard both ways is one ring.
      ringHeard();
      setStatus(QStringLiteral("RING"));
    }
    return;
  }
  if (f > 410 && f < 430) {
    recorder()->VoiceTicks = 0;
    edDBMestre = QString::number(LevelDb);
    if (options().AutoVolume && !recorder()->Recording && (LevelDb < -15 || LevelDb >= -8)) {
      m_pair->volume = qBound(0, m_pair->volume + (LevelDb < -15 ? 1 : -1), 100);
      m_pair->Track1Change();
      setFreq1(QString());
    }
  }
}

// --- level events ------------------------------------------------------------------------

void LineStatus::WaveViewPeak(float value) {
  if (!active()) return;
  noteRecording();
  if (m_pair->ControlHookMode)
    levelHook(value);
  else
    levelSimple(value);
  emit changed();
}

void LineStatus::voice(bool usb) {
  // Silence, resume and the start decision are the recording's; the line
  // keeps its own counters.
  recorder()->voicePeak(LevelDb, int(std::lround(FirstFreq)), int(std::lround(SecondFreq)));
  if (LevelDb < -34) return;
  if (usb ? m_line == 1 : m_line == 2) IdentifyingPeaks = 0;
  if (FirstFreq > 350 || (SecondFreq > 350 && (usb || options().CheckAutoRec))) SilentPeaks = 0;
}

void LineStatus::levelSimple(float v) {
  int& autoPeaks = m_line == 1 ? m_pair->AutoVolumePeaks1 : m_pair->AutoVolumePeaks2;
  bool& autoDone = m_line == 1 ? m_pair->AutoVolumeDone1 : m_pair->AutoVolumeDone2;
  int& rearmFactor = m_line == 1 ? m_pair->RearmFactor1 : m_pair->RearmFactor2;
  const int waitLimit = m_line == 1 ? m_pair->WaitLimit1 : m_pair->WaitLimit2;

  LevelDb = int(std::lround(v));
  setEdDB(LevelDb);

  ++autoPeaks;
  if (autoPeaks > 100 && LevelDb >= -39) {
    autoPeaks = 1001;
    if (!autoDone) {
      autoDone = true;
      emit volumeDue();
    }
  }
  if (DialToneSeen && ++DialToneWindow > 20) {
    DialToneSeen = false;
    DialToneHits = 0;
    DialToneWindow = 0;
  }
  if (FirstFreq > 400 && FirstFreq < 450 && SecondFreq == 0) recorder()->VoiceTicks = 0;
  if (earlier()) {
    SilenceLimit = (m_line == 1 ? options().OffHook1 : options().OffHook2) + 2;
    if (RearmWindow && ++RearmWindowPeaks > 30) {
      RearmEvents = 0;
      RearmWindow = false;
      RearmWindowPeaks = 0;
    }
  } else if (LevelMargin > 30) {
    SilenceLimit = LevelMargin / 13;
    SilentPeaks = 0;
  }
  if (m_pair->usbCodec && LevelDb < (m_line == 1 ? -40 : -55)) rearmFactor = 2;
  if (!m_pair->usbCodec && v > -30) SilentPeaks = 0;
  // The earlier windows compare the level itself with the line's off-hook
  // level + 2 dB: quiet is below it.
  const bool quiet =
      earlier() ? LevelDb < SilenceLimit : (!options().CheckOffHook || v > SilenceLimit) && LevelMargin < SilenceLimit;
  if (quiet && !ToneRearmed) {
    ++SilentPeaks;
    if (2 * rearmFactor < SilentPeaks) {
      ToneState = 2;
      lbTom = QStringLiteral("Normal");
      ToneRearmed = true;
      RearmMark = false;
      recorder()->VoicePeaks = 0;
      // Line 4 of the window of lines 3-4 also restarts the silence count.
      if (m_pair->lineNumber(m_line) == 4) recorder()->SilenceSeconds = 0;
    }
  }
  voice(false);
  LevelMargin = 50 - std::abs(LevelDb);

  if (RingActive && ++PeaksSinceRing * m_levelEventMs > kRingGapMs) ringingEnded();
  if (LineState == 3) ++RingingPeaks;
  if (RingingPeaks > 20 && m_line == 1) setStatus(QString());
  if (RingingPeaks > 100) {
    // The call's count lives on until its ringing has ended: with short
    // buffers 100 level events are shorter than a cadence's pause.
    LineState = 5;
    setEdRing(QStringLiteral("0"));
  }
  if (RingingPeaks > 60) setStatus(QString());

  if (LineState == 0 && ++WaitingPeaks > waitLimit) {
    LineState = 2;
    WaitingPeaks = 0;
    if (m_line == 1) setStatus(QString());
  }
  identificationTimeOut(false);
}

void LineStatus::levelHook(float v) {
  int& autoPeaks = m_line == 1 ? m_pair->AutoVolumePeaks1 : m_pair->AutoVolumePeaks2;
  bool& autoDone = m_line == 1 ? m_pair->AutoVolumeDone1 : m_pair->AutoVolumeDone2;

  if (BeepSeen && ++BeepPeaks > 5) {
    BeepSeen = false;
    BeepPeaks = 0;
  }
  if (BeepSeenB && ++BeepPeaksB > 5) {
    BeepSeenB = false;
    BeepPeaksB = 0;
  }
  if (HookStartPending && ++HookStartPeaks > 10) {
    HookStartPending = false;
    HookStartPeaks = 0;
    // The recording makes its own further start attempt after a lift.
  }
  if (HighTone && ++HighTonePeaks > 2) {
    HighTone = false;
    HighTonePeaks = 0;
  }

  LevelDb = int(std::lround(v));
  setEdDB(LevelDb);
  if (autoPeaks < 1000) ++autoPeaks;
  if (autoPeaks > 100 && LevelDb >= -44) {
    autoPeaks = 1001;
    if (!autoDone) {
      autoDone = true;
      emit volumeDue();
    }
  }
  if (FirstFreq > 400 && FirstFreq < 450 && SecondFreq == 0) recorder()->VoiceTicks = 0;
  if (!m_pair->usbCodec && v > -30) SilentPeaks = 0;
  voice(true);
  LevelMargin = (m_line == 1 ? 60 : 50) - std::abs(LevelDb);
  identificationTimeOut(true);
}

void LineStatus::identificationTimeOut(bool hook) {
  if (LineState != 4 || ++IdentifyingPeaks <= 75) return;
  IdentifyingPeaks = 0;
  call().KeysText.clear();
  call().Identifying = false;
  LineState = 1;
  if (m_line == 1) setStatus(QString());
  call().EdSeq.clear();
  call().CallerCategory.clear();
  call().CallerDdd.clear();
  call().CallerNumber.clear();
  call().CallerIndex.clear();
  if (hook) {
    call().DialledOk = false;
    CallKind.clear();
  }
  if (!earlier()) sendWord(QStringLiteral("_ID_CANCELED->"));
}

// --- tone events --------------------------------------------------------------------------

void LineStatus::PTDecoderToneDetected(int toneId) {
  if (!active()) return;
  if (m_pair->ControlHookMode)
    toneHook(toneId);
  else
    toneSimple(toneId);
  emit changed();
}

void LineStatus::toneSimple(int toneId) {
  if (ToneState != 2) return;
  const LinePairSettings& o = options();
  if (toneId == 1 && earlier() && RearmMark) {
    rearmTone();
    return;
  }
  if (toneId == 1) {
    ++DialToneHits;
    DialToneSeen = true;
    if (DialToneHits < 2) return;
    DialToneHits = 0;
    DialToneSeen = false;
    IdentifyingPeaks = 0;
    setStatus(QStringLiteral("DIALTONE"));
    call().ReservedNumber.clear();
    if (m_line == 1) lbReservaBL.clear();
    WaitingPeaks = 0;
    call().EdSeq.clear();
    recorder()->VoicePeaks = 0;
    recorder()->VoiceTicks = 0;
    // The line was lifted: whatever rang before belongs to another call.
    ringingEnded();
    call().KeysText.clear();
    call().DialledDigits.clear();
    call().DialledNumber.clear();
    call().CallerNumber.clear();
    call().ReservedDialled.clear();
    lbReservaFL.clear();
    OffHookSent = false;
    LineState = 0;
    recorder()->SilenceSeconds = 0;
    ToneRearmed = false;
    ToneState = 0;
    recorder()->dialTone();
    sendIf(o.chkRing, QStringLiteral("_STATUS_DIALTONE"));
    setEditOffHook(QString());
    return;
  }
  if (toneId == 3 || toneId == 4) ringHeard();
}

void LineStatus::ringHeard() {
  OffHookSent = false;
  RingActive = false;
  NoRecordSeconds = 0;
  recorder()->VoicePeaks = recorder()->VoiceTicks = 0;
  setStatus(m_line == 1 ? QStringLiteral("RINGING ") : QStringLiteral("RINGING"));
  if (RingCount == 0) RingCount = 1;
  if (PeaksSinceRing > 20) ++RingCount;
  setEdRing(QString::number(RingCount));
  RingActive = true;
  LineState = 3;
  PeaksSinceRing = 0;
  RingingPeaks = 0;
  recorder()->SilenceSeconds = 0;
  recorder()->ring(call().Identifying || (m_line == 2 && !call().CallerNumber.isEmpty()));
}

void LineStatus::ringingEnded() {
  RingActive = false;
  PeaksSinceRing = 0;
  RingCount = 0;
  setEdRing(QStringLiteral("0"));
}

void LineStatus::toneHook(int toneId) {
  if (ToneState != 0 && ToneState != 2) return;
  const int clearAbove = m_line == 1 ? 3 : 5;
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
      recorder()->hookFlash();
      if (m_pair->lineOptions.chkFlash1) m_pair->Memo3 = QStringLiteral("FLASH...");
      break;
    case 3:
    case 5:
      if (HighTone && HighTonePeaks < 4) {
        TimerFlashSTOP.start();
        recorder()->TimerRecordStart.stop();
        recorder()->VoiceTicks = -5;
        m_pair->Memo3.clear();
      }
      break;
    default:
      break;
  }
}

void LineStatus::handsetLifted() {
  FlashTicks = 0;
  TimerFlashSTOP.stop();
  HookStartPending = true;
  HookStartPeaks = 0;
  BeepSeen = BeepSeenB = false;
  BeepPeaks = BeepPeaksB = 0;
  recorder()->VoiceTicks = -5;
  recorder()->VoiceArmed = false;
  recorder()->TimerRecordStart.stop();
  m_pair->Memo4.append(QStringLiteral("On Hook"));
  setStatus(QStringLiteral("ON HOOK"));
  setEditOffHook(QStringLiteral("ON HOOK"));
  m_pair->Memo3.clear();
  if (!call().Identifying) call().DialledOk = false;
  const LinePairSettings& o = options();
  if (!o.CheckOffHook && o.CheckAutoRec && call().Identifying && !recorder()->Recording) call().DialledOk = true;
  recorder()->handsetLifted(call().Identifying);
}

void LineStatus::TimerFlashSTOPTimer() {
  ++FlashTicks;
  if (m_pair->lineOptions.chkFlash1 && FlashTicks < (m_pair->lineOptions.SpinFlash / 10) / 2) return;
  hangUp();
  emit changed();
}

void LineStatus::hangUp() {
  SpecialPrefix = false;
  BeepSeen = BeepSeenB = false;
  BeepPeaks = BeepPeaksB = 0;
  FlashTicks = 0;
  HighTone = false;
  call().DialledOk = false;
  DialToneSeen = false;
  recorder()->VoiceArmed = false;
  call().DialledNumber.clear();
  call().DialledDigits.clear();
  call().KeysText.clear();
  call().EdSeq.clear();
  ringingEnded();
  LineState = 5;
  TimerFlashSTOP.stop();
  if (m_line == 1) setEditOffHook(QString());
  setStatus(QStringLiteral("OFF HOOK"));
  setEditOffHook(QStringLiteral("OFF HOOK"));
  m_pair->Memo3 = QStringLiteral("No gancho");
  m_pair->Memo4.clear();
  if (recorder()->Recording) {
    recorder()->handsetHungUp();
    LimpaTudo();
  }
}

// --- seconds and resets --------------------------------------------------------------------

void LineStatus::TimerLedSecond() {
  if (!active()) return;
  noteRecording();
  if (call().Identifying && !recorder()->Recording && ++NoRecordSeconds > 20) LimpaTudo();
  emit changed();
}

void LineStatus::LimpaTudo() {
  // The recording clears the call's fields and its own state, finishing an
  // open file first, and then reports the reset (lineReset).
  recorder()->LimpaTudo();
}

void LineStatus::toneNormal() {
  ToneState = 2;
  lbTom = QStringLiteral("Normal");
  RearmMark = false;
  emit changed();
}

void LineStatus::noteRecording() {
  // The end of a recording lets the hum's status word go out again.
  const bool now = recorder()->Recording;
  if (m_wasRecording && !now) OffHookSent = false;
  m_wasRecording = now;
}

void LineStatus::lineWasReset() {
  lbTom = QStringLiteral("Normal");
  NoRecordSeconds = 0;
  ToneState = 2;
  RearmMark = false;
  // The earlier windows leave the ring display of both lines as it is.
  if (m_line == 1 && !earlier()) setEdRing(QStringLiteral("0"));
  emit changed();
}

void LineStatus::captureStarted() {
  ringingEnded();
  btClearResultClick();
}

void LineStatus::btClearResultClick() {
  LimpaTudo();
  call().EdSeq.clear();
  call().EdFskFone.clear();
}
