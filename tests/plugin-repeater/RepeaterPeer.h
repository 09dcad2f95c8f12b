#pragma once

// A peer of the line monitor written from the protocol alone, sharing no code
// with the component: it frames and reads 150-byte datagrams on 127.0.0.1.

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>
#include <QtTest>

namespace peer {

constexpr int kSize = 150;

// "&&" + text + "@", then 'K' up to the 150th byte.
inline QByteArray frame(const QByteArray& text) {
  QByteArray d = "&&" + text + "@";
  while (d.size() < kSize) d += 'K';
  return d;
}

// A word of a line: "L" + line number + suffix, framed.
inline QByteArray word(int lineNumber, const QByteArray& suffix) {
  return frame("L" + QByteArray::number(lineNumber) + suffix);
}

// The caller record of a call, one datagram per tag (no line in front);
// no recording has run, so its start time is all zeros. `kind` is
// "Recebida" or "Efetuada".
inline QList<QByteArray> callerRecord(int lineNumber, const QByteArray& op, const QByteArray& ddd,
                                      const QByteArray& number, const QByteArray& index, const QByteArray& kind) {
  return {frame("DATA_FILTER_ID_INIT->"),
          frame("DATA_CHANNEL->" + QByteArray::number(lineNumber)),
          frame("DATA_DATE->13/12/2026"),
          frame("DATA_OPR->" + op),
          frame("DATA_CODAREA->" + ddd),
          frame("DATA_PHONE->" + number),
          frame("DATA_NAME->Desconhecido-" + index),
          frame(QByteArray("DATA_CITY->N\xe3o cadastrada")),
          frame("DATA_COUNTRY->??"),
          frame("DATA_TIME_INIT->00:00:00"),
          frame("DATA_TIME_END->"),
          frame("DATA_TIME_DURACTION->"),
          frame("DATA_CEP->"),
          frame("DATA_EMAIL->"),
          frame("DATA_FILTER_ID_END->" + kind)};
}

// A raw datagram (handshake, hang-up) filled with 'K' to 150 bytes.
inline QByteArray filled(const QByteArray& raw) {
  QByteArray d = raw;
  while (d.size() < kSize) d += 'K';
  return d;
}

inline QByteArray handshake(const QByteArray& address, int port, char flag) {
  return filled("I" + address + "P" + QByteArray::number(port) + "VZ" + flag + "@");
}

inline QByteArray hangUp() { return filled("~Finalizada@"); }

// A port nobody uses right now on 127.0.0.1.
inline int freePort() {
  QUdpSocket s;
  s.bind(QHostAddress::LocalHost, 0);
  return s.localPort();
}

// The broadcast address of each IPv4 network this computer is on, worked
// out from its interfaces' addresses and prefix lengths: 127.255.255.255
// and, on a network, the LAN's.
inline QStringList localBroadcasts() {
  QStringList out;
  for (const QNetworkInterface& i : QNetworkInterface::allInterfaces())
    for (const QNetworkAddressEntry& e : i.addressEntries()) {
      const int prefix = e.prefixLength();
      if (e.ip().protocol() != QAbstractSocket::IPv4Protocol || prefix < 1 || prefix > 30) continue;
      out << QHostAddress(e.ip().toIPv4Address() | ((1u << (32 - prefix)) - 1)).toString();
    }
  out.removeDuplicates();
  return out;
}

// The name the component announces: its program's file name.
inline QByteArray programName() { return QFileInfo(QCoreApplication::applicationFilePath()).fileName().toLatin1(); }

class Socket {
 public:
  Socket() { m_socket.bind(QHostAddress::LocalHost, 0); }
  int port() const { return m_socket.localPort(); }
  void send(const QByteArray& datagram, int toPort) {
    m_socket.writeDatagram(datagram, QHostAddress::LocalHost, quint16(toPort));
  }
  void sendText(const QByteArray& text, int toPort) { send(frame(text), toPort); }
  // The next datagram, or an empty array after two seconds.
  QByteArray next(int timeoutMs = 2000) {
    if (!m_socket.hasPendingDatagrams() &&
        !QTest::qWaitFor([this] { return m_socket.hasPendingDatagrams(); }, timeoutMs))
      return {};
    return m_socket.receiveDatagram().data();
  }
  bool pending() { return m_socket.hasPendingDatagrams(); }
  // The datagrams, in order, up to the one given (or until none comes for
  // two seconds).
  QList<QByteArray> until(const QByteArray& last) {
    QList<QByteArray> out;
    for (;;) {
      const QByteArray d = next();
      if (d.isEmpty()) return out;
      out << d;
      if (d == last) return out;
    }
  }

 private:
  QUdpSocket m_socket;
};

}  // namespace peer
