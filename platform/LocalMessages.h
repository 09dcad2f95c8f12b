#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;
class QLocalSocket;

// Window messages between two of our processes, carried over a local socket.
// A message is either a registered message (a name and two numbers, like a
// message registered with the window system) or a data record (a kind, a
// 32-bit tag and a few bytes, like a copied-data record).
struct LocalMessage {
  enum Kind : quint8 { Registered = 1, Data = 2 };
  Kind kind = Registered;
  QByteArray name;  // Registered: the message's name, printable ASCII
  qint64 wParam = 0;
  qint64 lParam = 0;  // Registered only
  quint32 tag = 0;    // Data only
  QByteArray data;    // Data only

  static LocalMessage registered(const QByteArray& name, qint64 wParam, qint64 lParam);
  static LocalMessage record(qint64 wParam, quint32 tag, const QByteArray& data);
  bool operator==(const LocalMessage&) const = default;
};

// The frame of one message on the wire: a 32-bit little-endian length of
// what follows, then the message. Frames larger than kMaxFrame are refused.
namespace LocalFrames {
constexpr quint32 kMaxFrame = 4096;
QByteArray encode(const LocalMessage& message);

// Cuts a byte stream into messages. Once the stream holds something that is
// not a frame (a length out of range, a body that does not parse) the reader
// stays broken: the peer is not to be trusted any further.
class Reader {
 public:
  enum Result { Message, NeedMore, Broken };
  void feed(const QByteArray& bytes);
  Result next(LocalMessage* out);
  bool broken() const { return m_broken; }

 private:
  QByteArray m_buffer;
  bool m_broken = false;
};
}  // namespace LocalFrames

// A private folder of this user for our sockets and locks: <runtime>/frumento,
// created with mode 0700; refused when it exists with another owner, other
// access bits or as a link. Empty (and *error set, a sentence for the
// operator naming the folder and what is wrong) when it cannot be had.
QString privateRuntimeFolder(QString* error = nullptr);

// The user and process at the other end of a connected local socket.
struct PeerCredentials {
  bool valid = false;
  uid_t uid = 0;
  pid_t pid = 0;
};
PeerCredentials peerCredentials(qintptr socketDescriptor);

// One connection: sends messages and hands each whole message it receives to
// the handler. A peer that sends anything that is not a frame, or more than
// kMaxPending unread bytes, is disconnected.
class MessageChannel : public QObject {
  Q_OBJECT
 public:
  static constexpr qint64 kMaxPending = 64 * 1024;

  // Takes ownership of a socket that is connected or connecting.
  explicit MessageChannel(QLocalSocket* socket, QObject* parent = nullptr);
  ~MessageChannel() override;

  // Connects to the server at path once the event loop runs; connected() or
  // disconnected() tells how it went. The server must run as this user.
  static MessageChannel* connectTo(const QString& path, QObject* parent = nullptr);

  bool isConnected() const;
  bool send(const LocalMessage& message);
  // Waits (processing no events) until what was sent is written out.
  void flush(int timeoutMs = 1000);
  void close();
  PeerCredentials peer() const { return m_peer; }

 signals:
  void connected();
  void received(const LocalMessage& message);
  void disconnected();

 private:
  void readAll();
  void checkPeer();

  QLocalSocket* m_socket;
  LocalFrames::Reader m_reader;
  PeerCredentials m_peer;
  bool m_closed = false;
};

// A listening socket at a path in privateRuntimeFolder(); every connection
// from a process of another user is closed at once.
class MessageServer : public QObject {
  Q_OBJECT
 public:
  explicit MessageServer(QObject* parent = nullptr);
  ~MessageServer() override;

  // Replaces a stale socket file left at path.
  bool listen(const QString& path, QString* error = nullptr);
  void close();
  bool isListening() const;
  QString path() const { return m_path; }

 signals:
  // A connection of this user; the receiver owns it.
  void newChannel(MessageChannel* channel);

 private:
  void acceptPending();

  QLocalServer* m_server;
  QString m_path;
};
