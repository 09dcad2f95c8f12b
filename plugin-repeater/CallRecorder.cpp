#include "plugin-repeater/CallRecorder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "audio/Mp3Writer.h"
#include "audio/ToneDecoder.h"
#include "platform/Clock.h"
#include "platform/OwnerOnly.h"
#include "plugin-repeater/LineMonitor.h"
#include "plugin-repeater/ProgramLogs.h"
#include "plugin-repeater/ZeltoRepeater.h"

namespace {

constexpr int kKbPerMinute[] = {60, 120, 240, 480, 960};
const QString kUnidentified = QStringLiteral("NãoIdentificado");

QString withoutMarks(QString text) {
  for (QChar c : {u'*', u'#', u'(', u')'}) text.remove(c);
  return text;
}

// "3232-1010" from "32321010": the first four characters, "-", the rest.
QString splitNumber(const QString& number) { return number.left(4) + u'-' + number.mid(4); }

QString hms(qint64 seconds) {
  if (seconds < 0) seconds = 0;
  return QStringLiteral("%1:%2:%3")
      .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
      .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

CallRecorder::CallRecorder(int line, int lineNumber, RecordingOptions* options, QObject* parent)
    : QObject(parent),
      m_line(line),
      m_lineNumber(lineNumber),
      m_options(options),
      m_writer(std::make_unique<Mp3Writer>()) {
  lineName = QStringLiteral("Linha %1").arg(line);
  setBitRateIndex(1);
  TimerRecordStart.setInterval(500);
  TimerSalveDeleteFile.setInterval(1000);
  TimerSalveDeleteFile.setSingleShot(true);
  TimerSilence.setInterval(1000);
  connect(&TimerRecordStart, &QTimer::timeout, this, &CallRecorder::TimerRecordStartTimer);
  connect(&TimerSalveDeleteFile, &QTimer::timeout, this, &CallRecorder::TimerSalveDeleteFileTimer);
  connect(&TimerSilence, &QTimer::timeout, this, &CallRecorder::silenceSecond);
}

CallRecorder::~CallRecorder() { finishNow(); }

QString CallRecorder::writerFile() const { return m_writer->fileName(); }

QString CallRecorder::setBitRateIndex(int index) {
  if (index < 0 || index > 4) index = 1;
  m_bitRateIndex = index;
  m_writer->setBitRate(int(Mp3Writer::kBitRates[size_t(index)]));
  return QString::number(kKbPerMinute[index]);
}

QString CallRecorder::lineFolder() const {
  QString base = m_options->BaseFolder;
  if (!base.isEmpty() && !base.endsWith(u'/')) base += u'/';
  return base + QStringLiteral("Linha%1(%2)").arg(m_lineNumber).arg(lineName);
}

// The day folders are named with the Brazilian short date, "-" between its parts.
QString CallRecorder::dayFolderFor(const QDate& day) const {
  return lineFolder() + u'/' + day.toString(QStringLiteral("dd-MM-yyyy")) + u'/';
}

QString CallRecorder::newDayFolder() {
  DayFolder = dayFolderFor(Clock::today());
  // Recorded calls are the clients' data: their folders are the owner's alone.
  OwnerOnly::makeFolder(DayFolder);
  return DayFolder;
}

QString CallRecorder::timeText(const QDateTime& at) const { return at.toString(QStringLiteral("HH'h'mm'm'ss's'")); }

int CallRecorder::channelOf(const AudioFormat& format) const {
  return format.channels < 2 ? 0 : pairLineChannel(m_line);
}

void CallRecorder::captureStarting(const AudioFormat& format) { m_rate = format.rate; }

void CallRecorder::captureBuffer(const int16_t* data, int frames, const AudioFormat& format, qint64) {
  // The writer drops it anyway; the filter waits too.
  if (!m_writer->isRunning() || m_writer->isPaused() || frames <= 0) return;
  const int16_t* line = data + channelOf(format);
  // The writer is running, so the settings of its start are already there.
  const unsigned generation = m_ampGeneration.load();
  if (generation != m_ampSeen || format.rate != m_ampRate) {
    m_amp.configure(format.rate, m_ampOn.load(), m_ampGain.load());
    m_ampSeen = generation;
    m_ampRate = format.rate;
  }
  if (!m_amp.isOn()) {
    m_writer->write(line, frames, format.channels);
    return;
  }
  if (m_ampOut.size() < size_t(frames)) m_ampOut.resize(size_t(frames));
  m_amp.process(line, frames, format.channels, m_ampOut.data());
  m_writer->write(m_ampOut.data(), frames);
}

void CallRecorder::captureGap(qint64 frames, const AudioFormat&, qint64) {
  if (!m_writer->isRunning() || m_writer->isPaused()) return;
  // The recording keeps its time: silence where the sound was lost.
  static const std::vector<int16_t> quiet(4096, 0);
  for (qint64 left = frames; left > 0;) {
    const int n = int(std::min<qint64>(left, qint64(quiet.size())));
    m_writer->write(quiet.data(), n);
    left -= n;
  }
}

void CallRecorder::applyAmplifier() {
  // Lines 1-2 record straight from the capture, as lines 3-6 do with the amplifier off.
  m_ampOn = m_options->earlierDesign && amplifier;
  m_ampGain = RecordingAmplifier::gainFor(amplifierPosition);
  ++m_ampGeneration;
}

bool CallRecorder::startWriter(QString file) {
  // Every start records with the amplifier stored for the line (lines 3-6).
  if (reloadAmplifier) reloadAmplifier(this);
  applyAmplifier();
  // A kept recording is never overwritten: a name already taken gets "-2", "-3"...
  if (QFileInfo::exists(file)) {
    const QFileInfo info(file);
    const QString stem = info.path() + u'/' + info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    for (int n = 2; QFileInfo::exists(file); ++n) file = stem + u'-' + QString::number(n) + suffix;
  }
  m_writer->setFileName(file);
  m_writer->setInputRate(m_rate.load());
  QString why;
  if (!m_writer->start(&why)) {
    // Nothing was started: no word goes out, the line stays free and the
    // cause is written down once.
    lbInfFinal = why;
    m_writer->setFileName(QString());
    m_startFailedAt = Clock::now();
    ProgramLogs::logException(why, QStringLiteral("Mp3Writer"));
    emit changed();
    return false;
  }
  m_startFailedAt = QDateTime();
  return true;
}

QString CallRecorder::fileWord(const QString& suffix, const QString& file, const QString& time) {
  QString base = m_options->BaseFolder;
  if (!base.isEmpty() && !base.endsWith(u'/')) base += u'/';
  QStringList forms{file};
  if (!base.isEmpty() && file.startsWith(base)) forms << file.mid(base.size());
  forms << QFileInfo(file).fileName();
  const QString prefix = QStringLiteral("L%1").arg(m_lineNumber);
  for (const QString& name : std::as_const(forms)) {
    const QString text = suffix + name + u'#' + time;
    if (TZeltoRepeater::fits(prefix + text)) return text;
  }
  if (m_wordLeftOut != file) {
    m_wordLeftOut = file;
    ProgramLogs::logException(QStringLiteral("Linha %1: nome de arquivo longo demais para avisar os clientes: %2")
                                  .arg(m_lineNumber)
                                  .arg(file),
                              QStringLiteral("CallRecorder"));
  }
  return QString();
}

void CallRecorder::chooseKind(QString* kind, QString* shownCaller) {
  Call& c = call;
  shownCaller->clear();
  if (!c.SeqForName.isEmpty()) {
    *shownCaller = c.SeqForName;
    c.CallerNumber = c.SeqForName;
    c.SeqForName.clear();
  } else if (!c.CallerNumber.isEmpty()) {
    // An FSK caller is shown in its own box; the keys' box may still hold
    // the caller before it.
    *shownCaller = c.EdFskFone.isEmpty() ? c.EdSeq : c.EdFskFone;
  }
  const bool fallbackSet =
      std::any_of(c.fallback.begin(), c.fallback.end(), [](const QString& s) { return !s.isEmpty(); });
  if (c.CallerNumber.isEmpty() && c.DialledNumber.isEmpty() && fallbackSet) {
    c.DialledDigits = c.fallback[0];
    c.DialledOperator = c.fallback[1];
    c.DialledDdd = c.fallback[2];
    c.DialledNumber = c.fallback[3];
    c.DialledIndex = c.fallback[4];
  }
  for (QString& s : c.fallback) s.clear();
  if (m_options->earlierDesign && !c.ReservedDialled.isEmpty() && c.CallerNumber.isEmpty() && c.DialledNumber.isEmpty())
    c.DialledNumber = c.ReservedDialled;
  if (m_line == 1 && c.CallerNumber.isEmpty() && c.DialledNumber.isEmpty() && !c.ReservedNumber.isEmpty()) {
    c.CallerNumber = c.ReservedNumber;
    if (c.CallerDdd.isEmpty()) c.CallerDdd = c.ReservedDdd;
  }
  if (!c.CallerNumber.isEmpty() && shownCaller->isEmpty()) *shownCaller = u'(' + c.CallerDdd + u')' + c.CallerNumber;
  // The keys of a caller sequence still coming in name no outgoing call,
  // nor does the keys' box of an identified call whose caller withheld the
  // number (line 2 shows "A" there after an FSK record): it was received.
  if (c.CallerNumber.isEmpty() && c.DialledNumber.isEmpty() && !c.receivingCallerSequence() && !c.Identifying) {
    c.DialledNumber = c.EdSeq;
    c.DialledDdd.clear();
  }
  if (!c.CallerNumber.isEmpty()) {
    c.CallerNumber = withoutMarks(c.CallerNumber);
    *kind = QStringLiteral("RECEBIDA");
    lbNomeFile = QStringLiteral("->") + c.CallerCategory + u'(' + c.CallerDdd + u')' + c.CallerNumber;
    kindPart = QStringLiteral("RECEBIDA-(") + c.CallerDdd + u')' + c.CallerNumber;
  } else if (!c.DialledNumber.isEmpty()) {
    c.DialledNumber = withoutMarks(c.DialledNumber);
    *kind = QStringLiteral("EFETUADA");
    lbNomeFile = u'(' + c.DialledDdd + u')' + splitNumber(c.DialledNumber) + QStringLiteral("->");
    kindPart = QStringLiteral("EFETUADA-(") + c.DialledDdd + u')' + splitNumber(c.DialledNumber);
  } else {
    *kind = kUnidentified;
    lbNomeFile = kUnidentified;
    kindPart = kUnidentified;
  }
}

bool CallRecorder::StartL() {
  if (call.PrivateMark) return false;
  newDayFolder();
  lbInfFinal = QStringLiteral("Linha%1 - Gravando...").arg(m_line);
  lbDeleteFile.clear();
  lbStopModo = QStringLiteral("...");
  // A start in the second between a stop and its finishing step is refused
  // and leaves that step to finish the stopped file.
  if (m_options->RecordBlock || m_options->TestBlock || Recording) return false;

  const QDateTime now = Clock::now();
  QString kind;
  QString shownCaller;
  chooseKind(&kind, &shownCaller);
  QString file;
  if (ClientNamed) {
    // A client names the file, never its folder: it lies in the line's day folder.
    QString name = ClientName;
    name = name.mid(std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\')) + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
      ClientNamed = false;
      return false;
    }
    file = DayFolder + name;
  } else if (m_options->earlierDesign) {
    file = DayFolder + kindPart + u'-' + timeText(now) + QStringLiteral(".mp3");
  } else {
    // A received call is named after the caller it holds, however it was
    // identified; a dialled one after what the keys' box shows; an
    // unidentified one after nothing.
    QString number = kind == QLatin1String("RECEBIDA")   ? shownCaller
                     : kind == QLatin1String("EFETUADA") ? call.EdSeq
                                                         : QString();
    if (number.size() > 1 && number[1] == u'(') number = number.mid(1, 20);
    file = DayFolder + timeText(now) + u'-' + kind + u'-' + number + QStringLiteral(".mp3");
  }
  if (!startWriter(file)) return false;
  file = m_writer->fileName();
  call.DialledDigits.clear();
  call.Recorded = true;
  m_recordedCall = call.serial();
  m_stopEndsCall = false;
  RecordStart = now;
  Recording = true;
  Paused = false;
  SilenceSeconds = 0;
  TimerSilence.start();
  emit trayCycling(true);
  emit changed();
  if (const QString w = fileWord(QStringLiteral("_REC_FILE_START->"), file, QStringLiteral("00:00:00")); !w.isEmpty())
    emit word(w);
  return true;
}

void CallRecorder::StopL(const QString& reason, bool endsCall) {
  if (!Recording || TimerSalveDeleteFile.isActive() || !m_writer->isRunning()) return;
  if (!reason.isEmpty()) lbStopModo = reason;
  m_stopEndsCall = endsCall;
  // The file to finish is always the one just stopped.
  PendingFile = m_writer->fileName();
  SilenceSeconds = 0;
  VoiceTicks = 0;
  m_writer->resume();
  Paused = false;
  m_offHookWatch = -1;
  // The writer encodes what is left and closes the file before the
  // finishing step may rename or delete it.
  lastSeconds = int(std::floor(m_writer->elapsedSeconds()));
  QString why;
  if (!m_writer->stop(&why)) {
    lbInfFinal = why;
    m_writeFailure = why;
  }
  TimerRecordStart.stop();
  TimerSilence.stop();
  DiscardFile = lastSeconds <= m_options->SpinMin;
  TimerSalveDeleteFile.start();
  emit changed();
}

void CallRecorder::PauseL() {
  if (Paused) {
    m_writer->resume();
    Paused = false;
    lbInfFinal = QStringLiteral("Linha%1 - RESUME !").arg(m_line);
    emit trayCycling(true);
  } else if (Recording && m_writer->isRunning()) {
    m_writer->pause();
    Paused = true;
    lbInfFinal = QStringLiteral("Linha%1 - PAUSADA !").arg(m_line);
    emit trayCycling(false);
    emit toneNormal(m_line);
  } else {
    return;
  }
  emit changed();
}

void CallRecorder::TimerSalveDeleteFileTimer() {
  TimerSalveDeleteFile.stop();
  emit trayCycling(false);
  // Said once the line is free again, so a word that cannot go out never
  // keeps the line from finishing.
  QString stopWord;
  bool gone = false;
  if (!m_writeFailure.isEmpty()) {
    ProgramLogs::logException(m_writeFailure, QStringLiteral("Mp3Writer"));
    m_writeFailure.clear();
    // A file that holds nothing of the call is not left behind or announced.
    if (!PendingFile.isEmpty() && QFileInfo(PendingFile).size() == 0) QFile::remove(PendingFile);
    gone = !QFileInfo::exists(PendingFile);
  }
  if (gone) {
    m_writer->setFileName(QString());
    RenameTarget.clear();
    PendingFile.clear();
  } else if (DiscardFile && !ClientNamed) {
    m_writer->setFileName(QString());
    if (!PendingFile.isEmpty()) {
      for (int i = 0; i < 10000 && QFileInfo::exists(PendingFile); ++i) {
        QFile::remove(PendingFile);
        if (QFileInfo::exists(PendingFile)) QCoreApplication::processEvents();
      }
      if (!QFileInfo::exists(PendingFile)) {
        lbInfFinal =
            QStringLiteral("Linha %1 - Arquivo finalizado: DELETADO (%2) sgs").arg(m_lineNumber).arg(lastSeconds);
        lbDeleteFile = QFileInfo(PendingFile).fileName();
        emit toneNormal(m_line);
      } else {
        lineMonitor().FuncaoLog = QStringLiteral("Finalização da gravação, exclusão (Linha %1)").arg(m_lineNumber);
      }
      PendingFile.clear();
    }
  } else if (!m_options->earlierDesign) {
    if (!RenameTarget.isEmpty()) {
      if (PendingFile != RenameTarget && !QFile::rename(PendingFile, RenameTarget)) {
        // The file keeps its first name; the word names the file as it is.
        lineMonitor().FuncaoLog = QStringLiteral("Finalização da gravação, novo nome (Linha %1)").arg(m_lineNumber);
        RenameTarget = PendingFile;
      }
    } else {
      RenameTarget = PendingFile;
    }
    if (!RenameTarget.isEmpty())
      stopWord = fileWord(QStringLiteral("_REC_FILE_STOP->"), RenameTarget, hms(RecordStart.secsTo(Clock::now())));
    RenameTarget.clear();
    PendingFile.clear();
  } else {
    RenameTarget.clear();
    PendingFile.clear();
  }
  DiscardFile = false;
  // A test recording finished here leaves the window's block to "Parar".
  TestRecording = false;
  resetAfterRecording();
  m_writer->setFileName(QString());
  newDayFolder();
  emit trayCycling(false);
  emit changed();
  if (!stopWord.isEmpty()) emit word(stopWord);
}

void CallRecorder::LimpaTudo() {
  // An open or stopped recording is never dropped by a reset: its file is
  // finished first. A reset from outside the finishing step ends the call.
  if (m_writer->isRunning() && Recording) StopL();
  if (TimerSalveDeleteFile.isActive()) {
    m_stopEndsCall = true;
    const bool itsCall = call.serial() == m_recordedCall;
    TimerSalveDeleteFileTimer();
    if (itsCall) return;
  }
  call.begin();
  recordingAtRest();
  emit lineReset(m_line);
  emit changed();
}

void CallRecorder::resetAfterRecording() {
  // A call that began while the recording was open or stopping (a new
  // caller, a dial tone, a ring) is not the recording's: it keeps what it
  // knows, its privacy above all.
  if (call.serial() == m_recordedCall) {
    if (m_stopEndsCall)
      call.begin();
    else
      call.resetLine();
  }
  m_stopEndsCall = false;
  recordingAtRest();
  emit lineReset(m_line);
  emit changed();
}

void CallRecorder::recordingAtRest() {
  ClientNamed = false;
  m_writer->setFileName(QString());
  Recording = false;
  Paused = false;
  VoiceArmed = false;
  TimerSilence.stop();
  m_offHookWatch = -1;
  m_liftPeaks = -1;
  emit trayCycling(false);
}

void CallRecorder::silenceSecond() {
  if (!Recording || TimerSalveDeleteFile.isActive()) return;
  // The sound no longer reaches the file: the recording ends here.
  if (m_writer->isRunning() && m_writer->failed()) {
    StopL(QStringLiteral("Falha na gravação"));
    return;
  }
  ++SilenceSeconds;
  if (SilenceSeconds >= m_options->SpinPause && !Paused) PauseL();
  // The silence that ends the recording ends its call.
  if (SilenceSeconds >= m_options->SpinStop) StopL(QStringLiteral("Fim do tempo"), true);
}

void CallRecorder::TimerRecordStartTimer() {
  if (m_options->RecordBlock || m_options->TestBlock || !m_options->CheckAutoRec) return;
  if (VoiceArmed) ++VoiceTicks;
  if (VoiceTicks > 10) {
    VoiceTicks = 0;
    TimerRecordStart.stop();
  }
  if (VoiceTicks >= 2 && VoicePeaks >= 2 && !Recording) {
    if (m_line == 2) VoiceTicks = 0;
    // After a recording that could not be made (a full disk) the voice of
    // the same call does not try again at every tick.
    const bool heldBack = m_startFailedAt.isValid() && Clock::now() < m_startFailedAt.addSecs(kVoiceRetryAfterFailure);
    if (Paused)
      PauseL();
    else if (!heldBack)
      StartL();
  }
  VoicePeaks = 0;
}

void CallRecorder::voicePeak(double levelDb, int f1, int f2) {
  if (m_line == 2 && m_options->adapterIndex == 0) return;
  const long level = std::lround(levelDb);
  if (m_liftPeaks > 0 && --m_liftPeaks == 0) {
    m_liftPeaks = -1;
    if (!Recording) StartL();
  }
  if (m_offHookWatch >= 0 && Recording) {
    if (f1 > 350 || f2 > 350) {
      m_offHookWatch = -1;
    } else if (level < -30 && ++m_offHookWatch > 15) {
      m_offHookWatch = -1;
      StopL(QString(), true);
      return;
    }
  }
  if (level >= -29 && f1 > 300) {
    if (Recording) SilenceSeconds = 0;
    if (Paused) PauseL();
  }
  const bool simple = m_options->adapterIndex != 2;
  const bool secondCounts = !simple || m_options->CheckAutoRec;
  if (level >= -34 && (f1 > 350 || (secondCounts && f2 > 350))) {
    SilenceSeconds = 0;
    if (++VoicePeaks > 10) VoicePeaks = 0;
    if (Paused) {
      PauseL();
    } else {
      VoiceArmed = true;
      if (!TimerRecordStart.isActive()) TimerRecordStart.start();
    }
  }
}

void CallRecorder::callerIdentified() {
  if (Recording && !m_options->CheckOffHook) StopL(QStringLiteral("Binagem"));
}

void CallRecorder::newCallerSequence() {
  if (Recording) StopL();
}

void CallRecorder::dialTone() {
  if (Recording && m_options->CheckAutoRec && m_options->CheckOffTom) StopL(QStringLiteral("DialTom (1)"));
  TimerRecordStart.stop();
  VoiceTicks = 0;
  VoicePeaks = 0;
  VoiceArmed = false;
}

void CallRecorder::ring(bool callerIdentified) {
  if (Recording && m_options->CheckAutoRec && m_options->CheckOffRing && !callerIdentified && !m_options->CheckOffHook)
    StopL(QStringLiteral("Ring"));
  VoiceArmed = false;
  TimerRecordStart.stop();
}

void CallRecorder::ringCountChanged(const QString& shown) {
  if (m_line != 1 || m_options->earlierDesign) return;
  if (shown.isEmpty() || shown == QLatin1String("0")) return;
  VoiceArmed = false;
  TimerRecordStart.stop();
}

void CallRecorder::handsetLifted(bool callerIdentified) {
  if (!Recording) {
    if (m_options->CheckOffHook || (m_options->CheckAutoRec && callerIdentified)) StartL();
    if (callerIdentified) m_liftPeaks = 11;
  }
  VoiceArmed = false;
  TimerRecordStart.stop();
  VoiceTicks = -5;
}

void CallRecorder::handsetHungUp() {
  if (Recording) StopL();
}

void CallRecorder::hookFlash() {
  VoiceArmed = false;
  TimerRecordStart.stop();
  VoiceTicks = -5;
}

void CallRecorder::offHookHum() {
  if (Recording && m_options->CheckOffHook && m_offHookWatch < 0) m_offHookWatch = 0;
}

void CallRecorder::dialledNumberComplete() {
  if (m_options->earlierDesign) return;  // a dialled number neither starts nor renames there
  for (QString& s : call.fallback) s = QStringLiteral(".");
  if (Recording) {
    if (DayFolder.isEmpty()) newDayFolder();
    RenameTarget = DayFolder + timeText(Clock::now()) + QStringLiteral("-EFETUADA-(") + call.DialledDdd + u')' +
                   call.DialledNumber + QStringLiteral(".mp3");
    return;
  }
  StartL();
}

void CallRecorder::clientStartRec(const QString& name) {
  if (m_options->earlierDesign) return;
  ClientName = name;
  ClientNamed = true;
  StartL();
}

void CallRecorder::clientStopRec() {
  if (m_options->earlierDesign) return;
  ClientName.clear();
  StopL();
}

bool CallRecorder::btRecTestClick() {
  if (Recording) return false;
  newDayFolder();
  const QString file = DayFolder + QStringLiteral("TEST-LINHA%1-").arg(m_line) +
                       Clock::now().toString(QStringLiteral("HH'h'mm'h'ss")) + QStringLiteral(".mp3");
  if (!startWriter(file)) return false;
  m_options->TestBlock = true;
  TestRecording = true;
  Recording = true;
  Paused = false;
  SilenceSeconds = 0;
  RecordStart = Clock::now();
  TimerSilence.start();
  emit trayCycling(true);
  emit changed();
  return true;
}

QString CallRecorder::bsStopTestRecClick() {
  m_options->TestBlock = false;
  if (!TestRecording) return QString();
  const QString file = m_writer->fileName();
  m_writer->stop();
  TimerSilence.stop();
  emit toneNormal(m_line);
  m_writer->setFileName(QString());
  Recording = false;
  Paused = false;
  TestRecording = false;
  emit trayCycling(false);
  emit changed();
  if (!file.isEmpty() && QFileInfo::exists(file)) {
    emit testFileReady(file);
    return file;
  }
  return QString();
}

void CallRecorder::finishNow() {
  if (TestRecording) {
    bsStopTestRecClick();
    return;
  }
  if (Recording && m_writer->isRunning()) StopL();
  if (TimerSalveDeleteFile.isActive()) TimerSalveDeleteFileTimer();
}
