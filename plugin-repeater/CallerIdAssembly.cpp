/*
 * Turns one line's DTMF keys and FSK records into either a caller's number or a dialled number,
 * then shows and sends it. dtmfKey and fskRecord feed identify, which normalises the digits with
 * FormatFone, fills the call held by the line context, writes the caller text file and sends the
 * datagrams. A dialled number is finished in one of two ways: by digitTick once startDigitTimer
 * has run and the line stays quiet, or at once by dialledKeyByKey on the earlier() path. All state
 * lives in the line context, except the spare sequence and the tick count.
 */
#include "plugin-repeater/CallerIdAssembly.h"

#include <QLocale>

#include "platform/Clock.h"
#include "plugin-repeater/LineContext.h"
#include "plugin-repeater/LineMonitor.h"
#include "plugin-repeater/LinePairSettings.h"

namespace {

// Keeps only the characters '0' to '9', so "(11) 1234-5678" becomes "1112345678".
QString digitsOf(const QString& text) {
  QString out;
  for (QChar c : text)
    if (c >= u'0' && c <= u'9') out += c;
  return out;
}

// "-" before the last four digits of an 8- or 9-digit number.
QString withDash(const QString& number) {
  // For example, "123456789" becomes "12345-6789". Numbers of 7 digits or fewer, or 10 or more,
  // come back unchanged.
  if (number.size() == 8 || number.size() == 9) return number.left(number.size() - 4) + u'-' + number.right(4);
  return number;
}

// Builds the placeholder name sent in a call record: index "11^98" gives "Desconhecido-11-98".
QString nameOf(const QString& index) {
  QString name = index;
  name.replace(u'^', u'-');
  name.replace(u'~', u'-');
  return QStringLiteral("Desconhecido-") + name;
}

// Returns today's date in the default locale's short format, which is the form sent as DATA_DATE.
QString today() { return QLocale().toString(Clock::today(), QLocale::ShortFormat); }

// Keys quieter than this are noise. The level is the one the window shows,
// after the input's volume: a caller-ID adapter's keys at -25 dBFS a tone
// (-22 dB for the two) stand at -34 dB after the default volume's -12 dB.
constexpr double kKeyGateDb = -38;

}  // namespace

// Builds category + area code + number from the digit count. With lac "11": 8 digits "12345678"
// give "81112345678". 9 digits "312345678" give "31112345678", or "811312345678" when noCategory
// is set. 10 digits "3987654321" give "311987654321", or "83987654321". 11 digits pass unchanged,
// or gain a leading "8". Any other count, empty included, is returned as it came.
QString CallerIdAssembly::FormatFone(const QString& d, bool noCategory, const QString& lac) {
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

void CallerIdAssembly::identify(const QString& text, bool dtmf) {
  // The line's chkTipo option selects noCategory, and the local area code comes from the shared
  // line monitor.
  const QString r = FormatFone(digitsOf(text), m_s.line() == 1 ? m_s.options().chkTipoL1 : m_s.options().chkTipoL2,
                               lineMonitor().LocalAreaCode);
  // Whatever length r has, the first character is taken as the category and the next two as the
  // area code. With fewer than three characters, ddd and number come out short or empty.
  const QString category = r.left(1);
  const QString ddd = r.mid(1, 2);
  const QString number = withDash(r.mid(3, 20));
  // The index is the area code plus the undashed number, for example "1112345678". It names the
  // caller in the text file, the privacy check and the call record.
  const QString index = ddd + r.mid(3, 20);

  m_s.recorder()->callerIdentified();
  m_s.call().CallerCategory = category;
  m_s.call().CallerDdd = ddd;
  m_s.call().CallerNumber = number;
  m_s.call().CallerIndex = index;
  m_s.data().IdentifyingPeaks = 0;
  // The European FSK option passes the number on as the record carried it.
  const bool european = !dtmf && m_s.earlier() && (m_s.line() == 1 ? m_s.options().PEuropeu1 : m_s.options().PEuropeu2);
  // Outside the European case the display reads, for example, "8(11)1234-5678".
  const QString display = european ? text : category + u'(' + ddd + u')' + number;
  // The display goes to EdSeq for DTMF and to EdFskFone for FSK; KeysText shows it either way.
  if (dtmf)
    m_s.call().EdSeq = display;
  else
    m_s.call().EdFskFone = display;
  m_s.call().KeysText = display;
  // The keys' box names the recording only when it shows this caller: an
  // FSK caller's does not (it may hold the caller before, or line 2's "A").
  m_s.call().SeqForName = dtmf ? m_s.call().EdSeq : QString();
  if (m_s.line() == 1) {
    m_s.call().ReservedNumber = m_s.call().CallerNumber;
    m_s.call().ReservedDdd = ddd;
  }
  // An identified caller clears any digits counted as dialled and resets the ring count.
  m_s.call().DialledDigits.clear();
  m_s.data().RingFrames = 0;
  // The privacy decision comes before anything leaves, so that a failed
  // send cannot leave a listed caller unmarked.
  m_s.markListedCallers();
  // Writing the caller text file never interrupts the identification.
  m_s.writeCallerTextFile(index);
  m_s.showChanges();

  const LinePairSettings& o = m_s.options();
  // Each datagram is gated by its own option. The DTMF/FSK marker goes first, then either the raw
  // record (European) or the formatted, index and detected forms.
  m_s.sendIf(o.chkIndexPhone, dtmf ? QStringLiteral("_CALLER_DTMF->") : QStringLiteral("_CALLER_FSK->"));
  if (european) {
    m_s.sendIf(o.chkIndexPhone, QStringLiteral("_INDEX_PHONE->") + text);
  } else {
    m_s.sendIf(o.chkSendFormatado,
               (dtmf ? QStringLiteral("_NUMBER_FORMAT_DTMF->") : QStringLiteral("_NUMBER_FORMAT_FSK->")) + display);
    m_s.sendIf(o.chkIndexPhone, QStringLiteral("_INDEX_PHONE->") + index);
    m_s.sendIf(o.chkIndexPhone, QStringLiteral("_DETECT_PHONE->") + category + ddd + number);
  }
  // The caller's record goes out only while the line is sending and the dialled-number option is
  // on. It uses operator "00", the line's call kind and direction "Recebida".
  if (m_s.sending() && o.chkNumeroDiscado) {
    sendCallRecord(m_s.data().CallKind, m_s.lineDigit(), QStringLiteral("00"), ddd, number, index,
                   QStringLiteral("Recebida"));
  }
}

// Handles one decoded key. Nothing happens on an inactive line, or while DialledOk is set, until
// something else clears that flag.
void CallerIdAssembly::dtmfKey(int key, std::optional<double> keyLevel) {
  if (!m_s.active() || m_s.call().DialledOk) return;
  const QChar k(key);
  // Judged by the key's own sound where the decoder measured it.
  const bool heard = keyLevel.value_or(m_s.data().LevelDb) >= kKeyGateDb;
  // On the earlier() path keys go to keyEarlier. A key below the gate is dropped there without
  // touching the voice counters.
  if (m_s.earlier()) {
    if (heard) keyEarlier(k);
    return;
  }
  // A second sequence's keys pass the same gate: a quiet one neither starts,
  // fills nor ends it. A listed caller's mark stays until that sequence is
  // whole: a recording started meanwhile would be the listed caller's.
  if (heard && k == u'A' && m_s.call().Identifying) {
    SpareSequence += u'A';
    m_s.data().CollectingSpare = true;
    return;
  }
  // Keys other than 'C' are added to the spare sequence and then still fall through to the
  // ordinary handling below.
  if (heard && m_s.data().CollectingSpare) {
    SpareSequence += k;
    if (k == u'C') {
      m_s.data().CollectingSpare = false;
      m_s.recorder()->newCallerSequence();
      // The reset ends the call before; the new caller's begins.
      m_s.LimpaTudo();
      m_s.data().state = LineState::Ready;
      m_s.call().Identifying = true;
      m_s.call().EdSeq = SpareSequence;
      identify(m_s.call().EdSeq, true);
      m_s.recorder()->SilenceSeconds = m_s.recorder()->VoicePeaks = 0;
      SpareSequence.clear();
      m_s.showChanges();
      return;
    }
  }
  // Every key, even one below the gate, cancels the pending voice start and its counts before the
  // gate is checked.
  m_s.recorder()->VoiceTicks = 0;
  m_s.recorder()->VoiceArmed = false;
  m_s.recorder()->TimerRecordStart.stop();
  m_s.recorder()->VoicePeaks = 0;
  if (!heard) return;

  const LinePairSettings& o = m_s.options();
  if (k == u'A') {
    m_s.call().begin();
    m_s.call().KeysText = QStringLiteral("A");
    m_s.call().Identifying = true;
    m_s.data().state = LineState::Identifying;
    m_s.setStatus(QStringLiteral("BINAGEM"));
    m_s.data().IdentifyingPeaks = 0;
    m_s.recorder()->SilenceSeconds = m_s.recorder()->VoicePeaks = 0;
    m_s.sendIf(o.chkSendDTMF, (m_s.line() == 1 ? QStringLiteral("_DMTFKEY_INIT->") : QStringLiteral("_DMTFKEY->")) + k);
    m_s.showChanges();
    return;
  }

  m_s.call().KeysText += k;
  m_s.call().EdSeq = m_s.call().KeysText;
  // Outside a caller sequence the keys count as dialled digits, and EdSeq shows only those digits.
  // So '#' or '*' appear in KeysText but not in EdSeq.
  if (!m_s.call().receivingCallerSequence()) {
    if (k.isDigit()) m_s.call().DialledDigits += k;
    m_s.recorder()->SilenceSeconds = m_s.recorder()->VoicePeaks = 0;
    m_s.recorder()->VoiceArmed = false;
    m_s.recorder()->TimerRecordStart.stop();
    m_s.call().EdSeq = m_s.call().DialledDigits;
  }
  m_s.sendIf(o.chkSendDTMF, QStringLiteral("_DMTFKEY->") + k);
  // More than one character in EdSeq outside an identification shows the line as dialling.
  if (!m_s.call().Identifying && m_s.call().EdSeq.size() > 1) {
    m_s.setStatus(QStringLiteral("DISCANDO..."));
    m_s.data().state = LineState::Dialling;
  }
  // 'C' closes a caller sequence once EdSeq holds 8 or more characters, counting every character
  // it holds.
  if (k == u'C' && m_s.call().EdSeq.size() >= 8) {
    m_s.data().state = LineState::Ready;
    m_s.call().Identifying = true;
    identify(m_s.call().EdSeq, true);
    m_s.recorder()->SilenceSeconds = m_s.recorder()->VoicePeaks = 0;
    m_s.showChanges();
    return;
  }
  // This runs from the third dialled digit on. Exactly "070" or "080" sets the special prefix.
  // Otherwise, one leading '0' is dropped at each key, so "011" becomes "11" and the next key
  // makes "112".
  if (!m_s.call().Identifying && m_s.call().DialledDigits.size() > 2) {
    if (m_s.call().DialledDigits == QLatin1String("070") || m_s.call().DialledDigits == QLatin1String("080"))
      m_s.data().SpecialPrefix = true;
    else if (!m_s.data().SpecialPrefix && m_s.call().DialledDigits.startsWith(u'0'))
      m_s.call().DialledDigits.remove(0, 1);
  }
  // Each key restarts the quiet count. With 8 to 13 digits and no special prefix, the timer whose
  // ticks call digitTick is started.
  DigitTicks = 0;
  if (!m_s.call().Identifying && m_s.call().DialledDigits.size() >= 8 && m_s.call().DialledDigits.size() <= 13 &&
      !m_s.data().SpecialPrefix)
    m_s.startDigitTimer();
  m_s.showChanges();
}

void CallerIdAssembly::fskRecord(const QString& name, const QString& callerNumber, const QString& dateTime) {
  if (!m_s.active()) return;
  m_s.call().begin();
  m_s.data().EdFskNome = name;
  m_s.call().EdFskFone = callerNumber;
  m_s.data().EdfskData = dateTime;
  if (m_s.line() == 2) m_s.call().EdSeq = QStringLiteral("A");
  identify(m_s.call().EdFskFone, false);
  m_s.call().Identifying = true;
  m_s.showChanges();
}

void CallerIdAssembly::digitTick() {
  ++DigitTicks;
  if (DigitTicks <= (m_s.line() == 1 ? 4 : 6)) return;
  DigitTicks = 0;
  m_s.stopDigitTimer();
  m_s.data().CallKind.clear();

  // EdSeq holds the dialled digits, as dtmfKey left them. The number is split by length: 10 digits
  // into area code and number; 12 or 13 into operator, area code and number. Any other length
  // keeps the local area code and the whole text as the number.
  const QString text = m_s.call().EdSeq;
  m_s.call().DialledNumber = m_s.call().DialledDigits = text;
  // More than 7 characters make the number complete. Shorter ones are shown but nothing is sent.
  m_s.call().DialledOk = text.size() > 7;
  m_s.call().DialledOperator = QStringLiteral("00");
  m_s.call().DialledDdd = lineMonitor().LocalAreaCode;
  m_s.call().DialledIndex = text;
  switch (m_s.call().DialledDigits.size()) {
    case 10:
      m_s.call().DialledDdd = text.left(2);
      m_s.call().DialledNumber = text.mid(2);
      break;
    case 12:
    case 13:
      m_s.call().DialledOperator = text.left(2);
      m_s.call().DialledDdd = text.mid(2, 2);
      m_s.call().DialledNumber = text.mid(4);
      break;
    default:
      break;
  }
  // Outside 8-13 digits the index stays the raw text.
  if (m_s.call().DialledDigits.size() >= 8 && m_s.call().DialledDigits.size() <= 13)
    m_s.call().DialledIndex = m_s.call().DialledDdd + m_s.call().DialledNumber;
  const qsizetype digits = m_s.call().DialledNumber.size();
  m_s.call().DialledNumber = withDash(m_s.call().DialledNumber);
  if (m_s.line() == 2 && digits == 9) m_s.call().DialledNumber.insert(1, u'-');
  m_s.call().EdSeq = m_s.call().DialledNumber;
  m_s.showChanges();
  if (!m_s.call().DialledOk) return;

  m_s.call().CallerNumber.clear();
  m_s.call().SeqForName.clear();
  const LinePairSettings& o = m_s.options();
  // Operator "00" is left out of the formatted text, giving "(11)1234-5678"; operator "21" gives
  // "21(11)1234-5678".
  const QString op = m_s.call().DialledOperator == QLatin1String("00") ? QString() : m_s.call().DialledOperator;
  if (m_s.line() == 2 && m_s.sending()) {
    sendCallRecord(QStringLiteral("E"), QStringLiteral("2"), m_s.call().DialledOperator, m_s.call().DialledDdd,
                   m_s.call().DialledNumber, m_s.call().DialledIndex, QStringLiteral("Efetuada"));
    m_s.sendIf(o.chkSendDTMF, QStringLiteral("_STATUS_DIALLING->"));
  }
  m_s.sendIf(o.chkSendFormatado, QStringLiteral("_NUMBER_FORMAT_DTMF->") + op + u'(' + m_s.call().DialledDdd + u')' +
                                     m_s.call().DialledNumber);
  m_s.recorder()->dialledNumberComplete();
}

// Only keys past the gate come here, the start key included: the same gate
// on both lines as on the other windows.
void CallerIdAssembly::keyEarlier(QChar k) {
  // Handles a key that passed the gate on the earlier() path. 'A' opens a call and other keys grow
  // KeysText. The dialled number is read key by key instead of after a quiet timer.
  CallRecorder* r = m_s.recorder();
  Call& c = m_s.call();
  // A key keeps the voice start armed; it only restarts its counts.
  r->VoiceTicks = 0;
  r->VoicePeaks = 0;
  const LinePairSettings& o = m_s.options();
  if (k == u'A') {
    c.begin();
    c.KeysText = QStringLiteral("A");
    r->SilenceSeconds = 0;
    m_s.data().IdentifyingPeaks = 0;
    c.Identifying = true;
    m_s.data().state = LineState::Identifying;
    m_s.setStatus(QStringLiteral("BINAGEM"));
    m_s.sendIf(o.chkSendDTMF, (m_s.line() == 1 ? QStringLiteral("_DMTFKEY_INIT->") : QStringLiteral("_DMTFKEY->")) + k);
    m_s.showChanges();
    return;
  }
  // Whether a caller sequence is being received is read before the key is added, so the key itself
  // cannot change the answer.
  const bool receiving = c.receivingCallerSequence();
  c.KeysText += k;
  c.EdSeq = c.KeysText;
  if (!receiving) {
    if (k.isDigit()) c.DialledDigits += k;
    c.EdSeq = c.DialledDigits;
  }
  // A listed caller's mark is its call's: keys during the call leave it.
  if (!c.Identifying) r->setPrivateMark(lineMonitor().ListaPrivacidade.contains(c.DialledDigits));
  m_s.sendIf(o.chkSendDTMF, QStringLiteral("_DMTFKEY->") + k);
  if (!receiving && c.EdSeq.size() > 1) {
    m_s.setStatus(QStringLiteral("DISCANDO..."));
    m_s.data().state = LineState::Dialling;
  }
  // 'C' with 8 or more characters ends a caller sequence. The privacy mark taken from the dialled
  // digits is dropped before identify.
  if (k == u'C' && c.EdSeq.size() > 7) {
    m_s.data().state = LineState::Ready;
    c.Identifying = true;
    r->setPrivateMark(false);
    identify(c.EdSeq, true);
    r->SilenceSeconds = 0;
    m_s.showChanges();
    return;
  }
  // A dialled number of 8 to 13 digits is classified at each key, unless the privacy list holds
  // it. That mark was set just above.
  if (!receiving && c.DialledDigits.size() >= 8 && c.DialledDigits.size() <= 13 && !c.PrivateMark) dialledKeyByKey();
  m_s.showChanges();
}

// Tries to read DialledDigits as a complete dialled number and, on success, makes it the call's
// number.
void CallerIdAssembly::dialledKeyByKey() {
  CallRecorder* r = m_s.recorder();
  Call& c = m_s.call();
  const LinePairSettings& o = m_s.options();
  // When CheckOffDial is on, a recording that started less than 20 seconds ago is stopped.
  if (r->Recording && r->RecordStart.isValid() && r->RecordStart.secsTo(Clock::now()) < 20 && o.CheckOffDial)
    r->StopL();
  // The mark, the rearm flag and the fallback parts are cleared even when the digits turn out not
  // to form a number.
  r->setPrivateMark(false);
  m_s.data().RearmMark = false;
  for (QString& part : c.fallback) part.clear();

  QString d = c.DialledDigits;
  // One leading '0' is dropped. Then 12 digits read as operator, area code and number. 10 digits
  // read as area code and number when the third digit is 7 or more. 8 digits read as a local
  // number when the first digit is 2-6 with a third below 7, or the first is 7 or more. 9 digits
  // starting with '0' read as a local number without that 0. Example: "01198765432" becomes
  // "1198765432"; its third digit is 9, so area code "11", number "98765432".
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
  // Any other shape returns here, and the next key tries again.
  if (!valid) return;

  // A 12-digit number's index is the number alone, without its area code.
  const QString index = d.size() == 12 ? number : ddd + number;
  // The parts are stored in fallback before StopL runs.
  if (r->Recording) {
    // The next recording is named after this call; this one ends here.
    c.fallback = {c.DialledDigits, op, ddd, number, index};
    r->StopL();
  }
  c.DialledOperator = op;
  c.DialledDdd = ddd;
  c.DialledNumber = number;
  c.DialledIndex = index;
  m_s.data().RearmMark = true;
  m_s.data().lbTom = QStringLiteral("Rearme");
  c.CallerNumber.clear();
  c.SeqForName.clear();
  c.EdSeq = number;
  // The privacy mark follows the index, for example "1198765432", not the raw digits.
  r->setPrivateMark(lineMonitor().ListaPrivacidade.contains(index));
  c.ReservedDialled = number;
  c.ReservedNumber.clear();

  // The dialled record is sent with an empty kind, direction "Efetuada" and the line's own channel
  // digit.
  if (m_s.sending() && o.chkNumeroDiscado) {
    sendCallRecord(QString(), m_s.lineDigit(), op, ddd, number, index, QStringLiteral("Efetuada"));
  }
  m_s.sendIf(o.chkSendDTMF, QStringLiteral("_STATUS_DIALLING->"));
  m_s.sendIf(o.chkSendFormatado, QStringLiteral("_NUMBER_FORMAT_DTMF->") +
                                     (op == QLatin1String("00") ? QString() : op) + u'(' + ddd + u')' + number);
}

void CallerIdAssembly::sendCallRecord(const QString& kind, const QString& channel, const QString& op,
                                      const QString& ddd, const QString& number, const QString& index,
                                      const QString& direction) {
  // Builds the fifteen-field record. The name is the nameOf placeholder, and the end time,
  // duration, postcode and e-mail fields go out empty.
  const QDateTime& started = m_s.recorder()->RecordStart;
  // With no valid recording start, the start time is sent as "00:00:00".
  const QString start = started.isValid() ? started.toString(QStringLiteral("HH:mm:ss")) : QStringLiteral("00:00:00");
  m_s.sendRecord({QStringLiteral("DATA_FILTER_ID_INIT->") + kind, QStringLiteral("DATA_CHANNEL->") + channel,
                  QStringLiteral("DATA_DATE->") + today(), QStringLiteral("DATA_OPR->") + op,
                  QStringLiteral("DATA_CODAREA->") + ddd, QStringLiteral("DATA_PHONE->") + number,
                  QStringLiteral("DATA_NAME->") + nameOf(index), QStringLiteral("DATA_CITY->Não cadastrada"),
                  QStringLiteral("DATA_COUNTRY->??"), QStringLiteral("DATA_TIME_INIT->") + start,
                  QStringLiteral("DATA_TIME_END->"), QStringLiteral("DATA_TIME_DURACTION->"),
                  QStringLiteral("DATA_CEP->"), QStringLiteral("DATA_EMAIL->"),
                  QStringLiteral("DATA_FILTER_ID_END->") + direction});
}
