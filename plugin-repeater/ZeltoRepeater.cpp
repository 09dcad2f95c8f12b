/*
 * One repeater line's UDP link. It binds a nonblocking IPv4 socket on the local port and sends
 * fixed-size datagrams to the remote address: framed text, a handshake naming its own address and
 * port, or the hang-up. readPending drains the socket into a bounded queue, keeping only full-size
 * datagrams from accepted senders; takeNext hands them to receive, which parses handshakes and
 * passes framed or hang-up texts to decode. decode leaves at most one pending event, since a later
 * word overwrites an earlier one, and starts the zero-interval event timer. deliver emits that
 * event, clears it and reads again, so nothing is taken while an event waits. A one-second monitor
 * timer repeats the announce words and follows changes of the host address.
 */
#include "plugin-repeater/ZeltoRepeater.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QHostInfo>
#include <QMetaMethod>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/Cp1252.h"

namespace {

// The reader is static and shared by every instance; setAddressReader replaces it for all of them.
TZeltoRepeater::AddressReader& addressReader() {
  static TZeltoRepeater::AddressReader reader = &TZeltoRepeater::readHostAddress;
  return reader;
}

QHostAddress& listenAddress() {
  // The listen address is also shared, and defaults to any IPv4 address.
  static QHostAddress address(QHostAddress::AnyIPv4);
  return address;
}

// Leading and trailing blanks and control characters off, as the peers trim.
QString trimControls(const QString& s) {
  // Every character up to 0x20 counts. Example: "\r\n L1 \t" becomes "L1".
  qsizetype b = 0, e = s.size();
  while (b < e && s[b].unicode() <= 0x20) ++b;
  while (e > b && s[e - 1].unicode() <= 0x20) --e;
  return s.mid(b, e - b);
}

// Pads with kFiller up to kDatagramSize; a longer datagram is returned as it is.
QByteArray filled(QByteArray datagram) {
  if (datagram.size() < TZeltoRepeater::kDatagramSize)
    datagram.append(TZeltoRepeater::kDatagramSize - datagram.size(), TZeltoRepeater::kFiller);
  return datagram;
}

const QString kHangUp = QStringLiteral("~Finalizada@");

// Only what a peer builds is decoded: a framed message ("&&", text, '@',
// filler), the hang-up datagram, or a handshake datagram with an IPv4
// address, a port and the flag. Anything else is noise and is dropped.
bool onlyFiller(const QString& s, qsizetype from) {
  for (qsizetype i = from; i < s.size(); ++i)
    if (s[i] != QLatin1Char(TZeltoRepeater::kFiller)) return false;
  return true;
}

// Example: "&&L1_X@" followed by filler is framed. "&&" with only filler after it is not, because
// end stops at 2.
bool isFramed(const QString& text) {
  if (!text.startsWith(QLatin1String("&&"))) return false;
  qsizetype end = text.size();
  while (end > 2 && text[end - 1] == QLatin1Char(TZeltoRepeater::kFiller)) --end;
  return end > 2 && text[end - 1] == u'@';
}

bool isHangUp(const QString& text) { return text.startsWith(kHangUp) && onlyFiller(text, kHangUp.size()); }

bool isHandshake(const QString& text) {
  const qsizetype p = text.indexOf(u'P');
  const qsizetype v = text.indexOf(QLatin1String("VZ"));
  if (!text.startsWith(u'I') || p < 0 || v < p) return false;
  QHostAddress address;
  if (!address.setAddress(text.mid(1, p - 1)) || address.protocol() != QAbstractSocket::IPv4Protocol) return false;
  const QString port = text.mid(p + 1, v - p - 1);
  bool ok = port.isEmpty();
  if (!ok) {
    const int n = port.toInt(&ok);
    ok = ok && n >= 0 && n <= 65535 && !port.startsWith(u'+') && !port.startsWith(u'-');
  }
  // At least the flag and '@' must follow "VZ".
  if (!ok || v + 4 > text.size()) return false;
  const QChar flag = text[v + 2];
  return (flag == u'T' || flag == u'F') && text[v + 3] == u'@' && onlyFiller(text, v + 4);
}

QString programFileName() { return QFileInfo(QCoreApplication::applicationFilePath()).fileName(); }

// Gives the text after the first "->", or an empty string when there is none.
QString textAfterArrow(const QString& text) {
  const qsizetype at = text.indexOf(QLatin1String("->"));
  return at < 0 ? QString() : text.mid(at + 2);
}

// tag is looked for in the decoded text; kept is how many characters of its value the slot keeps.
struct RecordTag {
  const char* tag;
  int kept;
};
// Slots 0 to 13 of the caller record, in the order they are tested.
const RecordTag kRecordTags[] = {
    {"DATA_FILTER_ID_INIT->", 20},
    {"DATA_CHANNEL->", 2},
    {"DATA_DATE->", 15},
    {"DATA_OPR->", 5},
    {"DATA_CODAREA->", 5},
    {"DATA_PHONE->", 20},
    {"DATA_NAME->", 60},
    {"DATA_CITY->", 60},
    {"DATA_COUNTRY->", 10},
    {"DATA_TIME_INIT->", 10},
    {"DATA_TIME_END->", 10},
    {"DATA_TIME_DURACTION->", 10},
    {"DATA_CEP->", 20},
    {"DATA_EMAIL->", 150},
};
// The status slot lies past the 14 tag slots; slot 0 or the end record fills it.
constexpr int kStatusSlot = 20;
constexpr int kNameSlot = 6;

}  // namespace

// The addresses are read before the monitor timer starts, and the timer runs even before a port is
// opened.
TZeltoRepeater::TZeltoRepeater(QObject* parent) : QObject(parent) {
  readLocalAddress();
  readOwnAddresses();
  m_monitorTimer.setInterval(1000);
  connect(&m_monitorTimer, &QTimer::timeout, this, &TZeltoRepeater::monitorTick);
  m_monitorTimer.start();
  // The next event goes out as soon as the program is free: a backlog drains
  // at the pace the holder takes its events, not one per 5 ms.
  m_eventTimer.setInterval(0);
  // Single-shot: setPending starts it again, and deliver stops it at the beginning.
  m_eventTimer.setSingleShot(true);
  connect(&m_eventTimer, &QTimer::timeout, this, &TZeltoRepeater::deliver);
}

// A call in progress sends its hang-up if the port is open; a send error here is swallowed.
TZeltoRepeater::~TZeltoRepeater() {
  try {
    if (m_calling) setA7Calling(false);
  } catch (const RepeaterError&) {
    // Nobody is left to tell.
  }
  m_connected = false;
  m_displayEnabled = false;
  closePort();
}

// Example: 9 becomes 6, and 0 becomes 1.
void TZeltoRepeater::setA0NumberLine(int line) { m_numberLine = qBound(1, line, 6); }

bool TZeltoRepeater::portOpen() const { return m_fd >= 0; }

// Entries that do not parse as addresses are dropped without notice.
void TZeltoRepeater::setPeers(const QStringList& addresses) {
  m_peers.clear();
  for (const QString& a : addresses) {
    QHostAddress h;
    if (h.setAddress(a.trimmed())) m_peers.append(h);
  }
}

void TZeltoRepeater::setMonitorTimerActive(bool active) {
  if (active)
    m_monitorTimer.start();
  else
    m_monitorTimer.stop();
}

// A null reader puts readHostAddress back.
void TZeltoRepeater::setAddressReader(AddressReader reader) {
  addressReader() = reader ? std::move(reader) : AddressReader(&TZeltoRepeater::readHostAddress);
}

void TZeltoRepeater::setListenAddress(const QHostAddress& address) { listenAddress() = address; }

bool TZeltoRepeater::hostAddress(QString* hostName, QString* address) { return addressReader()(hostName, address); }

// Takes the first IPv4 address of the first interface that is up, running and not loopback, in the
// order QNetworkInterface lists them; returns false when there is none.
bool TZeltoRepeater::readHostAddress(QString* hostName, QString* address) {
  for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
    const auto flags = i.flags();
    if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
        (flags & QNetworkInterface::IsLoopBack))
      continue;
    for (const QNetworkAddressEntry& e : i.addressEntries()) {
      if (e.ip().protocol() != QAbstractSocket::IPv4Protocol) continue;
      *hostName = QHostInfo::localHostName();
      *address = e.ip().toString();
      return true;
    }
  }
  return false;
}

void TZeltoRepeater::readOwnAddresses() { m_ownAddresses = QNetworkInterface::allAddresses(); }

void TZeltoRepeater::readLocalAddress() {
  QString host, address;
  m_localIp = addressReader()(&host, &address) ? address : QStringLiteral("127.0.0.1");
}

QString TZeltoRepeater::lineWord(const QString& suffix) const {
  return QLatin1Char('L') + QString::number(m_numberLine) + suffix;
}

// --- port ---------------------------------------------------------------

QString TZeltoRepeater::busyPortMessage(const QList<int>& ports) {
  // One port gives the singular text; more ports are sorted, so 5001 and 5000 give "5000, 5001".
  if (ports.size() == 1)
    return QStringLiteral("#3815\r\nErro ao se conectar á porta:%1\r\nEla pode estar sendo usado por outro aplicativo!")
        .arg(ports[0]);
  QList<int> sorted = ports;
  std::sort(sorted.begin(), sorted.end());
  QStringList names;
  for (int p : sorted) names << QString::number(p);
  return QStringLiteral(
             "#3815\r\nErro ao se conectar ás portas: %1\r\nElas podem estar sendo usadas por outro "
             "aplicativo!")
      .arg(names.join(QStringLiteral(", ")));
}

// Reads the numbers after "#3815", each at most 65535 and kept once. busyPortMessage's text gives
// its ports back.
QList<int> TZeltoRepeater::busyPorts(const QString& message) {
  QList<int> out;
  const qsizetype from = message.indexOf(QLatin1String("#3815"));
  if (from < 0) return out;
  static const QRegularExpression number(QStringLiteral("\\d+"));
  for (auto it = number.globalMatch(message, from + 5); it.hasNext();) {
    bool ok = false;
    const int port = it.next().captured().toInt(&ok);
    if (ok && port <= 65535 && !out.contains(port)) out << port;
  }
  return out;
}

void TZeltoRepeater::setA5Local_Port(int port) {
  // A port that was taken is tried again when it is set again: the other
  // program may have let it go.
  if (port == m_localPort && (portOpen() || port == 0)) return;
  m_localPort = port;
  closePort();
  // Emitted with the new port's number, before the bind.
  emit OnClosePort(port);
  // m_localPort already holds the new port when openPort throws, so setting the same port again
  // retries.
  openPort(port);
}

void TZeltoRepeater::closePort() {
  // What came to the old port is not for the new one.
  m_queue.clear();
  if (m_fd < 0) return;
  delete m_readable;
  m_readable = nullptr;
  ::close(m_fd);
  m_fd = -1;
}

// A socket of our own rather than QUdpSocket: its readiness is told again
// for as long as datagrams wait, so a flood that is read and dropped never
// leaves the line's own peers unread.
void TZeltoRepeater::openPort(int port) {
  auto busy = [port] { return RepeaterError(busyPortMessage({port})); };
  // A port out of range gets the same busy message as a taken port.
  if (port < 0 || port > 65535) throw busy();
  // Nonblocking, so recvfrom returns -1 on an empty socket, and that ends readPending's loop.
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) throw RepeaterError(QString::fromLocal8Bit(std::strerror(errno)));
  // Room for bursts while the program is busy elsewhere (the system may
  // grant less).
  const int room = 1 << 20;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
  sockaddr_in own{};
  own.sin_family = AF_INET;
  own.sin_port = htons(quint16(port));
  const QHostAddress listen = listenAddress();
  own.sin_addr.s_addr =
      listen == QHostAddress(QHostAddress::AnyIPv4) ? htonl(INADDR_ANY) : htonl(listen.toIPv4Address());
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&own), sizeof own) != 0) {
    const int error = errno;
    ::close(fd);
    // A taken port, a refused port or an address that is not available becomes the #3815 message,
    // which busyPorts can parse; other errors carry the system's text.
    if (error == EADDRINUSE || error == EACCES || error == EADDRNOTAVAIL) throw busy();
    throw RepeaterError(QString::fromLocal8Bit(std::strerror(error)));
  }
  m_fd = fd;
  // The notifier is a child of this object; closePort deletes it before the descriptor closes.
  m_readable = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
  connect(m_readable, &QSocketNotifier::activated, this, &TZeltoRepeater::readPending);
  emit OnOpenPort(port);
}

// --- sending ------------------------------------------------------------

void TZeltoRepeater::sendRaw(const QByteArray& datagram) {
  // A longer datagram would be dropped by every receiver.
  if (datagram.size() > kDatagramSize) throw RepeaterError(kSendError, QStringLiteral("texto longo demais"));
  if (m_fd < 0) throw RepeaterError(kSendError, QStringLiteral("porta local fechada"));
  QHostAddress to;
  // A literal address is used as it is; otherwise the name is looked up, which blocks, and the
  // first IPv4 result is used.
  if (!to.setAddress(m_remoteIp.trimmed())) {
    const QHostInfo info = QHostInfo::fromName(m_remoteIp.trimmed());
    for (const QHostAddress& a : info.addresses()) {
      if (a.protocol() == QAbstractSocket::IPv4Protocol) {
        to = a;
        break;
      }
    }
  }
  bool v4 = false;
  const quint32 address = to.toIPv4Address(&v4);
  if (!v4) throw RepeaterError(kSendError, QStringLiteral("endereço inválido"));
  // The remote port must be 1 to 65535.
  if (m_remotePort <= 0 || m_remotePort > 65535) throw RepeaterError(kSendError, QStringLiteral("porta inválida"));
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(quint16(m_remotePort));
  peer.sin_addr.s_addr = htonl(address);
  // A partial send throws as a failed one does.
  if (::sendto(m_fd, datagram.constData(), size_t(datagram.size()), 0, reinterpret_cast<const sockaddr*>(&peer),
               sizeof peer) != datagram.size())
    throw RepeaterError(kSendError, QString::fromLocal8Bit(std::strerror(errno)));
}

namespace {
// Example: " L1_X\r\n" becomes "&&L1_X@", seven bytes, before filling.
QByteArray framed(const QString& text) { return "&&" + Cp1252::encode(trimControls(text)) + '@'; }
}  // namespace

// Checks the framed length before any filler is added.
bool TZeltoRepeater::fits(const QString& text) { return framed(text).size() <= kDatagramSize; }

void TZeltoRepeater::SendData(const QString& text) {
  // Without a connection or an open port, the text is dropped and nothing is thrown.
  if (!m_connected || !portOpen()) return;
  const QByteArray message = framed(text);
  if (message.size() > kDatagramSize) throw RepeaterError(kSendError, QStringLiteral("texto longo demais"));
  sendRaw(filled(message));
}

void TZeltoRepeater::setA7Calling(bool calling) {
  if (calling) {
    // Once connected, a further call does nothing.
    if (m_connected) return;
    if (m_localIp.trimmed().isEmpty()) readLocalAddress();
    const QByteArray datagram = filled("I" + Cp1252::encode(m_localIp) + 'P' + QByteArray::number(m_localPort) + "VZ" +
                                       (m_handshakeFlag ? 'T' : 'F') + '@');
    // A handshake that did not go out leaves the component as it was.
    if (portOpen()) sendRaw(datagram);
    // With the port closed, no handshake goes out but the line still counts as calling and
    // connected.
    m_calling = true;
    m_connected = true;
    return;
  }
  // m_calling is always cleared; the hang-up goes out only if the line was connected and the port
  // is open.
  m_calling = false;
  if (m_connected) {
    m_connected = false;
    if (portOpen()) sendRaw(filled(Cp1252::encode(kHangUp)));
  }
}

bool TZeltoRepeater::Connect(const QString& address, int line) {
  try {
    const qsizetype colon = address.indexOf(u':');
    m_remoteIp = colon < 0 ? address : address.left(colon);
    // The host called stays a peer when the address watch moves the destination.
    if (!m_called.setAddress(m_remoteIp.trimmed())) m_called.clear();
    if (colon >= 0) {
      QString port = address.mid(colon + 1);
      const qsizetype second = port.indexOf(u':');
      if (second >= 0) port = port.left(second);
      port = port.trimmed();
      if (!port.isEmpty()) {
        bool ok = false;
        const int n = port.toInt(&ok);
        m_remotePort = ok ? n : 800;
      }
    }
    // A client announces itself under the line number given here and starts the announce cycle
    // that monitorTick repeats.
    if (!m_host) {
      const QString l = QLatin1Char('L') + QString::number(line);
      SendData(l + QStringLiteral("_HANDSHAKE_I") + m_localIp + u'P' + QString::number(m_localPort));
      emit a7OnAllEvents(l + QStringLiteral("_AWAITING_FOR_ZELTO"));
      m_announcing = true;
      m_announceTries = 0;
    }
    setA7Calling(true);
    return m_calling;
  } catch (...) {
    m_calling = false;
    return false;
  }
}

// --- monitor timer --------------------------------------------------------

void TZeltoRepeater::monitorTick() {
  try {
    if (!m_host && m_announcing) {
      // The error event fires on tick number kAnnounceTries, but the words below still go out on
      // that tick.
      if (++m_announceTries > kAnnounceTries - 1) {
        m_announceTries = 0;
        m_announcing = false;
        emit a7OnAllEvents(QStringLiteral("ERROR_ZELTO_NOT_SENDING_FOR_L") + QString::number(m_numberLine));
      }
      SendData(lineWord(QStringLiteral("_APP_PLUGED->")) + programFileName());
      SendData(lineWord(QStringLiteral("_INSERT_IP->")) + m_localIp + u':' + QString::number(m_localPort));
    }
    // The own addresses are read again each second for acceptsFrom.
    readOwnAddresses();
    QString host, address;
    // A reader address that differs from m_remoteIp replaces both the remote and the local IP. A
    // client then sends a DRV handshake naming it.
    if (addressReader()(&host, &address) && address != m_remoteIp) {
      m_remoteIp = address;
      m_localIp = address;
      emit a9OnIPMonitor(address);
      if (!m_host)
        SendData(QStringLiteral("DRV") + QString::number(m_numberLine) + QStringLiteral("_HANDSHAKE_I") + address +
                 u'P' + QString::number(m_localPort));
    }
  } catch (const RepeaterError& e) {
    // Send errors leave through the failure signal and are not thrown.
    emit failure(e.message());
  }
}

// --- reception ------------------------------------------------------------

bool TZeltoRepeater::acceptsFrom(const QHostAddress& sender) const {
  const auto mode = QHostAddress::ConvertV4MappedToIPv4;
  static const QHostAddress kLocal(QHostAddress::LocalHost);
  // Loopback is always accepted. Addresses are compared with IPv4-mapped IPv6 forms converted.
  if (kLocal.isEqual(sender, mode)) return true;
  // The destination is parsed again only when the m_remoteIp text has changed since the last look.
  if (m_remoteIp != m_destinationText) {
    m_destinationText = m_remoteIp;
    if (!m_destination.setAddress(m_remoteIp.trimmed())) m_destination.clear();
  }
  if (!m_destination.isNull() && m_destination.isEqual(sender, mode)) return true;
  if (!m_called.isNull() && m_called.isEqual(sender, mode)) return true;
  for (const QHostAddress& p : m_peers)
    if (p.isEqual(sender, mode)) return true;
  for (const QHostAddress& own : m_ownAddresses)
    if (own.isEqual(sender, mode)) return true;
  return false;
}

void TZeltoRepeater::readPending() {
  // A nested call returns at once.
  if (m_reading) return;
  m_reading = true;
  // The socket is read dry at every look: a datagram left in it during a
  // flood would keep the system's buffer full and a command sent after the
  // flood would be dropped there.
  char buffer[kDatagramSize + 1];  // one byte more tells a longer one apart
  // A look reads at most a queue's length; the socket is told readable
  // again for the rest.
  for (int read = 0; m_fd >= 0 && read < kQueueLength; ++read) {
    sockaddr_in from{};
    socklen_t length = sizeof from;
    // The buffer is one byte larger than kDatagramSize: a longer datagram reads as kDatagramSize+1
    // bytes and fails the size check, as a shorter one does.
    const ssize_t size = ::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
    // A nonblocking socket that has nothing left, or any error, ends this look.
    if (size < 0) break;  // nothing more waits
    if (size != kDatagramSize) continue;
    const QHostAddress sender(ntohl(from.sin_addr.s_addr));
    // A stranger costs nothing more than the read.
    if (!acceptsFrom(sender)) continue;
    // A backlog longer than the queue loses its oldest texts, not the
    // newest: what a client sends when a flood ends is kept.
    if (m_queue.size() >= kQueueLength) m_queue.pop_front();
    m_queue.push_back({QByteArray(buffer, qsizetype(size)), sender});
  }
  m_reading = false;
  // The queue is taken even when this look read nothing new.
  takeNext();
}

void TZeltoRepeater::takeNext() {
  // Nothing is taken while an event waits or is being delivered; deliver calls readPending when it
  // is done, and that resumes the queue.
  if (m_delivering || m_pendingKind != None) return;
  // self turns null if a slot run from receive deletes the repeater.
  QPointer<TZeltoRepeater> self(this);
  // Texts that raise nothing are taken in a row, a batch at a time so that
  // the rest of the program runs during a flood.
  for (int batch = 0; !m_queue.empty() && m_pendingKind == None; ++batch) {
    // After 64 texts, the rest wait for a queued call; m_takeQueued keeps at most one queued.
    if (batch == 64) {
      if (!m_takeQueued) {
        m_takeQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
              m_takeQueued = false;
              takeNext();
            },
            Qt::QueuedConnection);
      }
      return;
    }
    const Received next = std::move(m_queue.front());
    m_queue.pop_front();
    receive(next.datagram, next.sender);
    if (!self) return;
  }
}

void TZeltoRepeater::receive(const QByteArray& datagram, const QHostAddress& sender) {
  if (datagram.size() != kDatagramSize) return;
  try {
    const QString text = trimControls(Cp1252::decode(datagram));
    // Texts starting with 'I' are only ever handshakes. One that fails isHandshake is dropped and
    // never decoded. A handshake raises no event; it marks the line connected, and a client starts
    // announcing again.
    if (text.startsWith(u'I')) {
      if (!isHandshake(text)) return;
      parseHandshake(text);
      m_connected = true;
      if (!m_host) {
        m_announcing = true;
        m_announceTries = 0;
      }
      return;
    }
    QString message;
    if (isFramed(text))
      message = text.mid(2);
    else if (isHangUp(text))
      message = text;
    else
      return;
    // The sender of the text being decoded is kept in m_eventSender.
    m_eventSender = sender;
    decode(message);
  } catch (...) {
    // A datagram that cannot be handled is lost, as on the wire.
  }
}

void TZeltoRepeater::parseHandshake(const QString& text) {
  QString address, portText;
  int port = 0;
  int state = 0;
  bool flag = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'@') break;
    if (c == u'I') {
      state = 1;
      address.clear();
    } else if (c == u'P' && state == 1) {
      state = 2;
    } else if (c == u'V' && state == 2) {
      state = 3;
      bool ok = false;
      port = portText.toInt(&ok);
      if (!ok) port = 0;
    } else if (c == u'Z' && state == 3) {
      flag = false;
      state = 4;
    } else if (state == 1) {
      address += c;
    } else if (state == 2) {
      portText += c;
    } else if (state == 4 && i < text.size() - 1) {
      flag = c == u'T';
    }
  }
  if (!m_connected) {
    m_remoteIp = address;
    m_remotePort = port;
    m_handshakeFlag = flag;
  }
  if (m_localIp.isEmpty()) readLocalAddress();
}

void TZeltoRepeater::setPending(Kind kind, const QString& value, const QString& value2) {
  // A later event overwrites any event not yet delivered. Kinds without a value drop it, and
  // value2 is always stored; the DialTone..CallerDtmf range depends on the enum's order.
  m_pendingKind = kind;
  const bool noValue =
      kind == HandShake || kind == IpRemoved || kind == Record || (kind >= DialTone && kind <= CallerDtmf);
  m_pendingValue = noValue ? QString() : value;
  m_pendingValue2 = value2;
  m_eventTimer.start();
}

// '~' ends the call, '^' starts one and '|' drops it; '^' and '|' become spaces, and the text
// stops at '@'. Example: "L1_X^Y@" gives calling, with text "L1_X Y".
void TZeltoRepeater::decode(const QString& message) {
  bool calling = false, finished = false;
  QString text;
  for (const QChar c : message) {
    if (c == u'@') break;
    if (c == u'~') {
      setA7Calling(false);
      m_connected = false;
      finished = true;
    } else if (c == u'^') {
      setA7Calling(true);
      calling = true;
      text += u' ';
    } else if (c == u'|') {
      setA7Calling(false);
      m_connected = false;
      text += u' ';
    } else {
      text += c;
    }
  }
  text = trimControls(text);
  m_pendingLine = QString::number(m_numberLine);
  const QString line = QLatin1Char('L') + m_pendingLine;

  // A Text event is made only when a7OnAllEvents has a receiver and the text neither started nor
  // ended a call; IP_REMOVED texts are left to IpRemoved's own events.
  if (!calling && !finished && isSignalConnected(QMetaMethod::fromSignal(&TZeltoRepeater::a7OnAllEvents))) {
    if (!text.contains(line + QStringLiteral("_IP_REMOVED->"))) setPending(Text, text);
    m_displayEnabled = false;
  }

  const QString handshake = QStringLiteral("_HANDSHAKE_I");
  if (const qsizetype at = text.indexOf(handshake); at >= 0) {
    const QString rest = text.mid(at + handshake.size());
    const qsizetype p = rest.indexOf(u'P');
    m_remoteIp = p < 0 ? rest : rest.left(p);
    bool ok = false;
    const int port = p < 0 ? 0 : rest.mid(p + 1).toInt(&ok);
    m_remotePort = ok ? port : 0;
    setPending(HandShake);
  }

  // The ping word itself, so that a caller's name holding "PING" is not
  // taken for one.
  if (!m_host && text.contains(QLatin1String("_PING:"))) {
    // A ping is answered at once, and nothing after it in the text is looked at.
    SendData(line + QStringLiteral("_IP_") + m_localIp + QStringLiteral("_PR_") + QString::number(m_localPort));
    return;
  }
  if (!m_host && text.contains(line + QStringLiteral("_IP_REMOVED->"))) {
    setPending(IpRemoved);
    m_connected = false;
  }
  if (!m_host && text.contains(line + QStringLiteral("_IP_INSERTED->"))) {
    m_announcing = false;
    m_announceTries = 0;
  }
  // A client stops announcing and enables the display; a host answers with its program word.
  if (text.contains(line + QStringLiteral("_ZELTO_CONNECTED_WITH_SUCESS"))) {
    if (!m_host) {
      m_announcing = false;
      m_announceTries = 0;
      m_displayEnabled = true;
    } else {
      SendData(line + QStringLiteral("_APP_PLUGED->") + programFileName());
    }
  }

  // Only the first matching tag is used, and its value is cut to kept. Example:
  // "DATA_PHONE->12345" fills slot 5 with "12345". For slot 0 the letters are tested in the order
  // D, E, R, I. Nothing is delivered until the end tag arrives.
  for (int slot = 0; slot < int(std::size(kRecordTags)); ++slot) {
    if (!text.contains(QLatin1String(kRecordTags[slot].tag))) continue;
    const QString value = textAfterArrow(text).left(kRecordTags[slot].kept);
    m_slots[slot] = value;
    if (slot == 0) {
      if (value.contains(u'D'))
        m_slots[kStatusSlot] = QStringLiteral("Discando...");
      else if (value.contains(u'E'))
        m_slots[kStatusSlot] = QStringLiteral("Efetuada");
      else if (value.contains(u'R'))
        m_slots[kStatusSlot] = QStringLiteral("Recebida");
      else if (value.contains(u'I'))
        m_slots[kStatusSlot] = QStringLiteral("Não identificada");
    }
    return;
  }
  if (text.contains(QLatin1String("DATA_FILTER_ID_END->"))) {
    // The end value becomes the status only when no name arrived.
    if (m_slots[kNameSlot].isEmpty()) m_slots[kStatusSlot] = textAfterArrow(text).left(20);
    setPending(Record);
    return;
  }
  // A host stops here; the words below are a client's.
  if (m_host) return;

  // Each word found narrows the text to its value; later words look there.
  QString s = text;
  auto after = [&s, &line](const char* suffix, qsizetype* at) {
    const QString word = line + QLatin1String(suffix);
    *at = s.indexOf(word);
    return *at < 0 ? QString() : s.mid(*at + word.size());
  };
  qsizetype at = -1;
  // Example: "L1_DMTFKEY_INIT->7 L1_RING_COUNT->3" gives KeyInit "7". The ring count is then
  // looked for in "7", where it is not found.
  QString v = after("_DMTFKEY_INIT->", &at);
  if (at >= 0) {
    s = v.left(1);
    if (!s.trimmed().isEmpty()) setPending(KeyInit, s);
  }
  v = after("_DMTFKEY->", &at);
  if (at >= 0) {
    s = v.left(1);
    if (!s.trimmed().isEmpty()) setPending(Key, s);
  }
  static const std::pair<const char*, Kind> kValued[] = {{"_NUMBER_FORMAT_DTMF->", FormatDtmf},
                                                         {"_NUMBER_FORMAT_FSK->", FormatFsk},
                                                         {"_INDEX_PHONE->", IndexPhone},
                                                         {"_DETECT_PHONE->", DetectPhone}};
  for (const auto& [suffix, kind] : kValued) {
    v = after(suffix, &at);
    if (at < 0) continue;
    s = trimControls(v);
    if (!s.isEmpty()) setPending(kind, s);
  }
  // These status words are looked for in s, which may already have been narrowed to a value above.
  if (s.contains(line + QStringLiteral("_STATUS_DIALTONE"))) setPending(DialTone);
  if (s.contains(line + QStringLiteral("_STATUS_DIALLING"))) setPending(Dialling);
  // OFF_HOOK carries no line prefix, so any line's word matches.
  if (s.contains(QLatin1String("_OFF_HOOK"))) setPending(OffHook);
  if (s.contains(line + QStringLiteral("_CALLER_FSK"))) setPending(CallerFsk);
  if (s.contains(line + QStringLiteral("_CALLER_DTMF"))) setPending(CallerDtmf);
  // The whole count: ten rings and more keep every digit.
  v = after("_RING_COUNT->", &at);
  if (at >= 0) {
    s = trimControls(v);
    // A Ring event is set even with an empty value; deliver turns a non-number into 0.
    setPending(Ring, s);
  }
  static const std::pair<const char*, Kind> kFiles[] = {{"_REC_FILE_START->", RecStart}, {"_REC_FILE_STOP->", RecStop}};
  for (const auto& [suffix, kind] : kFiles) {
    v = after(suffix, &at);
    if (at < 0) continue;
    const qsizetype hash = v.indexOf(u'#');
    // Example: "L1_REC_FILE_START->a.wav#1234" gives "a.wav" and "1234"; at most 10 characters
    // follow '#'.
    setPending(kind, hash < 0 ? v : v.left(hash), hash < 0 ? QString() : v.mid(hash + 1, 10));
    s = v;
  }
}

// --- delivery (event timer) --------------------------------------------------

void TZeltoRepeater::deliver() {
  m_eventTimer.stop();
  // m_delivering keeps a delivery that is still emitting from being entered again.
  if (m_pendingKind == None || m_delivering) return;
  const Kind kind = m_pendingKind;
  // The values are copied because a slot may start another decode, and that would overwrite them.
  const QString value = m_pendingValue, value2 = m_pendingValue2, line = m_pendingLine;
  // Each emit can run a slot that deletes the repeater, so self is checked after each one.
  QPointer<TZeltoRepeater> self(this);
  m_delivering = true;
  try {
    switch (kind) {
      case None:
        break;
      case Text:
        emit a7OnAllEvents(value);
        break;
      case HandShake:
        // The current remote address and port are reported, not values stored with the event.
        emit a1OnHandShake(m_remoteIp, QString::number(m_remotePort));
        break;
      case IpRemoved: {
        const QString l = QLatin1Char('L') + line;
        emit a7OnAllEvents(l + QStringLiteral("_IP_REMOVED->") + m_localIp + u':' + QString::number(m_localPort));
        if (!self) return;
        emit a7OnAllEvents(l + QStringLiteral("_REPEATER_DISCONNECTED !"));
        if (!self) return;
        m_displayEnabled = false;
        // Port 0 closes the line's port unless it is already 0.
        setA5Local_Port(0);
        break;
      }
      case Record: {
        emit a0OnDataFriends(m_slots[0], m_slots[1], m_slots[2], m_slots[3], m_slots[4], m_slots[5], m_slots[6],
                             m_slots[7], m_slots[8], m_slots[9], m_slots[kStatusSlot]);
        if (!self) return;
        // The caption becomes "(area) phone", or kEmptyCaption when slot 4 is blank; after it,
        // every slot is cleared for the next record.
        m_caption = m_slots[4].trimmed().isEmpty() ? kEmptyCaption
                                                   : QLatin1Char('(') + m_slots[4] + QStringLiteral(") ") + m_slots[5];
        emit OnChange();
        if (!self) return;
        for (QString& s : m_slots) s.clear();
        break;
      }
      case KeyInit:
      case Key:
        emit a4OnKeyEvent(line, value);
        break;
      case FormatDtmf:
        emit a3OnFormatPhone(line, value, true, false);
        if (self) emit a8OnSTatusEvent(line, QStringLiteral("BREAK_FSK"));
        break;
      case FormatFsk:
        emit a3OnFormatPhone(line, value, false, true);
        if (self) emit a8OnSTatusEvent(line, QStringLiteral("BREAK_DTMF"));
        break;
      case IndexPhone:
        emit a9OnIndexPhone(line, value);
        break;
      case DetectPhone:
        // The value is split as 1, 2 and 9 characters; a shorter value gives shorter or empty
        // parts.
        emit a2DetectPhone(line, value.left(1), value.mid(1, 2), value.mid(3, 9));
        break;
      case DialTone:
        emit a8OnSTatusEvent(line, QStringLiteral("DIALTONE"));
        break;
      case Dialling:
        emit a8OnSTatusEvent(line, QStringLiteral("DIALLING"));
        break;
      case OffHook:
        emit a8OnSTatusEvent(line, QStringLiteral("OFF_HOOK"));
        break;
      case CallerFsk:
        emit a8OnSTatusEvent(line, QStringLiteral("CALLER_ID_FSK"));
        break;
      case CallerDtmf:
        emit a8OnSTatusEvent(line, QStringLiteral("BINA_DTMF"));
        break;
      case Ring: {
        bool ok = false;
        const int count = value.toInt(&ok);
        // A count that does not parse is reported as 0.
        emit a6OnRing(line, ok ? count : 0);
        if (self) emit a8OnSTatusEvent(line, QStringLiteral("RING_COUNT"));
        break;
      }
      case RecStart:
        emit a5OnFileRec(line, value, value2);
        if (self) emit a8OnSTatusEvent(line, QStringLiteral("RECORD_START"));
        break;
      case RecStop:
        emit a5OnFileRec(line, value, value2);
        if (self) emit a8OnSTatusEvent(line, QStringLiteral("RECORD_STOP"));
        break;
    }
  } catch (const RepeaterError& e) {
    // A slot's RepeaterError leaves through the failure signal.
    if (self) emit failure(e.message());
  }
  // A deleted repeater returns here. Otherwise the event is cleared and reading resumes, which
  // takes the next queued text.
  if (!self) return;
  m_delivering = false;
  m_pendingKind = None;
  readPending();
}
