#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <exception>
#include <functional>

class QSocketNotifier;

// What the repeater raises: a failed send ("Erro #3820 ...") or a local
// port that cannot be bound ("#3815 ..."). The holder lets it reach the
// program's exception handler.
class RepeaterError : public std::exception {
 public:
  explicit RepeaterError(QString message, QString cause = {})
      : m_message(std::move(message)), m_cause(std::move(cause)), m_what(m_message.toUtf8()) {}
  const QString& message() const { return m_message; }
  // Why a send failed (the system's reason, or what was wrong with the
  // destination or the text); empty for other errors.
  const QString& cause() const { return m_cause; }
  const char* what() const noexcept override { return m_what.constData(); }

 private:
  QString m_message;
  QString m_cause;
  QByteArray m_what;
};

// The network end point of one telephone line: sends the line's events as
// 150-byte UDP text datagrams (Windows-1252) and decodes those of its peer.
// Host role (the line monitor) or client role (a program that listens to a
// line). Everything runs on the thread that owns it; the socket is read dry
// into a queue whenever it is readable, and the queued datagrams are decoded
// one at a time, each decoded event raised before the next is decoded, so
// events keep their order.
class TZeltoRepeater : public QObject {
  Q_OBJECT
 public:
  static constexpr int kDatagramSize = 150;
  static constexpr char kFiller = 'K';
  static constexpr int kAnnounceTries = 10;
  // Datagrams read but not yet decoded, at most.
  static constexpr int kQueueLength = 8192;
  static inline const QString kEmptyCaption = QStringLiteral("(00) 0000-0000");
  static inline const QString kSendError = QStringLiteral("Erro #3820 : TZeltoRepeater.SendData()");
  // The "#3815" text of local ports that cannot be bound: the component's
  // own for one port, one text naming them all for several.
  static QString busyPortMessage(const QList<int>& ports);
  // The ports a "#3815" text names, in its order.
  static QList<int> busyPorts(const QString& message);

  explicit TZeltoRepeater(QObject* parent = nullptr);
  ~TZeltoRepeater() override;

  int a0NumberLine() const { return m_numberLine; }
  void setA0NumberLine(int line);
  QString a1DDDLocal() const { return m_dddLocal; }
  void setA1DDDLocal(const QString& v) { m_dddLocal = v; }
  QString a2PlugInPath() const { return m_plugInPath; }
  void setA2PlugInPath(const QString& v) { m_plugInPath = v; }
  QString a3Remote_IP() const { return m_remoteIp; }
  void setA3Remote_IP(const QString& v) { m_remoteIp = v; }
  int a4Remote_Port() const { return m_remotePort; }
  void setA4Remote_Port(int v) { m_remotePort = v; }
  int a5Local_Port() const { return m_localPort; }
  // A new value closes the port and opens the new one (0: one the system
  // chooses); the same value opens it again when it did not open. Throws
  // RepeaterError "#3815..." when the port is taken.
  void setA5Local_Port(int port);
  QString a6Local_IP() const { return m_localIp; }
  void setA6Local_IP(const QString& v) { m_localIp = v; }
  bool a7Calling() const { return m_calling; }
  // True sends the handshake datagram (when not connected), False the
  // hang-up datagram (when connected). Throws RepeaterError on a failed send.
  void setA7Calling(bool calling);
  bool a8InternetAcess() const { return m_internetAccess; }
  void setA8InternetAcess(bool v) { m_internetAccess = v; }
  bool a9HostZelto() const { return m_host; }
  void setA9HostZelto(bool v) { m_host = v; }

  // Sends one framed message to the destination; nothing while not
  // connected or while the port is closed. Throws RepeaterError when the
  // send fails or the message does not fit in one datagram.
  void SendData(const QString& text);
  // Whether SendData can send the text in one datagram.
  static bool fits(const QString& text);
  // "address:port": sets the destination and calls.
  bool Connect(const QString& address, int line);
  void SetConnected(quint8 value) { m_connected = value == 1; }

  bool connected() const { return m_connected; }
  bool portOpen() const;
  bool announcing() const { return m_announcing; }
  int announceTries() const { return m_announceTries; }
  bool handshakeFlag() const { return m_handshakeFlag; }
  // The display of the last caller ("(area) number").
  QString caption() const { return m_caption; }
  bool displayEnabled() const { return m_displayEnabled; }

  // Addresses besides this computer's and the destination from which
  // datagrams are taken (the line's configured destinations).
  void setPeers(const QStringList& addresses);
  // This computer (127.0.0.1 or one of its own addresses), the destination,
  // the address last called or a peer. Datagrams from anyone else are
  // dropped unread.
  bool acceptsFrom(const QHostAddress& sender) const;
  // The sender of the last datagram decoded: that of the event being raised.
  QHostAddress eventSender() const { return m_eventSender; }

  // The once-a-second announce and address watch; run by the monitor
  // timer, which tests may stop to tick it themselves.
  void monitorTick();
  void setMonitorTimerActive(bool active);

  // Reads this computer's name and address; false when it cannot. The
  // default takes the first IPv4 address of a running, non-loopback
  // network interface.
  using AddressReader = std::function<bool(QString* hostName, QString* address)>;
  static void setAddressReader(AddressReader reader);
  static bool readHostAddress(QString* hostName, QString* address);
  // Through the reader set (the default one unless a test set its own).
  static bool hostAddress(QString* hostName, QString* address);
  // Address the port is bound on (every IPv4 interface unless set).
  static void setListenAddress(const QHostAddress& address);

 signals:
  void a0OnDataFriends(const QString& vFilter, const QString& vLine, const QString& vDate, const QString& vOpr,
                       const QString& vDDD, const QString& vPhone, const QString& vName, const QString& vCity,
                       const QString& vCountry, const QString& vTimeInit, const QString& vStatus);
  void a1OnHandShake(const QString& remoteIp, const QString& remotePort);
  void a2DetectPhone(const QString& line, const QString& tipo, const QString& ddd, const QString& phone);
  void a3OnFormatPhone(const QString& line, const QString& phoneFormat, bool dtmf, bool fsk);
  void a4OnKeyEvent(const QString& line, const QString& key);
  void a5OnFileRec(const QString& line, const QString& fileName, const QString& duraction);
  void a6OnRing(const QString& line, int ringCount);
  void a7OnAllEvents(const QString& texto);
  void a8OnSTatusEvent(const QString& line, const QString& status);
  void a9OnIndexPhone(const QString& line, const QString& indexPhone);
  void a9OnIPMonitor(const QString& ipLocal);
  void OnOpenPort(int portLocal);
  void OnClosePort(int portLocal);
  // The display's change event (a caller record was shown).
  void OnChange();
  // A send or port failure inside the component's own timers, where it
  // cannot be thrown to a caller.
  void failure(const QString& message);

 private:
  enum Kind {
    None = 0,
    Text = 1,
    HandShake = 2,
    IpRemoved = 3,
    Record = 4,
    KeyInit = 5,
    Key = 6,
    FormatDtmf = 7,
    FormatFsk = 8,
    IndexPhone = 9,
    DetectPhone = 10,
    DialTone = 11,
    Dialling = 12,
    OffHook = 13,
    CallerFsk = 14,
    CallerDtmf = 15,
    Ring = 16,
    RecStart = 17,
    RecStop = 18
  };

  void openPort(int port);
  void closePort();
  void readPending();
  void takeNext();
  void receive(const QByteArray& datagram, const QHostAddress& sender);
  void parseHandshake(const QString& text);
  void decode(const QString& message);
  void setPending(Kind kind, const QString& value = {}, const QString& value2 = {});
  void deliver();
  void sendRaw(const QByteArray& datagram);
  QString lineWord(const QString& suffix) const;
  void readLocalAddress();
  void readOwnAddresses();

  int m_numberLine = 1;
  QString m_dddLocal;
  QString m_plugInPath;
  QString m_remoteIp = QStringLiteral("127.0.0.1");
  int m_remotePort = 0;
  int m_localPort = 0;
  QString m_localIp;
  bool m_calling = false;
  bool m_internetAccess = false;
  bool m_host = false;

  // The bound UDP socket, read when the notifier says it is readable.
  int m_fd = -1;
  QSocketNotifier* m_readable = nullptr;
  bool m_connected = false;
  bool m_announcing = false;
  int m_announceTries = 0;
  bool m_handshakeFlag = false;
  QList<QHostAddress> m_peers;
  // This computer's addresses, read at creation and by the monitor timer.
  QList<QHostAddress> m_ownAddresses;
  // The destination as an address, kept while its text stays the same.
  mutable QString m_destinationText;
  mutable QHostAddress m_destination;
  // The address of the last Connect.
  QHostAddress m_called;
  QHostAddress m_eventSender;
  struct Received {
    QByteArray datagram;
    QHostAddress sender;
  };
  std::deque<Received> m_queue;

  Kind m_pendingKind = None;
  QString m_pendingValue;
  QString m_pendingValue2;
  QString m_pendingLine;
  bool m_delivering = false;
  bool m_reading = false;
  bool m_takeQueued = false;
  QString m_slots[21];

  QString m_caption = kEmptyCaption;
  bool m_displayEnabled = false;

  QTimer m_monitorTimer;
  QTimer m_eventTimer;
};
