#include <QThread>
#include <csignal>

#include "platform/SignalPipe.h"
#include "tests/common/TestBase.h"

namespace {
volatile std::sig_atomic_t g_inHandler = 0;
}

// A signal is heard in the event loop, once for each wake-up; one that came
// before anybody listened is kept for the listener.
class TstSignalPipe : public QObject {
  Q_OBJECT
 private slots:
  void signalsReachTheEventLoop() {
    QVERIFY(SignalPipe::install({SIGUSR1, SIGUSR2}, [] { g_inHandler = g_inHandler + 1; }));
    QVERIFY(SignalPipe::install({SIGTERM}));  // the first call's signals stay
    ::raise(SIGUSR1);
    QCOMPARE(int(g_inHandler), 1);

    QObject context;
    int heard = 0;
    Qt::HANDLE thread = nullptr;
    SignalPipe::listen(&context, [&] {
      ++heard;
      thread = QThread::currentThreadId();
    });
    QTRY_COMPARE(heard, 1);
    QCOMPARE(thread, QThread::currentThreadId());

    ::raise(SIGUSR2);
    QTRY_COMPARE(heard, 2);
    QCOMPARE(int(g_inHandler), 2);
    // What woke the listener was read: further turns of the loop hear nothing.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    QCOMPARE(heard, 2);
  }
};

FRUMENTO_TEST_MAIN(TstSignalPipe)
#include "tst_signalpipe.moc"
