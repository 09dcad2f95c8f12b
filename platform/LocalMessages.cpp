/*
 * Carries framed messages between two processes of one user over local sockets.
 * LocalFrames::encode() writes each message as a little-endian length plus body, and Reader cuts
 * incoming bytes back into messages, turning permanently broken on a bad frame. MessageServer
 * accepts connections and wraps each one from this user in a MessageChannel. A MessageChannel
 * checks its peer's uid, sends encoded frames and emits received() for each whole frame.
 * privateRuntimeFolder() supplies a folder of this user only, mode 0700, for the socket paths.
 */
#include "platform/LocalMessages.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QtEndian>
#include <cerrno>
#include <cstring>

LocalMessage LocalMessage::registered(const QByteArray& name, qint64 wParam, qint64 lParam) {
  LocalMessage m;
  m.kind = Registered;
  m.name = name;
  m.wParam = wParam;
  m.lParam = lParam;
  return m;
}

LocalMessage LocalMessage::record(qint64 wParam, quint32 tag, const QByteArray& data) {
  LocalMessage m;
  m.kind = Data;
  m.wParam = wParam;
  m.tag = tag;
  m.data = data;
  return m;
}

namespace LocalFrames {
namespace {
// A name's length is sent as one byte, so it must fit well below 256.
constexpr int kMaxName = 64;

void put64(QByteArray& out, qint64 v) {
  char b[8];
  qToLittleEndian<qint64>(v, b);
  out.append(b, 8);
}
void put32(QByteArray& out, quint32 v) {
  char b[4];
  qToLittleEndian<quint32>(v, b);
  out.append(b, 4);
}
// Accepts 1 to 64 visible ASCII characters; a blank or control byte fails.
bool validName(const QByteArray& name) {
  if (name.isEmpty() || name.size() > kMaxName) return false;
  for (char c : name)
    if (c < 0x21 || c > 0x7E) return false;
  return true;
}

// Parses one frame body; false when it is not a well-formed message.
bool parseBody(const char* p, quint32 size, LocalMessage* out) {
  if (size < 1) return false;
  const quint8 kind = static_cast<quint8>(p[0]);
  if (kind == LocalMessage::Registered) {
    if (size < 2) return false;
    const quint32 n = static_cast<quint8>(p[1]);
    // Layout is kind, a length byte, the name and two 8-byte numbers: the name "ping" needs a size
    // of exactly 2+4+16 = 22.
    if (size != 2 + n + 16) return false;
    LocalMessage m;
    m.kind = LocalMessage::Registered;
    m.name = QByteArray(p + 2, n);
    if (!validName(m.name)) return false;
    m.wParam = qFromLittleEndian<qint64>(p + 2 + n);
    m.lParam = qFromLittleEndian<qint64>(p + 2 + n + 8);
    *out = m;
    return true;
  }
  if (kind == LocalMessage::Data) {
    // 1 kind byte, 8 for wParam and 4 for the tag make 13; anything beyond is the data, so a size
    // of 13 carries empty data.
    if (size < 13) return false;
    LocalMessage m;
    m.kind = LocalMessage::Data;
    m.wParam = qFromLittleEndian<qint64>(p + 1);
    m.tag = qFromLittleEndian<quint32>(p + 9);
    m.data = QByteArray(p + 13, size - 13);
    *out = m;
    return true;
  }
  return false;
}
}  // namespace

// The length prefix counts the body only, not its own 4 bytes.
QByteArray encode(const LocalMessage& m) {
  QByteArray body;
  body.append(static_cast<char>(m.kind));
  if (m.kind == LocalMessage::Registered) {
    Q_ASSERT(validName(m.name));
    body.append(static_cast<char>(m.name.size()));
    body.append(m.name);
    put64(body, m.wParam);
    put64(body, m.lParam);
  } else {
    put64(body, m.wParam);
    put32(body, m.tag);
    body.append(m.data);
  }
  QByteArray frame;
  put32(frame, static_cast<quint32>(body.size()));
  frame.append(body);
  return frame;
}

// Bytes fed after a break are dropped, so a broken reader holds no memory.
void Reader::feed(const QByteArray& bytes) {
  if (!m_broken) m_buffer.append(bytes);
}

Reader::Result Reader::next(LocalMessage* out) {
  if (m_broken) return Broken;
  if (m_buffer.size() < 4) return NeedMore;
  const quint32 size = qFromLittleEndian<quint32>(m_buffer.constData());
  // The length is checked before any wait for the body, so a claimed 4 GB frame breaks the stream
  // at once instead of buffering.
  if (size == 0 || size > kMaxFrame) {
    m_broken = true;
    m_buffer.clear();
    return Broken;
  }
  // Waits until the whole frame has arrived; the comparison is done in 64 bits.
  if (static_cast<quint64>(m_buffer.size()) < 4ull + size) return NeedMore;
  LocalMessage m;
  if (!parseBody(m_buffer.constData() + 4, size, &m)) {
    m_broken = true;
    m_buffer.clear();
    return Broken;
  }
  // Only this frame is removed; bytes of the next one stay for the following call.
  m_buffer.remove(0, 4 + size);
  *out = m;
  return Message;
}
}  // namespace LocalFrames

QString privateRuntimeFolder(QString* error) {
  auto fail = [error](const QString& why) {
    if (error) *error = why;
    return QString();
  };
  QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (base.isEmpty()) base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (base.isEmpty()) return fail(QStringLiteral("Não há pasta de execução (XDG_RUNTIME_DIR) para este usuário."));
  const QString folder = QDir(base).absoluteFilePath(QStringLiteral("frumento"));
  const QByteArray path = QFile::encodeName(folder);
  // An existing entry is accepted here and judged by the checks below.
  if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
    return fail(QStringLiteral("Não foi possível criar a pasta %1: %2.")
                    .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
  struct stat st {};
  // lstat does not follow links, so a link at the path fails the directory test.
  if (::lstat(path.constData(), &st) != 0) return fail(QStringLiteral("Não foi possível ler a pasta %1.").arg(folder));
  if (!S_ISDIR(st.st_mode)) return fail(QStringLiteral("%1 não é uma pasta (é um atalho ou um arquivo).").arg(folder));
  if (st.st_uid != ::geteuid())
    return fail(QStringLiteral("A pasta %1 pertence a outro usuário (uid %2).").arg(folder).arg(st.st_uid));
  if ((st.st_mode & 0777) != 0700)
    return fail(QStringLiteral("A pasta %1 está aberta a outros usuários (permissões %2; devem ser 700).")
                    .arg(folder)
                    .arg(st.st_mode & 0777, 3, 8, QLatin1Char('0')));
  return folder;
}

// Uses the Linux SO_PEERCRED option; valid stays false when the query fails.
PeerCredentials peerCredentials(qintptr socketDescriptor) {
  PeerCredentials out;
  if (socketDescriptor < 0) return out;
  struct ucred cred {};
  socklen_t len = sizeof cred;
  if (::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return out;
  out.valid = true;
  out.uid = cred.uid;
  out.pid = cred.pid;
  return out;
}

MessageChannel::MessageChannel(QLocalSocket* socket, QObject* parent) : QObject(parent), m_socket(socket) {
  m_socket->setParent(this);
  connect(m_socket, &QLocalSocket::readyRead, this, &MessageChannel::readAll);
  // checkPeer() may close the channel, and then only disconnected() is emitted.
  connect(m_socket, &QLocalSocket::connected, this, [this] {
    checkPeer();
    if (!m_closed) emit connected();
  });
  connect(m_socket, &QLocalSocket::disconnected, this, [this] {
    m_closed = true;
    emit disconnected();
  });
  // An error while unconnected is a failed connect; m_closed keeps disconnected() from being
  // emitted twice.
  connect(m_socket, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError) {
    if (m_socket->state() == QLocalSocket::UnconnectedState && !m_closed) {
      m_closed = true;
      emit disconnected();
    }
  });
  // A socket already connected gets no connected signal, so its peer is checked now.
  if (m_socket->state() == QLocalSocket::ConnectedState) checkPeer();
}

MessageChannel::~MessageChannel() = default;

MessageChannel* MessageChannel::connectTo(const QString& path, QObject* parent) {
  auto* socket = new QLocalSocket();
  auto* channel = new MessageChannel(socket, parent);
  // Connected later, from the event loop, so that the caller can listen for
  // connected() first.
  QMetaObject::invokeMethod(
      socket, [socket, path] { socket->connectToServer(path); }, Qt::QueuedConnection);
  return channel;
}

void MessageChannel::checkPeer() {
  m_peer = peerCredentials(m_socket->socketDescriptor());
  if (!m_peer.valid || m_peer.uid != ::geteuid()) close();
}

bool MessageChannel::isConnected() const { return !m_closed && m_socket->state() == QLocalSocket::ConnectedState; }

bool MessageChannel::send(const LocalMessage& message) {
  if (!isConnected()) return false;
  const QByteArray frame = LocalFrames::encode(message);
  // A short write counts as failure.
  return m_socket->write(frame) == frame.size();
}

// Blocks the calling thread up to timeoutMs.
void MessageChannel::flush(int timeoutMs) {
  if (isConnected() && m_socket->bytesToWrite() > 0) m_socket->waitForBytesWritten(timeoutMs);
}

void MessageChannel::close() {
  if (m_closed) return;
  m_closed = true;
  m_socket->abort();
  emit disconnected();
}

// Each read takes at most kMaxFrame+4 = 4100 bytes, and every complete frame is handed on before
// the next read.
void MessageChannel::readAll() {
  // Pull what is there in bounded pieces so a flood cannot grow the buffer.
  while (!m_closed && m_socket->bytesAvailable() > 0) {
    m_reader.feed(m_socket->read(LocalFrames::kMaxFrame + 4));
    LocalMessage m;
    for (;;) {
      const auto r = m_reader.next(&m);
      if (r == LocalFrames::Reader::NeedMore) break;
      if (r == LocalFrames::Reader::Broken) {
        close();
        return;
      }
      emit received(m);
      // A handler of received() may have closed the channel.
      if (m_closed) return;
    }
  }
}

MessageServer::MessageServer(QObject* parent) : QObject(parent), m_server(new QLocalServer(this)) {
  // Limits access to the socket file to this user.
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  connect(m_server, &QLocalServer::newConnection, this, &MessageServer::acceptPending);
}

MessageServer::~MessageServer() { close(); }

bool MessageServer::listen(const QString& path, QString* error) {
  close();
  // A socket file left at path would make listen() fail.
  QLocalServer::removeServer(path);
  if (!m_server->listen(path)) {
    if (error) *error = m_server->errorString();
    return false;
  }
  m_path = path;
  return true;
}

void MessageServer::close() {
  if (m_server->isListening()) m_server->close();
  m_path.clear();
}

bool MessageServer::isListening() const { return m_server->isListening(); }

void MessageServer::acceptPending() {
  while (QLocalSocket* socket = m_server->nextPendingConnection()) {
    const PeerCredentials peer = peerCredentials(socket->socketDescriptor());
    // Connections of another user, or whose peer cannot be read, are aborted and deleted later.
    if (!peer.valid || peer.uid != ::geteuid()) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // The channel has no parent; whoever receives it must delete it.
    emit newChannel(new MessageChannel(socket));
  }
}
