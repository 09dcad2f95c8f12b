/*
 * Runs the caller-ID plug-in as a child process and talks to it over a local message socket.
 * RunPlugIn opens the server and starts the process. The plug-in connects and announces itself
 * with kStart, and that channel becomes m_bound, which receives the keep-alives. Every message
 * restarts the silence clock checked by watch. When the process ends, plugInEnded starts it again
 * after m_esperaReinicio, up to m_maxReinicios times, unless m_fechando marks the end as this
 * control's own or the operator ended it. onRecord builds the caller's number from Digit records
 * and emits it on the end mark.
 */
#include "shell/TonaviBoxX.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <csignal>

#include "platform/InstanceLock.h"
#include "platform/LocalMessages.h"
#include "platform/MessageBox.h"
#include "platform/TonaviMessages.h"

namespace {
// A caller-ID sequence is some twenty characters; more means a broken peer.
constexpr int kMaxNumber = 64;

// Compares the owner of /proc/<pid> with the effective uid; a pid with no /proc entry fails stat
// and is refused.
bool sameUserProcess(pid_t pid) {
  struct stat st {};
  return ::stat(QStringLiteral("/proc/%1").arg(pid).toLocal8Bit().constData(), &st) == 0 && st.st_uid == ::geteuid();
}
}  // namespace

TonaviBoxX::TonaviBoxX(QObject* parent) : QObject(parent), m_server(new MessageServer(this)) {
  m_keepAlive.setInterval(5000);
  connect(&m_keepAlive, &QTimer::timeout, this, &TonaviBoxX::sendKeepAlive);
  connect(m_server, &MessageServer::newChannel, this, &TonaviBoxX::onChannel);
  m_vigia.setInterval(500);
  connect(&m_vigia, &QTimer::timeout, this, &TonaviBoxX::watch);
  // However the program ends, the plug-in it started does not linger.
  if (QCoreApplication::instance())
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &TonaviBoxX::closeStarted);
}

// The destructor ends the child before its QProcess is deleted.
TonaviBoxX::~TonaviBoxX() { closeStarted(); }

bool TonaviBoxX::plugInConnected() const { return m_bound && m_bound->isConnected(); }

bool TonaviBoxX::plugInRunning() const { return m_process && m_process->state() != QProcess::NotRunning; }

qint64 TonaviBoxX::plugInProcessId() const { return m_process ? m_process->processId() : 0; }

void TonaviBoxX::ClosePlugIn() {
  closeStarted();
  closeLockHolder();
  m_server->close();
}

// m_fechando is set before any waiting, so the finished signal raised while the process ends is
// ignored by plugInEnded instead of scheduling a restart.
void TonaviBoxX::closeStarted() {
  m_keepAlive.stop();
  m_vigia.stop();
  m_active = false;
  m_fechando = true;
  if (m_process && m_process->state() != QProcess::NotRunning) {
    // Ask first: the plug-in lets go of the sound input and ends by itself.
    if (plugInConnected()) {
      m_bound->send(LocalMessage::registered(Tonavi::kClose, 0, 0));
      m_bound->flush();
      // The end can take up to 4 s for the close request, 2 s after terminate and 1 s after kill,
      // about 7 s at worst.
      m_process->waitForFinished(4000);
    }
    if (m_process->state() != QProcess::NotRunning) {
      m_process->terminate();
      if (!m_process->waitForFinished(2000)) {
        m_process->kill();
        m_process->waitForFinished(1000);
      }
    }
  }
  if (m_bound) m_bound->deleteLater();
  m_bound = nullptr;
  // Disconnecting first keeps the finished and errorOccurred slots from running while the process
  // is destroyed.
  if (m_process) m_process->disconnect(this);
  delete m_process;
  m_process = nullptr;
  m_number.clear();
  // Drops a settings request made while the plug-in was still starting.
  m_configPedida = false;
}

void TonaviBoxX::closeLockHolder() {
  const QString lock = Tonavi::plugInLockPath();
  if (lock.isEmpty()) return;
  const pid_t pid = InstanceLock::holder(lock);
  // Returns when no process holds the lock, when this process holds it, or when the holder belongs
  // to another user.
  if (pid <= 0 || pid == ::getpid() || !sameUserProcess(pid)) return;
  ::kill(pid, SIGTERM);
  QElapsedTimer t;
  t.start();
  while (InstanceLock::holder(lock) == pid && t.elapsed() < 3000) QThread::msleep(20);
  if (InstanceLock::holder(lock) == pid) {
    ::kill(pid, SIGKILL);
    while (InstanceLock::holder(lock) == pid && t.elapsed() < 4000) QThread::msleep(20);
  }
}

void TonaviBoxX::RunPlugIn() {
  // A running plug-in is left alone, and its restart count is kept.
  if (m_process && m_process->state() != QProcess::NotRunning) return;
  const QFileInfo program(m_root);
  if (!program.isFile() || !program.isExecutable()) return;
  QString why;
  const QString path = Tonavi::managerSocketPath(&why);
  // The server listens once; a server already listening is reused.
  if (path.isEmpty() || (!m_server->isListening() && !m_server->listen(path, &why))) {
    // Without its socket the plug-in cannot reach us: say so rather than run without caller ID.
    MessageBox::show(QStringLiteral("A identificação automática de chamadas não pode ser iniciada.\r\n") + why,
                     MessageBox::Exclamation);
    return;
  }
  // Clears the give-up, operator and restart state, so a RunPlugIn after gaveUp or endedByOperator
  // starts a fresh count.
  m_fechando = false;
  m_desistiu = false;
  m_desligadoPeloOperador = false;
  m_reinicios = 0;
  startProcess();
}

// Replaces any earlier process and channel, and restarts both clocks so watch counts silence from
// this start. It returns whether the process started within 5 s; RunPlugIn ignores the result.
bool TonaviBoxX::startProcess() {
  if (m_process) m_process->disconnect(this);
  delete m_process;
  if (m_bound) m_bound->deleteLater();
  m_bound = nullptr;
  m_number.clear();
  const QFileInfo program(m_root);
  m_process = new QProcess(this);
  m_process->setProgram(program.absoluteFilePath());
  m_process->setWorkingDirectory(program.absolutePath());
  m_process->setProcessChannelMode(QProcess::ForwardedChannels);
  connect(m_process, &QProcess::finished, this, &TonaviBoxX::plugInEnded);
  // A program that fails to start raises no finished signal, so FailedToStart is routed to
  // plugInEnded and follows the same restart path.
  connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) plugInEnded();
  });
  m_process->start();
  m_ultimaMensagem.start();
  m_desdeInicio.start();
  m_vigia.start();
  return m_process->waitForStarted(5000);
}

void TonaviBoxX::plugInEnded() {
  if (m_fechando || m_desistiu) return;
  m_vigia.stop();
  if (m_bound) m_bound->deleteLater();
  m_bound = nullptr;
  // Switched off in its own window: it stays off until caller ID is
  // started again.
  if (m_process && m_process->state() == QProcess::NotRunning && m_process->exitStatus() == QProcess::NormalExit &&
      m_process->exitCode() == Tonavi::kEndedByOperator) {
    m_desligadoPeloOperador = true;
    m_configPedida = false;
    return;
  }
  // A plug-in that ran a good while before it ended starts a fresh count.
  if (m_desdeInicio.isValid() && m_desdeInicio.elapsed() > 10 * 60 * 1000) m_reinicios = 0;
  // With the defaults, the first three ends schedule restarts 1 to 3; the fourth end finds
  // m_reinicios at 3, gives up and reports 4 stops.
  if (m_reinicios >= m_maxReinicios) {
    m_desistiu = true;
    m_configPedida = false;
    MessageBox::show(QStringLiteral("A identificação automática de chamadas foi desligada: o componente "
                                    "PlugInTonavi parou %1 vezes.\r\n"
                                    "Feche e abra o Frumento para identificar as chamadas novamente.")
                         .arg(m_reinicios + 1),
                     MessageBox::Exclamation);
    return;
  }
  ++m_reinicios;
  // The delayed start checks again, since ClosePlugIn or RunPlugIn may have run during the wait.
  QTimer::singleShot(m_esperaReinicio, this, [this] {
    if (m_fechando || m_desistiu) return;
    if (m_process && m_process->state() != QProcess::NotRunning) return;
    startProcess();
  });
}

// Runs every 500 ms. After m_silencioMaximo without a message, it kills the process; the end that
// follows is counted as a restart through plugInEnded.
void TonaviBoxX::watch() {
  if (!m_process || m_process->state() != QProcess::Running) return;
  // Hung: it neither beats nor ends. Its end starts it again.
  if (m_ultimaMensagem.elapsed() > m_silencioMaximo) {
    // Stopping the timer keeps it from killing the process again before the restart.
    m_vigia.stop();
    m_process->kill();
  }
}

void TonaviBoxX::ActivatePlugIn() {
  m_active = true;
  m_keepAlive.start();
  // Sends one keep-alive at once, so the plug-in does not wait a whole interval for the first.
  sendKeepAlive();
}

void TonaviBoxX::ShowPlugInConfig() {
  // A plug-in that runs but has not announced itself keeps the request in m_configPedida, and
  // onMessage sends it on kStart. When no plug-in runs, the flag is cleared.
  if (plugInConnected())
    m_bound->send(LocalMessage::registered(Tonavi::kConfig, 0, 0));
  else
    m_configPedida = plugInRunning();
}

void TonaviBoxX::sendKeepAlive() {
  if (m_active && plugInConnected()) m_bound->send(Tonavi::keepAlive(Tonavi::CallerId));
}

void TonaviBoxX::onChannel(MessageChannel* channel) {
  channel->setParent(this);
  // Only the plug-in this control started may talk to it.
  if (!m_process || m_process->state() == QProcess::NotRunning || channel->peer().pid != m_process->processId()) {
    channel->close();
    channel->deleteLater();
    return;
  }
  connect(channel, &MessageChannel::received, this, [this, channel](const LocalMessage& m) { onMessage(channel, m); });
  // A disconnected channel deletes itself, and the QPointer m_bound then reads as null.
  connect(channel, &MessageChannel::disconnected, channel, &QObject::deleteLater);
}

void TonaviBoxX::onMessage(MessageChannel* channel, const LocalMessage& m) {
  m_ultimaMensagem.start();
  if (m.kind == LocalMessage::Registered) {
    // A kStart with lParam 0 is the plug-in's announcement. The reply carries this program's pid,
    // and a second announcement replaces the bound channel and closes the older one.
    if (m.name == Tonavi::kStart && m.lParam == 0) {
      if (m_bound && m_bound != channel) m_bound->close();
      m_bound = channel;
      channel->send(LocalMessage::registered(Tonavi::kStart, 0, ::getpid()));
      sendKeepAlive();
      if (m_configPedida) {
        m_configPedida = false;
        channel->send(LocalMessage::registered(Tonavi::kConfig, 0, 0));
      }
    }
    return;
  }
  // Records from a channel that never announced itself are dropped.
  if (channel == m_bound) onRecord(m);
}

void TonaviBoxX::onRecord(const LocalMessage& m) {
  qint32 counter = 0;
  // Heartbeats only store their counter; onMessage has already restarted the silence clock.
  if (Tonavi::heartbeatValue(m, &counter)) {
    m_heartbeat = counter;
    return;
  }
  const QString text = Tonavi::recordText(m);
  switch (m.wParam) {
    case Tonavi::Clear:
      m_number.clear();
      m_overrun = false;
      break;
    case Tonavi::Level:
      m_level = text;
      break;
    case Tonavi::Digit: {
      // "#" and "*" come as an empty text and throw the digits away.
      if (text.isEmpty()) {
        m_number.clear();
        break;
      }
      const bool endMark = text.startsWith(u'C') || text.startsWith(u'D');
      // Past any real number's length the sequence is noise up to its end.
      if (m_overrun || m_number.size() >= kMaxNumber) {
        m_number.clear();
        m_overrun = !endMark;
        break;
      }
      m_number += text.left(1);
      if (endMark) {
        const QString number = m_number;
        m_number.clear();
        // Example: "A1133334444C" (12 characters) gives the digits mid(1, 10) = "1133334444",
        // opening "A" and end "C". "1133334444C" gives mid(0, 10) and an empty opening.
        const bool opened = number.startsWith(u'A') || number.startsWith(u'B');
        emit OnCallerNumber(number);
        emit OnCallInfo(number, number.mid(opened ? 1 : 0, number.size() - (opened ? 2 : 1)),
                        opened ? number.left(1) : QString(), number.right(1));
      }
      break;
    }
    default:
      break;
  }
}
