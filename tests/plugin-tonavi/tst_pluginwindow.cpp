/*
 * Tests PlugInWindow against a FakeBackend that plays a prepared sound and a tick source fired by
 * hand. startWindow opens a manager socket that answers at once with id 99 and a keep-alive, then
 * starts the window and waits for that answer. The cases press buttons and keys, read boxes by
 * object name, and check the settings store, the backend's opens and the message boxes shown. init
 * clears the stored settings and the message boxes, so no case sees another case's values. The
 * later cases check the layout at several font sizes, and that a second start of the program exits
 * at once while the instance lock is held.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QtTest>

#include "platform/InstanceLock.h"
#include "platform/MessageBox.h"
#include "platform/TonaviMessages.h"
#include "plugin-tonavi/DtmfSynth.h"
#include "plugin-tonavi/PlugInWindow.h"
#include "tests/common/TestBase.h"

namespace {
// Holds three devices, of which the first and third can record. open() logs every id asked for and
// fails while refuse is above zero. Otherwise it plays sound at speed through a new source and
// keeps a pointer to it in last, so a case can make that source fail later.
class FakeBackend : public AudioBackend {
 public:
  QList<AudioDeviceInfo> list{
      {QStringLiteral("Microfone"), true}, {QStringLiteral("Saída"), false}, {QStringLiteral("Linha"), true}};
  // The default sound is kSampleRate * 20 zero samples, which is twenty seconds of silence.
  std::vector<int16_t> sound = std::vector<int16_t>(kSampleRate * 20, 0);
  double speed = 1;
  QList<int> opened;
  QPointer<QObject> dummy;
  // Not owning: the unique_ptr returned by open() owns the source, so last is valid only while the
  // window keeps that source.
  ThreadedSource* last = nullptr;
  int refuse = 0;  // opens that fail from now on, as an input that is gone

  QList<AudioDeviceInfo> devices() override { return list; }
  std::unique_ptr<AudioSource> open(int id, QString* why) override {
    opened << id;
    if (refuse > 0) {
      --refuse;
      *why = QStringLiteral("não existe");
      return nullptr;
    }
    auto s = sampleSource(sound, speed);
    last = s.get();
    return s;
  }
};

template <class W>
W* child(QWidget* w, const char* name) {
  return w->findChild<W*>(QString::fromLatin1(name));
}
}  // namespace

class TstPlugInWindow : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir m_runtime;
  std::unique_ptr<FakeBackend> m_backend;
  std::unique_ptr<ManualTicks> m_ticks;
  std::unique_ptr<PlugInWindow> m_window;
  std::unique_ptr<MessageServer> m_server;
  QPointer<MessageChannel> m_manager;
  // Everything the manager received, from its first message on.
  QList<LocalMessage> m_received;

  // A window started up against a manager that answers at once.
  void startWindow() {
    m_server = std::make_unique<MessageServer>();
    QVERIFY(m_server->listen(Tonavi::managerSocketPath()));
    // Connected before startUp, so the window's first connection is answered at once with the
    // start answer, id 99, and a keep-alive. Every message the window sends is collected in
    // m_received.
    connect(m_server.get(), &MessageServer::newChannel, this, [this](MessageChannel* c) {
      c->setParent(m_server.get());  // handed over: freed with the server
      m_manager = c;
      connect(c, &MessageChannel::received, this, [this](const LocalMessage& m) { m_received << m; });
      c->send(LocalMessage::registered(Tonavi::kStart, 0, 99));
      c->send(Tonavi::keepAlive(Tonavi::CallerId));
    });
    m_window = std::make_unique<PlugInWindow>(m_backend.get(), m_ticks.get());
    // A save delay of 1 keeps the save step short, so waits on saving() end quickly.
    m_window->setSaveDelay(1);
    m_window->startUp(Tonavi::managerSocketPath());
    // manager() reading 99 means the start answer was taken.
    QTRY_COMPARE(m_window->core()->manager(), 99);
  }
  QString text(const char* name) {
    if (auto* e = child<QLineEdit>(m_window.get(), name)) return e->text();
    if (auto* b = child<QAbstractButton>(m_window.get(), name)) return b->text();
    // Returns a text that names the missing widget, so a failed compare shows which one it was.
    return QStringLiteral("<missing %1>").arg(QString::fromLatin1(name));
  }

 private slots:
  void initTestCase() { qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8()); }
  void init() {
    // Cleared before every case so values stored by an earlier case do not reach this one.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quelt"), QStringLiteral("tonavi")).clear();
    m_backend = std::make_unique<FakeBackend>();
    m_ticks = std::make_unique<ManualTicks>();
    // Resets the message boxes recorded so far, so the checks on MessageBox::shown() see only this
    // case's boxes.
    MessageBox::clear();
    m_received.clear();
  }
  void cleanup() {
    // The window goes before the server, while the manager's end of the socket still exists.
    m_window.reset();
    m_server.reset();
  }

  void startsHiddenAndCapturing_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::newRow("on/off") << "btnAtivar"
                            << "Desativar";
    QTest::newRow("status") << "txtStatus"
                            << "tonavi Ligado";
    QTest::newRow("sensitivity") << "txtSensibilidade"
                                 << "8";
    QTest::newRow("save") << "btnSalvar"
                          << "&Salvar";
    QTest::newRow("ok") << "btnOk"
                        << "&Ok";
    QTest::newRow("end") << "btnDesativarPlugIn"
                         << "&Desativar PlugIn";
    QTest::newRow("warnings") << "chkMostrarAvisos"
                              << "Sempre mostrar aviso de finalização forçada do tonavi";
  }
  // At start the window is hidden and capture runs on the first recordable input. The input list
  // holds only recordable devices and is disabled while capture runs.
  void startsHiddenAndCapturing() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    startWindow();
    QCOMPARE(text(name.toLatin1().constData()), caption);
    QVERIFY(!m_window->isVisible());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("tonavi - Quelt Sistemas"));
    QVERIFY(m_ticks->active());
    auto* devices = child<QComboBox>(m_window.get(), "cboDriver");
    QCOMPARE(devices->count(), 2);
    QCOMPARE(devices->currentText(), QStringLiteral("Microfone"));
    QVERIFY(!devices->isEnabled());
    QVERIFY(!child<QPushButton>(m_window.get(), "btnAtivar")->isVisible());
    // Backend id 0 is Microfone, the first entry of the device list.
    QCOMPARE(m_backend->opened, QList<int>{0});
  }

  // The arrows move the sensitivity one step, never out of 2 to 20.
  void sensitivityArrows_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("shown");
    QTest::newRow("up from 19 stops at 20") << "19" << QList<int>{Qt::Key_Up, Qt::Key_Up, Qt::Key_Up} << "20";
    QTest::newRow("down from 3 stops at 2") << "3" << QList<int>{Qt::Key_Down, Qt::Key_Down} << "2";
    QTest::newRow("up and down") << "8" << QList<int>{Qt::Key_Up, Qt::Key_Up, Qt::Key_Down} << "9";
  }
  // The stored sensitivity is written before start-up. Each arrow key moves it one step within 2
  // to 20; for example, 19 with three presses up gives 20, 20 and 20. The shown value must equal
  // the capture's own.
  void sensitivityArrows() {
    QFETCH(QString, stored);
    QFETCH(QList<int>, keys);
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quelt"), QStringLiteral("tonavi"))
        .setValue(QStringLiteral("Sensibilidade"), stored);
    startWindow();
    auto* bar = child<QScrollBar>(m_window.get(), "vsbSensibilidade");
    for (int k : keys) {
      QTest::keyClick(bar, Qt::Key(k));
      QCoreApplication::processEvents();
    }
    QTEST(text("txtSensibilidade"), "shown");
    QCOMPARE(QString::number(GetSensitivity(m_window->capture())), text("txtSensibilidade"));
  }

  // Saving while capturing on one input with another selected: the capture
  // stops, the values are stored and the capture restarts on the new input.
  void saveRestartsOnTheChosenInput() {
    startWindow();
    auto* devices = child<QComboBox>(m_window.get(), "cboDriver");
    // Index 1 in the list of recordable inputs is Linha, which is backend id 2. The store keeps
    // the list index, so Dispositivo becomes 1 while opened shows 2.
    devices->setCurrentIndex(1);
    child<QCheckBox>(m_window.get(), "chkMostrarAvisos")->setChecked(true);
    QTest::mouseClick(child<QPushButton>(m_window.get(), "btnSalvar"), Qt::LeftButton);
    // Right after the click the save is still running: capture is off, the button says to wait and
    // the input list is enabled again.
    QCOMPARE(text("btnAtivar"), QStringLiteral("Aguarde..."));
    QCOMPARE(text("txtStatus"), QStringLiteral("tonavi Desligado"));
    QVERIFY(devices->isEnabled());
    // saving() turns false once the values are stored and capture has restarted on the chosen
    // input.
    QTRY_VERIFY(!m_window->saving());
    QCOMPARE(text("btnAtivar"), QStringLiteral("Desativar"));
    QCOMPARE(text("txtStatus"), QStringLiteral("tonavi Ligado"));
    QCOMPARE(m_backend->opened, (QList<int>{0, 2}));
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quelt"), QStringLiteral("tonavi"));
    QCOMPARE(s.value(QStringLiteral("Dispositivo")).toString(), QStringLiteral("1"));
    QCOMPARE(s.value(QStringLiteral("Sensibilidade")).toString(), QStringLiteral("8"));
    // The values are stored as text, and the checked box is stored as 1.
    QCOMPARE(s.value(QStringLiteral("MostrarAvisos")).toString(), QStringLiteral("1"));
    QVERIFY(MessageBox::shown().isEmpty());
  }

  void failedSaveSaysSo() {
    startWindow();
    // The store's file cannot be written when a folder stands in its place.
    const QString file =
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quelt"), QStringLiteral("tonavi"))
            .fileName();
    QFile::remove(file);
    QVERIFY(QDir().mkpath(file));
    QTest::mouseClick(child<QPushButton>(m_window.get(), "btnSalvar"), Qt::LeftButton);
    QTRY_VERIFY(!m_window->saving());
    // The folder is removed before the checks, so a failed check does not leave it behind for
    // later cases.
    QDir(file).removeRecursively();
    const auto shown = MessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, QStringLiteral("Não foi possível gravar as configurações do tonavi."));
    // A failed save still restarts capture, so the button shows Desativar again.
    QCOMPARE(text("btnAtivar"), QStringLiteral("Desativar"));
  }

  void okHidesOrEnds() {
    startWindow();
    QSignalSpy finished(m_window.get(), &PlugInWindow::finished);
    // A config message from the manager shows the window.
    m_manager->send(LocalMessage::registered(Tonavi::kConfig, 0, 0));
    QTRY_VERIFY(m_window->isVisible());
    QTest::mouseClick(child<QPushButton>(m_window.get(), "btnOk"), Qt::LeftButton);
    QVERIFY(!m_window->isVisible());
    // An end would be posted to the event loop: run what is posted.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // With a manager present, Ok only hides the window; no finished signal appears even after the
    // posted events have run.
    QCOMPARE(finished.size(), 0);
    QTest::mouseClick(child<QPushButton>(m_window.get(), "btnDesativarPlugIn"), Qt::LeftButton);
    QTRY_COMPARE(finished.size(), 1);
    // Its manager learns that the operator switched it off.
    QCOMPARE(finished[0][0].toInt(), Tonavi::kEndedByOperator);
    // Capture is stopped once the plug-in ends.
    QCOMPARE(IsRunning(m_window->capture()), 0);
  }

  void okWithoutManagerEnds() {
    m_window = std::make_unique<PlugInWindow>(m_backend.get(), m_ticks.get());
    QSignalSpy finished(m_window.get(), &PlugInWindow::finished);
    // An empty path means there is no manager, and then Ok ends the plug-in with the operator's
    // code.
    m_window->startUp(QString());
    QTest::mouseClick(child<QPushButton>(m_window.get(), "btnOk"), Qt::LeftButton);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished[0][0].toInt(), Tonavi::kEndedByOperator);
  }

  // Digits found in the sound reach the boxes and the manager.
  void digitsFromTheSound() {
    DtmfSynthOptions o;
    o.noiseDbfs = -45;
    // The burst 5A123C is built with 70 and 70 as dtmfBurst takes them, and the source plays it
    // with speed 6.
    m_backend->sound = synthesizeDtmf(dtmfBurst(QStringLiteral("5A123C"), 70, 70), o);
    m_backend->speed = 6;
    // The sound may be decoded while the start-up still waits for the
    // manager's answer: the digits are counted from the first message on.
    startWindow();
    // The 5 comes before A, outside a sequence, so it never reaches the sequence box or the
    // manager. Both the box and the five relayed digits start at A.
    QTRY_COMPARE(text("txtSequencia"), QStringLiteral(" - CLEAR BUFFERA123C"));
    QCOMPARE(text("txtDigito"), QStringLiteral("C"));
    QString relayed;
    // The comma expression first clears relayed, so each retry of QTRY_VERIFY rebuilds it from
    // m_received instead of adding to the previous attempt.
    QTRY_VERIFY(
        (relayed.clear(), std::count_if(m_received.begin(), m_received.end(), [&relayed](const LocalMessage& m) {
                            if (m.wParam == Tonavi::Digit) relayed += Tonavi::recordText(m);
                            return m.wParam == Tonavi::Digit;
                          }) == 5));
    QCOMPARE(relayed, QStringLiteral("A123C"));
    QVERIFY(!text("txtNivel").isEmpty());
  }

  // An input that stops sending is reopened every tick, without a box,
  // until it opens again; the capture then goes on by itself and the status
  // says what happens.
  void lostInputComesBack() {
    DtmfSynthOptions o;
    o.noiseDbfs = -45;
    std::vector<DtmfStep> steps = dtmfBurst(QStringLiteral("A123C"), 70, 70);
    // A long trailing step keeps the source playing after the burst, so it is still running when
    // the case makes it fail.
    steps.push_back({0, 20000});
    m_backend->sound = synthesizeDtmf(steps, o);
    m_backend->speed = 6;
    startWindow();
    QTRY_COMPARE(text("txtSequencia"), QStringLiteral(" - CLEAR BUFFERA123C"));
    // The next two opens fail, and failAfter(0) makes the running source fail at once, like an
    // input that was removed.
    m_backend->refuse = 2;
    m_backend->last->failAfter(0, QStringLiteral("removido"));
    QTRY_COMPARE(text("txtStatus"), QStringLiteral("tonavi Aguardando áudio"));
    QCOMPARE(IsRunning(m_window->capture()), 0);
    QCOMPARE(text("btnAtivar"), QStringLiteral("Desativar"));
    m_ticks->fire();
    m_ticks->fire();
    // Each tick tries one reopen: two fires give two refused opens of id 0 after the first open.
    QCOMPARE(m_backend->opened, (QList<int>{0, 0, 0}));
    QCOMPARE(text("txtStatus"), QStringLiteral("tonavi Aguardando áudio"));
    // Cleared so the sequence found after the reopening can be told apart from the earlier one.
    child<QLineEdit>(m_window.get(), "txtSequencia")->clear();
    m_ticks->fire();
    // The third fire succeeds because refuse has run out.
    QCOMPARE(m_backend->opened, (QList<int>{0, 0, 0, 0}));
    // The reopened input plays the burst again: its digits are found anew.
    QTRY_COMPARE(text("txtStatus"), QStringLiteral("tonavi Ligado"));
    QTRY_COMPARE(text("txtSequencia"), QStringLiteral(" - CLEAR BUFFERA123C"));
    QVERIFY(IsRunning(m_window->capture()));
    m_ticks->fire();
    // While capture runs, no tick reopens the input, so there are still four opens.
    QCOMPARE(m_backend->opened.size(), 4);
    QVERIFY(MessageBox::shown().isEmpty());
  }

  // Switching capture off, or saving, ends the reopening.
  void switchingOffEndsTheReopening_data() {
    // With on/off, capture stays off: no further opens, and the status stays Desligado. With save,
    // capture restarts once, which gives the second open, and the ticks after it do not reopen.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QList<int>>("opened");
    QTest::newRow("on/off") << "btnAtivar"
                            << "tonavi Desligado" << QList<int>{0};
    QTest::newRow("save") << "btnSalvar"
                          << "tonavi Ligado" << QList<int>{0, 0};
  }
  void switchingOffEndsTheReopening() {
    QFETCH(QString, button);
    startWindow();
    m_backend->last->failAfter(0, QStringLiteral("removido"));
    QTRY_COMPARE(text("txtStatus"), QStringLiteral("tonavi Aguardando áudio"));
    child<QPushButton>(m_window.get(), button.toLatin1().constData())->click();
    QTRY_VERIFY(!m_window->saving());
    // Two ticks after the button; neither may reopen the input.
    m_ticks->fire();
    m_ticks->fire();
    QTEST(text("txtStatus"), "status");
    QTEST(m_backend->opened, "opened");
    QVERIFY(MessageBox::shown().isEmpty());
  }

  // A second start of the program ends at once, showing and printing nothing.
  // The captions over the row of boxes are whole, each stands a space apart
  // from the next, and each box starts under its own caption.
  void captionsStandApart() {
    // The window is only built, not started up, since the layout alone is checked.
    m_window = std::make_unique<PlugInWindow>(m_backend.get(), m_ticks.get());
    const struct {
      const char* caption;
      const char* box;
    } row[] = {{"Sensibilidade", "txtSensibilidade"}, {"Dígito", "txtDigito"}, {"Nível", "txtNivel"}};
    const QList<QLabel*> labels = m_window->findChildren<QLabel*>();
    const auto caption = [&labels](const char* text) -> QLabel* {
      for (QLabel* l : labels)
        if (l->text() == QString::fromUtf8(text)) return l;
      return nullptr;
    };
    // The width of one space in the window's font is the least gap allowed between captions.
    const int space = m_window->fontMetrics().horizontalAdvance(u' ');
    for (size_t i = 0; i < std::size(row); ++i) {
      QLabel* l = caption(row[i].caption);
      QVERIFY2(l, row[i].caption);
      // geometry().right() is x + width - 1, so right() + 1 is the first pixel past the label, and
      // the text must end before it. For example, a label at x 10 with 80 px of text ends at 90;
      // with a 4 px space, the next caption must start at 94 or later.
      const int textEnd = l->x() + l->fontMetrics().horizontalAdvance(l->text());
      QVERIFY2(textEnd <= l->geometry().right() + 1, row[i].caption);
      // Each box lines up with the left edge of its caption.
      QCOMPARE(child<QWidget>(m_window.get(), row[i].box)->x(), l->x());
      if (i + 1 < std::size(row)) {
        QLabel* next = caption(row[i + 1].caption);
        QVERIFY2(next, row[i + 1].caption);
        QVERIFY2(textEnd + space <= next->x(), qPrintable(QStringLiteral("%1 ends at %2, %3 starts at %4")
                                                              .arg(QString::fromUtf8(row[i].caption))
                                                              .arg(textEnd)
                                                              .arg(QString::fromUtf8(row[i + 1].caption))
                                                              .arg(next->x())));
      }
    }
  }

  // Each status text shows whole in its box, at the fonts a desktop may
  // give: none is scrolled so that only its end shows ("guardando áudio").
  // The box keeps clear of the buttons and inside the window.
  void statusTextsFitTheirBox_data() {
    QTest::addColumn<int>("points");  // the application's font; 0: as it is
    QTest::newRow("default font") << 0;
    QTest::newRow("10 pt") << 10;
    QTest::newRow("12 pt") << 12;
    QTest::newRow("16 pt") << 16;
  }
  void statusTextsFitTheirBox() {
    QFETCH(int, points);
    // The application font is changed only while the window is built, so the window takes this
    // size and later cases get the old font back.
    const QFont before = QApplication::font();
    QFont f = before;
    if (points > 0) f.setPointSize(points);
    QApplication::setFont(f);
    m_window = std::make_unique<PlugInWindow>(m_backend.get(), m_ticks.get());
    QApplication::setFont(before);
    auto* status = child<QLineEdit>(m_window.get(), "txtStatus");
    QVERIFY(status);
    for (const QString& text : {QStringLiteral("tonavi Ligado"), QStringLiteral("tonavi Desligado"),
                                QString::fromUtf8("tonavi Aguardando áudio")}) {
      status->setText(text);  // the cursor at its end, as the window sets it
      // Where the box's style puts the text, less the box's own margins.
      QStyleOptionFrame o;
      o.initFrom(status);
      o.lineWidth = status->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, status);
      const QRect area = status->style()->subElementRect(QStyle::SE_LineEditContents, &o, status).adjusted(2, 0, -2, 0);
      const int advance = status->fontMetrics().horizontalAdvance(text);
      // Must be strictly narrower than the area, so no part of the text needs scrolling.
      QVERIFY2(
          advance < area.width(),
          qPrintable(QStringLiteral("\"%1\" is %2 px, its box shows %3 px").arg(text).arg(advance).arg(area.width())));
      // Painted: its first letter at the box's left, its end at the right.
      status->grab();
      // grab() paints the box, which lays out and scrolls its text. The left edge must then map to
      // position 0 and the right edge to the end; scrolled text would put a later position at the
      // left.
      const int middle = status->height() / 2;
      QCOMPARE(status->cursorPositionAt(QPoint(area.left() + 1, middle)), 0);
      QCOMPARE(status->cursorPositionAt(QPoint(area.right(), middle)), text.size());
    }
    // The box stays inside the window and overlaps none of the buttons or the input list.
    const QRect box = status->geometry();
    QVERIFY(m_window->rect().contains(box));
    for (const char* name : {"btnSalvar", "btnOk", "btnDesativarPlugIn", "btnAtivar", "cboDriver"}) {
      const QRect other = child<QWidget>(m_window.get(), name)->geometry();
      QVERIFY2(!box.intersects(other), name);
      QVERIFY2(m_window->rect().contains(other), name);
    }
  }

  void secondInstanceEndsAtOnce() {
    // The plug-in program, built next to the tests.
    const QString program = testBinaryDir() + QStringLiteral("/Frumento/TonaviPlugIn/PlugInTonavi");
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
    // This process takes the instance lock, so the program started after it finds the lock held.
    InstanceLock first(Tonavi::plugInLockPath());
    QVERIFY(first.acquire());
    QCOMPARE(InstanceLock::holder(Tonavi::plugInLockPath()), ::getpid());
    QProcess second;
    second.start(program, {});
    QVERIFY(processEnds(second));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    // The test expects exit code 2 and nothing on standard output, which readAll reads by default.
    QCOMPARE(second.exitCode(), 2);
    QCOMPARE(second.readAll(), QByteArray());
    first.release();
    // Once released, the lock has no holder, which holder reports as 0.
    QCOMPARE(InstanceLock::holder(Tonavi::plugInLockPath()), 0);
  }
};

FRUMENTO_TEST_MAIN(TstPlugInWindow)
#include "tst_pluginwindow.moc"
