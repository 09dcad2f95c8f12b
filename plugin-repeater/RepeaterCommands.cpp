/*
 * Turns the text commands that the pair's two repeater components receive into requests and
 * carries them out on timer ticks. OnAllEvents() checks the line and the sender, then sets request
 * flags, per line (insert, remove, start or stop recording, ping) or shared (configuration,
 * device, program, icon), and starts the single-shot TimerCMD; TimerCMDTimer() carries out the
 * first pending request in a fixed order. TimerTCPInit sends each line's handshake once per
 * set-up, TimerPing repeats pings in the earlier design, and watchAddress() and OnIPMonitor()
 * follow changes of the machine's address. Destination lists live in the pair's IP settings file,
 * and refreshPeers() copies their addresses into the components.
 */
#include "plugin-repeater/RepeaterCommands.h"

#include <QNetworkInterface>
#include <QPointer>
#include <QScopeGuard>
#include <utility>

#include "audio/SoundOptions.h"
#include "plugin-repeater/CallRecorder.h"
#include "plugin-repeater/DestinationList.h"
#include "plugin-repeater/LinePair.h"
#include "plugin-repeater/ZeltoRepeater.h"

namespace {

// The text after the first "->", or empty when there is none: "a->b->c" gives "b->c".
QString afterArrow(const QString& text) {
  const qsizetype at = text.indexOf(QLatin1String("->"));
  return at < 0 ? QString() : text.mid(at + 2);
}

// "address:" and the port of an insert or remove word's value.
void splitPending(const QString& rest, QString* address, int* port) {
  const qsizetype colon = rest.indexOf(u':');
  *address = colon < 0 ? rest : rest.left(colon + 1);
  bool ok = false;
  const int p = colon < 0 ? 0 : rest.mid(colon + 1).trimmed().toInt(&ok);
  *port = ok ? p : 0;
}

}  // namespace

RepeaterCommands::RepeaterCommands(LinePair* pair) : QObject(pair), m_pair(pair) {
  // TimerCMD and TimerTCPInit are single-shot and are started again explicitly; TimerPing repeats
  // every 500 ms until stopped.
  TimerCMD.setInterval(5);
  TimerCMD.setSingleShot(true);
  connect(&TimerCMD, &QTimer::timeout, this, &RepeaterCommands::TimerCMDTimer);
  TimerTCPInit.setInterval(100);
  TimerTCPInit.setSingleShot(true);
  connect(&TimerTCPInit, &QTimer::timeout, this, &RepeaterCommands::TimerTCPInitTimer);
  TimerPing.setInterval(500);
  connect(&TimerPing, &QTimer::timeout, this, &RepeaterCommands::TimerPingTimer);
  // Each component's texts and address reports are tagged here with its line number, so the
  // handlers know which line they came from.
  for (int line = 1; line <= 2; ++line) {
    TZeltoRepeater* r = pair->repeater(line);
    connect(r, &TZeltoRepeater::a7OnAllEvents, this, [this, r, line](const QString& text) {
      // The components raise a backlog of texts without a pause between
      // them: the request an earlier text made is carried out before the
      // next text is looked at, as when every text came a tick apart.
      if (TimerCMD.isActive()) {
        // Carrying out the pending request could destroy this object; the QPointer then reads null
        // and the new text is dropped.
        QPointer<RepeaterCommands> self(this);
        TimerCMDTimer();
        if (!self) return;
      }
      // The sender's address goes along so the handler can decide whether to obey the text.
      OnAllEvents(line, text, r->eventSender());
    });
    connect(r, &TZeltoRepeater::a9OnIPMonitor, this,
            [this, line](const QString& address) { OnIPMonitor(line, address); });
  }
}

QString RepeaterCommands::word(int line, const QString& suffix) const { return m_pair->lineWord(line, suffix); }

QString RepeaterCommands::listSection(int line) const { return destination::listSection(m_pair->lineNumber(line)); }

// Keeps only what follows the last slash or backslash and drops control characters and <>:"|?*:
// "../rec/Call<1>.wav." gives "Call1.wav".
QString RepeaterCommands::plainFileName(const QString& received) {
  QString name = received;
  const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
  if (slash >= 0) name = name.mid(slash + 1);
  QString out;
  for (const QChar c : std::as_const(name)) {
    if (c.unicode() < 0x20 || QStringLiteral("<>:\"|?*").contains(c)) continue;
    out += c;
  }
  out = out.trimmed();
  while (out.endsWith(u'.')) out.chop(1);
  if (out == QLatin1String(".") || out == QLatin1String("..")) return {};
  // The second trim takes spaces bared by the dot chop: "abc ." gives "abc".
  return out.trimmed();
}

bool RepeaterCommands::acceptsCommandsFrom(int line, const QHostAddress& sender) const {
  // A null sender is never obeyed, loopback and the machine's own addresses always; IPv4-mapped
  // IPv6 addresses compare equal to their IPv4 form.
  if (sender.isNull()) return false;
  if (sender.isLoopback()) return true;
  const auto mode = QHostAddress::ConvertV4MappedToIPv4;
  for (const QHostAddress& own : QNetworkInterface::allAddresses())
    if (own.isEqual(sender, mode)) return true;
  // The port plays no part: any key of the line's list with the sender's address is enough.
  const QStringList keys = m_pair->ipFile().keys(listSection(line));
  for (const QString& key : keys) {
    QString address;
    if (destination::split(key, &address, nullptr) && QHostAddress(address).isEqual(sender, mode)) return true;
  }
  return false;
}

void RepeaterCommands::refreshPeers() {
  // Each component gets the addresses, without ports, of its own line's list in key order; keys
  // that do not split are skipped.
  for (int line = 1; line <= 2; ++line) {
    QStringList peers;
    const QStringList keys = m_pair->ipFile().keys(listSection(line));
    for (const QString& key : keys) {
      QString address;
      if (destination::split(key, &address, nullptr)) peers << address;
    }
    m_pair->repeater(line)->setPeers(peers);
  }
}

void RepeaterCommands::OnAllEvents(int line, const QString& received, const QHostAddress& sender) {
  if (line == 2 && m_pair->LinesInUse == 1) return;
  if (m_pair->lines[line - 1].sendBusy) return;
  if (!acceptsCommandsFrom(line, sender)) return;
  Line& l = lines[line - 1];
  // Without permission the command words are still recognised and stripped from text, but no
  // request is raised.
  const bool permitted = l.permitReceive;
  QString text = received;

  if (text.contains(word(line, QStringLiteral("_APP_PLUGED->")))) {
    // The remainder replaces text, so every later check looks only at what followed this word.
    text = afterArrow(text);
    l.manager = QStringLiteral("Plugado: ") + text;
  }
  auto insertStep = [&]() {
    // True for any insert word, a refused one too, so an insert text never falls through to the
    // remove, device or program checks.
    if (!text.contains(word(line, QStringLiteral("_INSERT_IP->")))) return false;
    text = afterArrow(text);
    if (!permitted) return true;
    QString address;
    int port = 0;
    splitPending(text, &address, &port);
    // Only a real destination is kept.
    if (!destination::insertable(address.chopped(address.endsWith(u':') ? 1 : 0)) || port < 1 || port > 65535)
      return true;
    l.pendingAddress = address;
    l.pendingPort = port;
    l.received = QStringLiteral("Inserir: ") + address + QString::number(port);
    l.insertRequest = true;
    TimerCMD.start();
    return true;
  };
  auto recordSteps = [&]() {
    if (text.contains(QLatin1String("START_REC->"))) {
      text = afterArrow(text);
      if (permitted) {
        l.manualName = plainFileName(text);
        // A name that is nothing but a folder or odd characters names no file.
        if (!l.manualName.isEmpty()) {
          l.startRecRequest = true;
          TimerCMD.start();
        }
      }
    }
    // STOP_REC is looked for in what START_REC's arrow left, so one text can raise both requests.
    if (text.contains(QLatin1String("STOP_REC->")) && permitted) {
      l.stopRecRequest = true;
      TimerCMD.start();
    }
  };
  bool inserted = false;
  if (line == 1) {
    recordSteps();
    inserted = insertStep();
  } else {
    inserted = insertStep();
    recordSteps();
  }
  if (!inserted) {
    if (text.contains(word(line, QStringLiteral("_REMOVE_IP->")))) {
      text = afterArrow(text);
      QString address;
      int port = 0;
      splitPending(text, &address, &port);
      // A remove needs permission, a valid address and a port in 1-65535; anything else raises
      // nothing.
      if (permitted && destination::validAddress(address.chopped(address.endsWith(u':') ? 1 : 0)) && port >= 1 &&
          port <= 65535) {
        l.pendingAddress = address;
        l.pendingPort = port;
        l.received =
            (line == 1 ? QStringLiteral("Remover: ") : QStringLiteral("Remove: ")) + address + QString::number(port);
        l.manager = QStringLiteral("Desconectado");
        l.removeRequest = true;
        TimerCMD.start();
      }
    } else if (!m_pair->WindowShown) {
      l.received = text;
      if (permitted) {
        bool* request = nullptr;
        // The first matching word wins; the program's stop word carries no line word, so either
        // line's text can stop the program.
        if (text.contains(word(line, QStringLiteral("_OPEN_CONFIG->"))))
          request = &OpenConfigRequest;
        else if (text.contains(word(line, QStringLiteral("_START_DEVICE->"))))
          request = &StartDeviceRequest;
        else if (text.contains(word(line, QStringLiteral("_STOP_DEVICE->"))))
          request = &StopDeviceRequest;
        else if (text.contains(QLatin1String("_STOP_APP->")))
          request = &StopAppRequest;
        if (request) {
          *request = true;
          TimerCMD.start();
        }
      }
    }
  }
  // Checked on every text after the others; a value starting with "1" shows the icon and anything
  // else hides it.
  if (permitted && text.contains(word(line, QStringLiteral("_ICON_VISIBLE->")))) {
    text = afterArrow(text);
    if (text.startsWith(u'1'))
      ShowIconRequest = true;
    else
      HideIconRequest = true;
    TimerCMD.start();
  }
  // The answer is looked for in the text as received; it cancels pending device and program
  // requests, enables the ping buttons, and the tick then sends the waiting line's handshake.
  if (l.pingWaiting && received.contains(QLatin1String("_PR"))) {
    OpenConfigRequest = StartDeviceRequest = StopDeviceRequest = StopAppRequest = false;
    pingEnabled = true;
    l.ping = QStringLiteral("OK: OnLine!");
    TimerCMD.start();
  }
  emit changed();
}

void RepeaterCommands::TimerCMDTimer() {
  // Stopped first, so a request that starts the timer again gets a fresh tick.
  TimerCMD.stop();
  // Whatever the request does (it may end the program or raise), the
  // device, program and show-icon requests of this tick are spent.
  const auto spent = qScopeGuard([this] {
    OpenConfigRequest = StartDeviceRequest = StopDeviceRequest = StopAppRequest = ShowIconRequest = false;
  });
  // Precedence: configuration, device start, device stop, program stop, start recording, stop
  // recording, list changes, handshake, icon; one branch runs per tick.
  if (OpenConfigRequest) {
    OpenConfigRequest = false;
    emit openConfigRequested();
  } else if (StartDeviceRequest) {
    StartDeviceRequest = false;
    m_pair->BnStartClick();
  } else if (StopDeviceRequest) {
    StopDeviceRequest = false;
    m_pair->BnStopClick();
  } else if (StopAppRequest) {
    StopAppRequest = false;
    emit stopAppRequested();
  } else if (lines[0].startRecRequest || lines[1].startRecRequest) {
    const int line = lines[0].startRecRequest ? 1 : 2;
    lines[line - 1].startRecRequest = false;
    if (CallRecorder* r = m_pair->recorder(line)) r->clientStartRec(lines[line - 1].manualName);
    // The signal goes out even when the line has no recorder.
    emit startRecordingRequested(line);
  } else if (lines[0].stopRecRequest || lines[1].stopRecRequest) {
    const int line = lines[0].stopRecRequest ? 1 : 2;
    Line& l = lines[line - 1];
    l.manualName.clear();
    l.stopRecRequest = false;
    if (CallRecorder* r = m_pair->recorder(line)) r->clientStopRec();
    emit stopRecordingRequested(line);
  } else if (lines[0].removeRequest || (lines[0].insertRequest && !lines[0].pendingAddress.trimmed().isEmpty()) ||
             lines[1].removeRequest || (lines[1].insertRequest && !lines[1].pendingAddress.trimmed().isEmpty())) {
    for (int line = 1; line <= 2; ++line) {
      Line& l = lines[line - 1];
      if (l.removeRequest) {
        const QString destination = l.pendingAddress + QString::number(l.pendingPort);
        l.pendingAddress.clear();
        l.pendingPort = 0;
        l.removeRequest = false;
        // The client hears of its removal before it leaves the list.
        m_pair->SendDataIP(line, word(line, QStringLiteral("_ZELTO_IP_REMOVED->")) + destination);
        const SettingsFile& ip = m_pair->ipFile();
        const QString section = listSection(line);
        if (ip.hasSection(section)) ip.deleteKey(section, destination);
        refreshPeers();
        break;
      }
      if (l.insertRequest && !l.pendingAddress.trimmed().isEmpty()) {
        const QString destination = l.pendingAddress + QString::number(l.pendingPort);
        l.pendingAddress.clear();
        l.pendingPort = 0;
        l.insertRequest = false;
        InsereIpRepeater(line, destination);
        break;
      }
    }
  } else if (lines[0].pingWaiting || lines[1].pingWaiting) {
    const int line = lines[0].pingWaiting ? 1 : 2;
    lines[line - 1].pingWaiting = false;
    sendHandshake(line);
  } else if (ShowIconRequest || HideIconRequest) {
    const bool show = ShowIconRequest;
    ShowIconRequest = HideIconRequest = false;
    // The choice is stored in [GLOBAL] IconVisible before listeners hear of it.
    m_pair->globalFile().writeBool(QStringLiteral("GLOBAL"), QStringLiteral("IconVisible"), show);
    emit iconVisibilityRequested(show);
  }
  emit changed();
}

void RepeaterCommands::sendHandshake(int line) {
  // The host address and the line's local port follow the handshake word, joined by "P".
  m_pair->SendDataIP(line, word(line, QStringLiteral("_HANDSHAKE_I")) + m_pair->hostAddress + u'P' +
                               m_pair->lines[line - 1].localPort);
}

void RepeaterCommands::InsereIpRepeater(int line, const QString& address) {
  const SettingsFile& ip = m_pair->ipFile();
  const QString section = listSection(line);
  bool listed = false;
  const QStringList keys = ip.keys(section);
  for (const QString& key : keys)
    if (key.compare(address, Qt::CaseInsensitive) == 0) listed = true;
  if (!listed) {
    ip.writeBool(section, address, true);
    refreshPeers();
    m_pair->SendDataIP(line, word(line, QStringLiteral("_ZELTO_IP_INSERTED->")) + address);
  } else {
    m_pair->SendDataIP(line, word(line, QStringLiteral("_ZELTO_CONNECTED_WITH_SUCESS->")));
  }
  // Every sending line is sent the pair's current recording mode and sound settings.
  SendLineDadosRep();
  LinePair::Line& l = m_pair->lines[line - 1];
  // A line that was off is set up once now, and set up again after both lines' flags are saved,
  // unless ChBoxTCPClick cleared sending.
  const bool wasOff = !l.sending;
  l.sending = true;
  if (wasOff) m_pair->ChBoxTCPClick(line);
  const SettingsFile& global = m_pair->globalFile();
  const QString pairSection = m_pair->settings.section;
  global.writeBool(pairSection, QStringLiteral("TCP/IP_L1"), m_pair->lines[0].sending);
  global.writeBool(pairSection, QStringLiteral("TCP/IP_L2"), m_pair->lines[1].sending);
  if (l.sending) m_pair->ChBoxTCPClick(line);
  emit changed();
}

void RepeaterCommands::btPingClick(int line) {
  Line& l = lines[line - 1];
  l.ping.clear();
  pingEnabled = false;
  // Only the pressed line waits for an answer; pingEnabled stays false until an answer comes or
  // the retries run out.
  lines[0].pingWaiting = line == 1;
  lines[1].pingWaiting = line == 2;
  m_pair->ChBoxTCPClick(line);
  l.ping = QStringLiteral("Aguarde...");
  emit changed();
  m_pingLine = line;
  // Only the earlier design retries: TimerPing resends up to nine times, 500 ms apart.
  if (m_pair->settings.earlierDesign) {
    PingTicks = 0;
    TimerPing.start();
  }
  sendPing(line);
}

void RepeaterCommands::sendPing(int line) {
  m_pair->SendDataIP(
      line, word(line, QStringLiteral("_PING:")) + m_pair->hostAddress + u'P' + m_pair->lines[line - 1].localPort);
}

void RepeaterCommands::TimerPingTimer() {
  // An answer enabled the buttons again.
  if (pingEnabled) {
    TimerPing.stop();
    return;
  }
  // Ticks 1 to 9 resend; the tenth, about 5 s after the press, shows "Sem respostas..." and
  // enables the buttons.
  if (++PingTicks < 10) {
    sendPing(m_pingLine);
    return;
  }
  TimerPing.stop();
  PingTicks = 0;
  lines[m_pingLine - 1].ping = QStringLiteral("Sem respostas...");
  pingEnabled = true;
  emit changed();
}

void RepeaterCommands::SendLineDadosRep() {
  for (int line = 1; line <= 2; ++line) {
    if (!m_pair->lines[line - 1].sending) continue;
    if (m_pair->settings.CheckAutoRec) {
      m_pair->SendDataIP(line, word(line, QStringLiteral("_IN_MODE_AUTO_RECORDING->")));
    } else {
      // Manual recording switches the off-hook option off, and listeners hear of it once.
      if (m_pair->settings.CheckOffHook) {
        m_pair->settings.CheckOffHook = false;
        emit offHookSwitchedOff();
      }
      m_pair->SendDataIP(line, word(line, QStringLiteral("_IN_MODE_MANUAL_RECORDING->")));
    }
    m_pair->SendDataIP(line, word(line, QStringLiteral("_SOUND_BOARD->")) + m_pair->deviceText);
    const SoundOptions* options = m_pair->soundOptions();
    // The device index goes out one lower than SoundOptions holds it.
    m_pair->SendDataIP(line, word(line, QStringLiteral("_DEVICE_ID->")) + QString::number(options->DeviceIndex - 1));
    m_pair->SendDataIP(line, word(line, line == 1 ? QStringLiteral("_CHANNEL->Left Channel")
                                                  : QStringLiteral("_CHANNEL->Right Channel")));
    const int source = m_pair->sourceIndex;
    // A source index outside the list sends an empty name.
    const QString sourceName = source >= 0 && source < m_pair->sources.size() ? m_pair->sources[source] : QString();
    m_pair->SendDataIP(line, word(line, QStringLiteral("_SOURCE->")) + sourceName);
  }
  emit changed();
}

void RepeaterCommands::TimerTCPInitTimer() {
  TimerTCPInit.stop();
  // Each line's handshake goes out once a set-up. A line that cannot call
  // its destination (none, on a machine with no address of its own) or that
  // does not send is done too: waiting for it would repeat the other line's
  // handshake at every tick, for ever. Its next set-up tries it again.
  auto step = [this](int line) {
    TZeltoRepeater* r = m_pair->repeater(line);
    LinePair::Line& l = m_pair->lines[line - 1];
    if (l.handshakeSent) return;
    if (r->connected() && l.sending) {
      sendHandshake(line);
    } else if (!r->connected()) {
      // A line that connects here is not yet marked, so the next tick sends its handshake; one
      // that stays unconnected is marked done.
      r->Connect(r->a3Remote_IP(), line);
      if (r->connected()) return;
    }
    l.handshakeSent = true;
  };
  step(1);
  if (m_pair->LinesInUse == 1) m_pair->lines[1].handshakeSent = true;
  // With both lines done the cycle ends and the timer is not started again.
  if (m_pair->lines[0].handshakeSent && m_pair->lines[1].handshakeSent) return;
  step(2);
  TimerTCPInit.start();
}

void RepeaterCommands::watchAddress() {
  QString host, address;
  // Nothing changes when the host address cannot be read.
  if (!TZeltoRepeater::hostAddress(&host, &address)) return;
  // Each line by its own box: a local-only line keeps 127.0.0.1 and goes on
  // sending; a line that sends to its list takes the new address and waits
  // for its next set-up.
  std::array<bool, 2> moved{};
  for (int line = 1; line <= 2; ++line) {
    LinePair::Line& l = m_pair->lines[line - 1];
    // A line set to the same IP, or already on the new address, is left alone.
    if (l.sameIp || l.localIp == address) continue;
    l.localIp = address;
    m_pair->repeater(line)->SetConnected(0);
    moved[size_t(line - 1)] = true;
  }
  if (!moved[0] && !moved[1]) return;
  m_pair->hostAddress = address;
  const SettingsFile& ip = m_pair->ipFile();
  for (int line = 1; line <= 2; ++line) {
    if (!moved[size_t(line - 1)]) continue;
    const LinePair::Line& l = m_pair->lines[line - 1];
    const QString section = listSection(line);
    const QString key = l.remoteIp.trimmed() + u':' + l.remotePort.trimmed();
    QString address;
    if (ip.keys(section).isEmpty() && destination::split(key, &address, nullptr) && destination::insertable(address))
      ip.writeBool(section, key, true);
  }
  refreshPeers();
  emit changed();
}

void RepeaterCommands::OnIPMonitor(int line, const QString& address) {
  // Ignored while the pair has no device chosen.
  if (m_pair->deviceIndex < 0) return;
  // A local-only line points its component at 127.0.0.1 at every send, so
  // the component reports the same address again at its next look: only a
  // new address is a change.
  const bool changedAddress = std::exchange(lines[line - 1].monitoredAddress, address) != address;
  LinePair::Line& l = m_pair->lines[line - 1];
  if (l.sameIp) {
    l.localIp = QStringLiteral("127.0.0.1");
    l.remoteIp = QStringLiteral("127.0.0.1");
  }
  // Any address report switches the line's sending on and sets the line up.
  if (!l.sending) {
    l.sending = true;
    m_pair->ChBoxTCPClick(line);
  }
  // The earlier windows set the line up once more for a new address.
  if (m_pair->settings.earlierDesign && changedAddress) m_pair->ChBoxTCPClick(line);
  emit changed();
}
