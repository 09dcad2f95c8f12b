/*
 * Tests the length-prefixed frames carried over the local socket and the checks around them. A
 * LocalFrames::Reader is fed chunks and drained with next(), counting how many messages come out
 * and whether it ends up broken. Other cases encode messages, read them back and check the byte
 * layout of the plug-in's records. Pair joins a MessageServer to a raw QLocalSocket, so the test
 * can write bytes no MessageChannel would send; this checks that bad input closes only that
 * connection and that a flood of frames arrives whole. The last cases fork a process under other
 * user ids and tamper with the private runtime folder, and expect both to be refused.
 */
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLocalSocket>
#include <QSignalSpy>
#include <QtTest>
#include <cerrno>
#include <cstring>

#include "platform/LocalMessages.h"
#include "platform/TonaviMessages.h"
#include "tests/common/TestBase.h"

namespace {
// Builds a four-byte little-endian length prefix by hand, so the tests can forge lengths the
// encoder would never write. For example, le32(0x15) gives the bytes 15 00 00 00, the same layout
// roundTrip expects for heartbeatRecord(21).
QByteArray le32(quint32 v) {
  QByteArray b(4, '\0');
  for (int i = 0; i < 4; ++i) b[i] = char((v >> (8 * i)) & 0xFF);
  return b;
}

// Owns whatever the server hands over. A newer newChannel frees the previous channel, so only the
// latest stays, and the destructor frees that one before the members are destroyed.
struct Pair {
  MessageServer server;
  MessageChannel* serverSide = nullptr;  // handed over by newChannel: ours
  QLocalSocket raw;
  Pair() {
    QObject::connect(&server, &MessageServer::newChannel, [this](MessageChannel* c) {
      delete serverSide;
      serverSide = c;
    });
  }
  ~Pair() { delete serverSide; }
};
}  // namespace

class TstFraming : public QObject {
  Q_OBJECT
 private:
  // Temporary folder used as the runtime directory for every case; it is removed together with the
  // test object.
  QTemporaryDir m_runtime;

  // A server in the private folder and a raw client socket connected to it.
  bool connectRaw(Pair* p) {
    const QString path = Tonavi::managerSocketPath();
    if (!p->server.listen(path)) return false;
    p->raw.connectToServer(path);
    if (!p->raw.waitForConnected(kTestWaitMs)) return false;
    // Being connected on the client side does not mean being accepted. The test waits until
    // newChannel has run and serverSide is set, so the caller can attach spies to it.
    return QTest::qWaitFor([p] { return p->serverSide != nullptr; }, kTestWaitMs);
  }

 private slots:
  // Set once, before any case asks for a path, so the paths looked up from XDG_RUNTIME_DIR point
  // into m_runtime rather than the user's own folder.
  void initTestCase() { qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8()); }

  void reader_data() {
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<int>("messages");
    QTest::addColumn<bool>("broken");
    const QByteArray start = LocalFrames::encode(LocalMessage::registered(Tonavi::kStart, 42, 0));
    const QByteArray digit = LocalFrames::encode(Tonavi::digitRecord('5'));
    const QByteArray empty = LocalFrames::encode(LocalMessage::record(0, 1, QByteArray()));
    QList<QByteArray> bytes;
    // Splits start + digit into one-byte chunks, so each byte is fed on its own and both frames
    // are completed only by their last bytes.
    for (char c : start + digit) bytes << QByteArray(1, c);
    QTest::newRow("one frame") << QList<QByteArray>{start} << 1 << false;
    QTest::newRow("byte by byte") << bytes << 2 << false;
    QTest::newRow("two frames in one piece") << QList<QByteArray>{start + digit} << 2 << false;
    QTest::newRow("record without data") << QList<QByteArray>{empty} << 1 << false;
    // Three bytes are fewer than a length prefix, so the reader yields no message but is not
    // broken; it just waits for more.
    QTest::newRow("header only") << QList<QByteArray>{start.left(3)} << 0 << false;
    // A zero length is refused at once, and the good frame after it is never delivered.
    QTest::newRow("zero length") << QList<QByteArray>{le32(0) + start} << 0 << true;
    // The good frame is delivered first. The length 0xFFFFFFFF that follows breaks the reader even
    // though none of its body arrives.
    QTest::newRow("huge length") << QList<QByteArray>{start + le32(0xFFFFFFFF)} << 1 << true;
    // Only the prefix is sent, so kMaxFrame + 1 must be refused from the length alone.
    QTest::newRow("just over the limit") << QList<QByteArray>{le32(LocalFrames::kMaxFrame + 1)} << 0 << true;
    QTest::newRow("unknown kind") << QList<QByteArray>{le32(3) + QByteArray("\x07xy")} << 0 << true;
    // le32(2 + 2 + 16) declares a 20-byte body and exactly 20 bytes follow. The frame is therefore
    // complete, and only its contents can make it fail.
    QTest::newRow("name with a control character") << QList<QByteArray>{le32(2 + 2 + 16) +
                                                                        QByteArray("\x01\x02"
                                                                                   "a\n",
                                                                                   4) +
                                                                        QByteArray(16, '\0')}
                                                   << 0 << true;
    QTest::newRow("name longer than its frame") << QList<QByteArray>{le32(2 + 2 + 16) +
                                                                     QByteArray("\x01\x09"
                                                                                "ab",
                                                                                4) +
                                                                     QByteArray(16, '\0')}
                                                << 0 << true;
    QTest::newRow("record shorter than its header") << QList<QByteArray>{le32(5) + QByteArray("\x02"
                                                                                              "abcd")}
                                                    << 0 << true;
    // The good frame counts. The text behind it is not a frame and breaks the reader.
    QTest::newRow("garbage after a good frame")
        << QList<QByteArray>{start + QByteArray("GET / HTTP/1.1\r\n\r\n")} << 1 << true;
  }
  // Drains the reader after every chunk and counts across all chunks, so a message split over
  // chunks counts once it completes. broken() is read only after the last chunk.
  void reader() {
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(int, messages);
    QFETCH(bool, broken);
    LocalFrames::Reader r;
    int got = 0;
    for (const QByteArray& c : chunks) {
      r.feed(c);
      LocalMessage m;
      while (r.next(&m) == LocalFrames::Reader::Message) ++got;
    }
    QCOMPARE(got, messages);
    QCOMPARE(r.broken(), broken);
  }

  // All four frames go into one reader before any is read. This also checks that frames sent back
  // to back are split at the right places and come out in order, equal to what was sent.
  void roundTrip() {
    const QList<LocalMessage> sent{LocalMessage::registered(Tonavi::kClose, -1, 1234567890123),
                                   Tonavi::heartbeatRecord(21), Tonavi::clearRecord(),
                                   Tonavi::levelRecord(QStringLiteral("123"))};
    LocalFrames::Reader r;
    for (const auto& m : sent) r.feed(LocalFrames::encode(m));
    for (const auto& m : sent) {
      LocalMessage got;
      QCOMPARE(r.next(&got), LocalFrames::Reader::Message);
      QCOMPARE(got, m);
    }
    // The plug-in's records as the manager reads them.
    QCOMPARE(Tonavi::clearRecord().data.size(), 13);
    // The three-character level text is expected back as 12.
    QCOMPARE(Tonavi::recordText(Tonavi::levelRecord(QStringLiteral("123"))), QStringLiteral("12"));
    // '#' is expected as two zero bytes; any other digit as the character followed by one zero
    // byte.
    QCOMPARE(Tonavi::digitRecord('#').data, QByteArray(2, '\0'));
    QCOMPARE(Tonavi::digitRecord('7').data, QByteArray("7\0", 2));
    qint32 counter = 0;
    QVERIFY(Tonavi::heartbeatValue(Tonavi::heartbeatRecord(21), &counter));
    QCOMPARE(counter, 21);
    // 21 is 0x15, so the counter is expected as four little-endian bytes, matching le32(21).
    QCOMPARE(Tonavi::heartbeatRecord(21).data, QByteArray("\x15\0\0\0", 4));
  }

  // A peer that sends what is not a frame is cut off; the server goes on.
  void garbageClosesOnlyThatConnection_data() {
    // Each row is written after a good digit frame, so the channel delivers one message before the
    // bad bytes end the connection.
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("text") << QByteArray("hello there, manager\n");
    QTest::newRow("huge frame") << le32(0x7FFFFFFF) + QByteArray(100, 'x');
    QTest::newRow("random bytes") << QByteArray::fromHex("00000002ffff0102030405060708090a");
  }
  void garbageClosesOnlyThatConnection() {
    QFETCH(QByteArray, bytes);
    Pair p;
    QVERIFY(connectRaw(&p));
    QSignalSpy received(p.serverSide, &MessageChannel::received);
    QSignalSpy closed(p.serverSide, &MessageChannel::disconnected);
    // The good frame and the bad bytes go out in one write. received must still count 1 even
    // though the connection is then dropped.
    p.raw.write(LocalFrames::encode(Tonavi::digitRecord('1')) + bytes);
    QVERIFY(closed.wait(kTestWaitMs));
    QCOMPARE(received.size(), 1);
    QTRY_COMPARE(p.raw.state(), QLocalSocket::UnconnectedState);

    // A second server and a full MessageChannel client show that new connections still work on
    // that path. peer() reports this process because both ends live here.
    Pair again;
    again.server.listen(Tonavi::managerSocketPath());
    MessageChannel* client = MessageChannel::connectTo(Tonavi::managerSocketPath(), this);
    QTRY_VERIFY(client->isConnected());
    QCOMPARE(client->peer().pid, ::getpid());
    delete client;
  }

  // Many small frames at once arrive whole and in order.
  void floodOfFrames() {
    Pair p;
    QVERIFY(connectRaw(&p));
    QList<qint32> got;
    connect(p.serverSide, &MessageChannel::received, this, [&got](const LocalMessage& m) {
      qint32 v = 0;
      if (Tonavi::heartbeatValue(m, &v)) got << v;
    });
    QByteArray all;
    // All 20000 frames go out in one write, so a single read on the server may hold many frames
    // and end in the middle of one. First 0 and last 19999 check the order; the count shows that
    // none were lost.
    for (int i = 0; i < 20000; ++i) all += LocalFrames::encode(Tonavi::heartbeatRecord(i));
    p.raw.write(all);
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), 20000, 10000);
    QCOMPARE(got.first(), 0);
    QCOMPARE(got.last(), 19999);
    QVERIFY(p.serverSide->isConnected());
  }

  // Another user's process that reaches the socket is turned away.
  void otherUserIsRefused() {
    if (::geteuid() != 0) QSKIP("connecting as another user needs root");
    // The folder and the socket are opened to everyone so file modes cannot stop the other user;
    // only the server's own check can refuse it.
    QTemporaryDir open;
    ::chmod(QFile::encodeName(open.path()).constData(), 0777);
    const QString path = open.filePath(QStringLiteral("s"));
    MessageServer server;
    QVERIFY(server.listen(path));
    ::chmod(QFile::encodeName(path).constData(), 0777);
    QSignalSpy accepted(&server, &MessageServer::newChannel);
    const QByteArray native = QFile::encodeName(path);
    // The child uses only plain system calls and leaves through _exit, so this copy of the Qt
    // process never runs its destructors or exit handlers. Its exit code tells the parent what
    // happened.
    const pid_t child = ::fork();
    if (child == 0) {
      // The group is set first, because once setuid gives up root, setgid is no longer allowed.
      // Exit code 2 means the ids could not be changed.
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      // Copies at most one byte less than sun_path; the zeroed addr keeps the path terminated.
      std::strncpy(addr.sun_path, native.constData(), sizeof addr.sun_path - 1);
      if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ::_exit(3);
      // A valid start frame, so a refusal cannot come from bad framing. MSG_NOSIGNAL makes a send
      // to a closed peer fail with EPIPE instead of raising a SIGPIPE that would kill the child.
      const QByteArray frame = LocalFrames::encode(LocalMessage::registered(Tonavi::kStart, 1, 0));
      // The server closes the connection: the write meets the closed end
      // when the refusal came first, else the read sees it.
      if (::send(fd, frame.constData(), frame.size(), MSG_NOSIGNAL) != frame.size())
        ::_exit(errno == EPIPE || errno == ECONNRESET ? 0 : 4);
      // A read that returns 0 or fails means the server closed the connection. Exit code 5 is used
      // only if the server sent data back.
      char c;
      ::_exit(::read(fd, &c, 1) <= 0 ? 0 : 5);
    }
    int status = 0;
    // waitpid with WNOHANG inside qWaitFor keeps the event loop turning, so the server can take
    // and refuse the child's connection. A blocking wait would stall the server.
    QVERIFY(QTest::qWaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 5000));
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    // newChannel never fired, so no channel was handed out for the refused peer.
    QCOMPARE(accepted.size(), 0);
  }

  // Expects the folder to be made with mode 0700. Once others can read it, or once it is a
  // symbolic link, it must be refused with a reason, and managerSocketPath must then give an empty
  // path.
  void runtimeFolderIsPrivate() {
    QString error;
    const QString folder = privateRuntimeFolder(&error);
    QVERIFY2(!folder.isEmpty(), qPrintable(error));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0700u);
    // Opened up by someone: refused rather than used.
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    QVERIFY(privateRuntimeFolder(&error).isEmpty());
    QVERIFY(error.contains(QString::fromUtf8("aberta a outros usuários")));
    QVERIFY(Tonavi::managerSocketPath().isEmpty());
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    // A link in its place is refused too.
    QTemporaryDir elsewhere;
    // The folder is replaced by a link to another folder of this user.
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(QFile::link(elsewhere.path(), folder));
    QVERIFY(privateRuntimeFolder(&error).isEmpty());
    // QFile::remove deletes the link itself, not the folder it points to. The next call, with no
    // error pointer, must then give a usable folder again.
    QFile::remove(folder);
    QVERIFY(!privateRuntimeFolder().isEmpty());
  }
};

FRUMENTO_TEST_MAIN(TstFraming)
#include "tst_framing.moc"
