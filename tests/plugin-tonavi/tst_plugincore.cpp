/*
 * Tests PlugInCore's timing and relay rules with a fake view and a manager the test drives by
 * hand. Each case gets a new FakeView, PlugInCore and Manager from init. startManaged lets the
 * core announce itself and can answer it. The cases then call tick(), digit() and levelReport()
 * directly and inspect what the view recorded and what reached the manager. Ticks are counted one
 * by one in ticksToEnd, so the expected end points are exact: the 11th tick without an answer, the
 * 21st without a keep-alive, and the 16th when keep-alives are too far apart.
 */
#include <QSignalSpy>
#include <QtTest>

#include "platform/MessageBox.h"
#include "platform/TonaviMessages.h"
#include "plugin-tonavi/PlugInCore.h"
#include "tests/common/TestBase.h"

namespace {
// Stores each request from the core as plain state for the cases to read. caption starts at
// Desativar so a case can see whether the core changed it.
class FakeView : public PlugInView {
 public:
  bool checked = false;
  bool visible = false;
  QString caption = QStringLiteral("Desativar");
  QString digit;
  QString sequence;
  QList<MessageBox::Shown> boxes;
  bool ended = false;

  bool warningsChecked() override { return checked; }
  void hideWindow() override { visible = false; }
  void showWindow() override { visible = true; }
  void setOnOffCaption(const QString& c) override { caption = c; }
  void showDigit(const QString& d) override { digit = d; }
  void setSequenceText(const QString& t) override { sequence = t; }
  void insertSequence(const QString& t) override { sequence += t; }
  void showBox(const QString& text, int style, const QString& title) override { boxes.append({text, style, title}); }
  void endPlugIn() override { ended = true; }
};

// The manager's end of the socket, driven by the test.
class Manager : public QObject {
 public:
  MessageServer server;
  QPointer<MessageChannel> channel;
  QList<LocalMessage> got;

  bool listen() {
    // Keeps the newest channel in a QPointer, which becomes null if the channel is freed, and
    // collects every message it receives in got.
    connect(&server, &MessageServer::newChannel, this, [this](MessageChannel* c) {
      c->setParent(this);  // handed over: ours to free
      channel = c;
      connect(c, &MessageChannel::received, this, [this](const LocalMessage& m) { got << m; });
    });
    return server.listen(Tonavi::managerSocketPath());
  }
  // Flushes at once so the bytes are on the socket before the case starts waiting.
  void send(const LocalMessage& m) {
    channel->send(m);
    channel->flush();
  }
  // The records other than heartbeats, as text.
  QStringList records() const {
    QStringList out;
    for (const LocalMessage& m : got) {
      // Only data records count; heartbeats are left to heartbeats(). An empty digit text is shown
      // as '' so it stays visible in the list.
      if (m.kind != LocalMessage::Data || m.wParam == Tonavi::Heartbeat) continue;
      if (m.wParam == Tonavi::Clear) out << QStringLiteral("CLEAR");
      if (m.wParam == Tonavi::Digit)
        out << (Tonavi::recordText(m).isEmpty() ? QStringLiteral("''") : Tonavi::recordText(m));
      if (m.wParam == Tonavi::Level) out << QStringLiteral("L") + Tonavi::recordText(m);
    }
    return out;
  }
  QList<qint32> heartbeats() const {
    QList<qint32> out;
    qint32 v = 0;
    // heartbeatValue is true only for heartbeat records, so other messages are skipped and the
    // counters keep their order.
    for (const LocalMessage& m : got)
      if (Tonavi::heartbeatValue(m, &v)) out << v;
    return out;
  }
};
}  // namespace

class TstPlugInCore : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir m_runtime;
  std::unique_ptr<FakeView> m_view;
  std::unique_ptr<PlugInCore> m_core;
  std::unique_ptr<Manager> m_manager;

  // A plug-in announced to a listening manager; answered when asked.
  void startManaged(bool answer) {
    QVERIFY(m_manager->listen());
    m_core->announce(Tonavi::managerSocketPath());
    QTRY_VERIFY(!m_manager->got.isEmpty());
    // The hello is taken off got, so later checks see only what follows it. It must be the start
    // message with this process id in wParam and 0 in lParam; the answer's lParam, 777, becomes
    // manager().
    const LocalMessage hello = m_manager->got.takeFirst();
    QCOMPARE(hello.name, Tonavi::kStart);
    QCOMPARE(hello.wParam, qint64(::getpid()));
    QCOMPARE(hello.lParam, 0);
    if (!answer) return;
    m_manager->send(LocalMessage::registered(Tonavi::kStart, 0, 777));
    QTRY_COMPARE(m_core->manager(), 777);
  }
  void keepAlive(Tonavi::Mode mode = Tonavi::CallerId) {
    m_manager->send(Tonavi::keepAlive(mode));
    // watchdogCounter reaching 5 is the sign that the keep-alive was taken.
    QTRY_COMPARE(m_core->watchdogCounter(), 5);
  }
  // Ticks until the plug-in ends; the tick count, or 0 when it did not end.
  int ticksToEnd(int most) {
    // processEvents after each tick lets messages and anything posted by the tick go through
    // before ended is read. The count starts at 1, so a return of 11 means the eleventh tick ended
    // the plug-in.
    for (int i = 1; i <= most; ++i) {
      m_core->tick();
      QCoreApplication::processEvents();
      if (m_view->ended) return i;
    }
    return 0;
  }

 private slots:
  void initTestCase() { qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8()); }
  void init() {
    m_view = std::make_unique<FakeView>();
    m_core = std::make_unique<PlugInCore>(m_view.get());
    m_manager = std::make_unique<Manager>();
  }
  void cleanup() {
    // The core goes first, while the manager's end of the socket still exists.
    m_core.reset();
    m_manager.reset();
  }

  // With nobody listening, the eleventh tick ends the plug-in with one critical box. The extra
  // tick afterwards checks that ending happens only once.
  void noManagerEndsAtTick11() {
    m_core->announce(Tonavi::managerSocketPath());  // nobody listens
    QCOMPARE(ticksToEnd(30), 11);
    QCOMPARE(m_view->boxes.size(), 1);
    QCOMPARE(m_view->boxes[0].style, int(MessageBox::Critical));
    QCOMPARE(m_view->boxes[0].title, QStringLiteral("tonavi - Quelt Zurevavidu"));
    QVERIFY(m_view->boxes[0].text.startsWith(
        QStringLiteral("Este PlugIn deverá ser ativado atravéz de um aplicativo gerenciador... \r")));
    // Once ended, the timer's late ticks change nothing.
    m_core->tick();
    QCOMPARE(m_view->boxes.size(), 1);
  }

  // An announce that gets no answer also ends at the eleventh tick, and no heartbeat is sent
  // before an answer.
  void unansweredAnnounceEndsAtTick11() {
    startManaged(false);
    QCOMPARE(ticksToEnd(30), 11);
    QVERIFY(m_manager->heartbeats().isEmpty());
  }

  void noKeepAliveEndsAtTick21_data() {
    QTest::addColumn<bool>("checked");
    QTest::newRow("warnings off: no box") << false;
    QTest::newRow("warnings on: exclamation box") << true;
  }
  // Once answered, each tick sends one heartbeat counting up from 1, and without a keep-alive the
  // 21st tick ends the plug-in. The exclamation box appears only when warnings are checked.
  void noKeepAliveEndsAtTick21() {
    QFETCH(bool, checked);
    m_view->checked = checked;
    startManaged(true);
    QCOMPARE(ticksToEnd(40), 21);
    QCOMPARE(m_view->boxes.size(), checked ? 1 : 0);
    if (checked) {
      QCOMPARE(m_view->boxes[0].style, int(MessageBox::Exclamation));
      QVERIFY(m_view->boxes[0].text.endsWith(QStringLiteral("Por isto, o tonavi também foi finalizado!")));
    }
    QList<qint32> expected;
    for (int i = 1; i <= 21; ++i) expected << i;
    QTRY_COMPARE(m_manager->heartbeats(), expected);
  }

  void keepAliveSpacing_data() {
    QTest::addColumn<int>("every");
    QTest::addColumn<int>("endsAt");  // ticks after the first keep-alive, 0: never
    QTest::newRow("15 ticks apart survive") << 15 << 0;
    QTest::newRow("16 ticks apart do not") << 16 << 16;
  }
  void keepAliveSpacing() {
    QFETCH(int, every);
    QFETCH(int, endsAt);
    startManaged(true);
    keepAlive();
    int ended = 0;
    // Tick t either ends the plug-in or, every 'every' ticks, is followed by a keep-alive. With
    // 16, the sixteenth tick ends it before the keep-alive due then is sent. With 15, each
    // keep-alive comes in time and all 60 ticks pass.
    for (int t = 1; t <= 60 && !ended; ++t) {
      if (ticksToEnd(1))
        ended = t;
      else if (t % every == 0)
        keepAlive();
    }
    QCOMPARE(ended, endsAt);
    // No box appears, because FakeView leaves warnings unchecked.
    QVERIFY(m_view->boxes.isEmpty());
  }

  // One tick, then close. When close is taken the caption switches to &Ativar, and the third tick
  // after that ends the plug-in.
  void closeEndsAtThirdTick() {
    startManaged(true);
    keepAlive();
    m_core->tick();
    m_manager->send(LocalMessage::registered(Tonavi::kClose, 0, 0));
    QTRY_COMPARE(m_view->caption, QStringLiteral("&Ativar"));
    QCOMPARE(ticksToEnd(10), 3);
  }

  // A config before the third tick shows the window, and the third tick hides it again. A config
  // that comes later keeps the window shown through the next tick.
  void configEarlyIsHiddenAgain() {
    startManaged(true);
    m_core->tick();
    m_manager->send(LocalMessage::registered(Tonavi::kConfig, 0, 0));
    QTRY_VERIFY(m_view->visible);
    m_core->tick();  // third tick
    QVERIFY(!m_view->visible);
    m_core->tick();
    m_manager->send(LocalMessage::registered(Tonavi::kConfig, 0, 0));
    QTRY_VERIFY(m_view->visible);
    m_core->tick();
    QVERIFY(m_view->visible);
  }

  // Before the manager answered, its keep-alives, settings and close
  // messages are not taken.
  void nothingTakenBeforeTheAnswer() {
    startManaged(false);
    m_core->tick();
    m_manager->send(Tonavi::keepAlive(Tonavi::CallerId));
    m_manager->send(LocalMessage::registered(Tonavi::kConfig, 0, 0));
    m_manager->send(LocalMessage::registered(Tonavi::kClose, 0, 0));
    // The answer comes after them on the same socket: once it is taken,
    // they were read and left alone.
    m_manager->send(LocalMessage::registered(Tonavi::kStart, 0, 777));
    QTRY_COMPARE(m_core->manager(), 777);
    // watchdogCounter stays at 1, not the 5 a taken keep-alive gives. The window stays hidden, the
    // core keeps running and the caption is unchanged.
    QCOMPARE(m_core->watchdogCounter(), 1);
    QVERIFY(!m_view->visible);
    QVERIFY(!m_core->ended());
    QCOMPARE(m_view->caption, QStringLiteral("Desativar"));
  }

  // The rows follow the relay rule the expectations show. A or B opens a sequence with a CLEAR,
  // and its digits are relayed up to C or D. # or * close the sequence as an empty text and empty
  // the box. Digits outside a sequence are only shown. In detector mode every digit goes out, with
  // # sent as empty.
  void sequences_data() {
    QTest::addColumn<bool>("keepAlive");
    QTest::addColumn<bool>("detectorMode");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QString>("sequenceBox");
    QTest::newRow("A123C") << true << false << "A123C" << QStringList{"CLEAR", "A", "1", "2", "3", "C"}
                           << " - CLEAR BUFFERA123C";
    QTest::newRow("after # a B..D sequence")
        << true << false << "#B45D" << QStringList{"CLEAR", "B", "4", "5", "D"} << " - CLEAR BUFFERB45D";
    QTest::newRow("# closing goes as an empty text")
        << true << false << "A12#" << QStringList{"CLEAR", "A", "1", "2", "''"} << "";
    QTest::newRow("* closing too") << true << false << "B9*" << QStringList{"CLEAR", "B", "9", "''"} << "";
    QTest::newRow("digits outside a sequence") << true << false << "123" << QStringList{} << "";
    QTest::newRow("digits after the end mark")
        << true << false << "A1C55" << QStringList{"CLEAR", "A", "1", "C"} << " - CLEAR BUFFERA1C";
    QTest::newRow("detector mode relays all") << true << true << "12#3" << QStringList{"1", "2", "''", "3"} << "3";
    // Without a keep-alive only the CLEAR goes out, yet the box still shows the whole sequence.
    QTest::newRow("nothing before the first keep-alive")
        << false << false << "A123C" << QStringList{"CLEAR"} << " - CLEAR BUFFERA123C";
  }
  void sequences() {
    QFETCH(bool, keepAlive);
    QFETCH(bool, detectorMode);
    QFETCH(QString, digits);
    startManaged(true);
    if (keepAlive) this->keepAlive(detectorMode ? Tonavi::DetectorMode : Tonavi::CallerId);
    for (QChar c : digits) m_core->digit(c.toLatin1());
    m_manager->send(LocalMessage::registered(Tonavi::kConfig, 0, 0));  // a marker: all before it has come
    QTRY_VERIFY(m_view->visible);
    QFETCH(QStringList, records);
    // QTRY is used because the records still have to cross the socket.
    QTRY_COMPARE(m_manager->records(), records);
    QTEST(m_view->sequence, "sequenceBox");
    // The digit box always shows the last digit, whatever became of the sequence.
    QCOMPARE(m_view->digit, digits.right(1));
  }

  // A run of zeros is sent once: 0, 0, 0 gives a single L0. 123 goes out as L12, and the two
  // trailing zeros become one L0 once the tick flushes what was held.
  void levelReports() {
    startManaged(true);
    const QList<int> levels{3, 5, 0, 0, 0, 2, 123, 0, 0};
    for (int l : levels) m_core->levelReport(l, QString::number(l));
    m_core->tick();  // flushes
    QTRY_COMPARE(m_manager->records(), (QStringList{"L3", "L5", "L0", "L2", "L12", "L0"}));
  }
};

FRUMENTO_TEST_MAIN(TstPlugInCore)
#include "tst_plugincore.moc"
