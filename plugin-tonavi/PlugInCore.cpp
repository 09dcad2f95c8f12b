/*
 * Runs the plug-in's side of the manager protocol on the window thread. announce opens the channel
 * and registers this process. onMessage records the manager's answer and feeds the watchdog. tick
 * runs once per timer tick: it hides the window early on, ends the plug-in when there is no
 * manager or the manager falls silent, and sends a heartbeat. digit frames detected digits into
 * sequences for the manager, and levelReport passes threshold levels on. Nothing is sent before
 * the manager has answered, and onMessage and tick ignore everything after end.
 */
#include "plugin-tonavi/PlugInCore.h"

#include <unistd.h>

#include "platform/TonaviMessages.h"

TimerTicks::TimerTicks(int periodMs, QObject* parent) : TickSource(parent) {
  m_timer.setInterval(periodMs);
  connect(&m_timer, &QTimer::timeout, this, &TickSource::tick);
}

PlugInCore::PlugInCore(PlugInView* view, QObject* parent) : QObject(parent), m_view(view) {}

void PlugInCore::announce(const QString& managerPath) {
  if (m_channel) m_channel->deleteLater();
  // An empty path leaves no channel, so no manager ever answers and tick ends the plug-in once the
  // counter passes 10.
  if (managerPath.isEmpty()) return;
  m_channel = MessageChannel::connectTo(managerPath, this);
  connect(m_channel, &MessageChannel::received, this, &PlugInCore::onMessage);
  connect(m_channel, &MessageChannel::connected, this,
          [this] { m_channel->send(LocalMessage::registered(Tonavi::kStart, ::getpid(), 0)); });
}

void PlugInCore::onMessage(const LocalMessage& m) {
  if (m_ended) return;
  if (m.kind == LocalMessage::Registered) {
    if (m.name == Tonavi::kStart) {
      // The connection is the manager's own; its answer names the manager.
      m_manager = m.lParam;
      return;
    }
    if (m_manager == 0) return;  // nothing else before the manager answered
    if (m.name == Tonavi::kConfig) {
      m_view->showWindow();
      emit configRequested();
    } else if (m.name == Tonavi::kClose) {
      m_closing = true;
      m_closeCounter = 0;
      m_view->setOnOffCaption(QStringLiteral("&Ativar"));
    }
    return;
  }
  if (m_manager == 0) return;
  // Any other message resets the watchdog to 5. Ticks then carry it through 11–14, where
  // m_managerAlive is cleared, so a manager that stays silent ends the plug-in at the 16th tick
  // after its last message.
  m_managerAlive = true;
  m_relaying = true;
  m_counter = 5;
  m_detectorMode = m.tag == Tonavi::DetectorMode;
}

void PlugInCore::send(const LocalMessage& m) {
  if (m_manager != 0 && m_channel) m_channel->send(m);
}

void PlugInCore::end() {
  if (m_ended) return;
  m_ended = true;
  m_view->endPlugIn();
}

void PlugInCore::tick() {
  if (m_ended) return;
  const bool warnings = m_view->warningsChecked();
  ++m_counter;
  // Counts 1 to 3 occur only in the first ticks after start, because every later message resets
  // the counter to 5.
  if (m_counter >= 1 && m_counter <= 3) m_view->hideWindow();
  if (m_counter > 10 && m_manager == 0) {
    end();
    m_view->showBox(QStringLiteral("Este PlugIn deverá ser ativado atravéz de um aplicativo gerenciador... \r"
                                   "Para maiores informações consulte o arquivo 'LeiaMe.txt'\r\r"
                                   "Pressione em 'Ok' para finalizar"),
                    PlugInView::Critical, QStringLiteral("tonavi - Quelt Zurevavidu"));
  }
  if (m_counter >= 11 && m_counter <= 14) m_managerAlive = false;
  if (m_counter > 20 && !m_managerAlive) {
    end();
    if (warnings)
      m_view->showBox(QStringLiteral("O PlugIn tonavi não está obtendo resposta de seu gerenciador.\r"
                                     "Isto ocorre quando se fecha o aplicativo em modo forçado (Ctrl+Del)...\r\r"
                                     "Por isto, o tonavi também foi finalizado!"),
                      PlugInView::Exclamation, QStringLiteral("tonavi - Quelt Zurevavidu"));
  }
  send(Tonavi::heartbeatRecord(m_counter));
  ++m_closeCounter;
  // m_closeCounter restarts at 0 on a close message, so the third tick after it ends the plug-in.
  if (m_closeCounter > 2 && m_closing) end();
  if (m_closeCounter > 10000) {
    m_closeCounter = 0;
    m_awaitingSequenceEnd = true;
  }
  if (m_channel) m_channel->flush();
}

void PlugInCore::digit(char c) {
  QString text(QChar::fromLatin1(c));
  m_view->showDigit(text);
  if (c == 'A' || c == 'B') {
    m_view->setSequenceText(QStringLiteral(" - CLEAR BUFFER"));
    send(Tonavi::clearRecord());
    m_sequenceOpen = true;
    m_endMarkPending = false;
  }
  if (m_sequenceOpen || m_detectorMode) m_view->insertSequence(text);
  if (c == 'C' || c == 'D') m_endMarkPending = true;
  if (c == '#' || c == '*') {
    m_endMarkPending = true;
    m_view->setSequenceText(QString());
    text.clear();
  }
  if ((m_sequenceOpen && m_relaying) || m_detectorMode) {
    // The '*' text was cleared above, so both '*' and '#' are sent as '#'.
    send(Tonavi::digitRecord(text.isEmpty() ? '#' : c));
    m_awaitingSequenceEnd = true;
  }
  if (m_endMarkPending) m_sequenceOpen = false;
  // A sequence ends once a digit was sent and an end mark has arrived; this also restarts
  // m_closeCounter.
  if (m_awaitingSequenceEnd && m_manager != 0 && m_endMarkPending) {
    m_endMarkPending = false;
    m_awaitingSequenceEnd = false;
    m_closeCounter = 0;
  }
}

void PlugInCore::levelReport(int level, const QString& levelText) {
  if (level > 0) m_zeroLevelReported = false;
  if (m_manager != 0 && !m_zeroLevelReported) {
    send(Tonavi::levelRecord(levelText));
    // Example: levels 5, 0, 0, 3 send 5, 0 and 3. A zero is reported once and then not again until
    // a nonzero level has been sent.
    m_zeroLevelReported = level == 0;
  }
}
