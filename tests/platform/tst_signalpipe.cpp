#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <csignal>

#include "platform/SignalPipe.h"
#include "tests/common/TestBase.h"

namespace {
volatile std::sig_atomic_t g_inHandler = 0;

// What a handler that calls into the C library may do to errno.
void inHandler() {
  g_inHandler = g_inHandler + 1;
  errno = EDOM;
}

// Heard by the listening thread, which lives as long as the process.
QSemaphore g_ouvidos;
std::atomic<Qt::HANDLE> g_thread{nullptr};
}  // namespace

// A signal is heard in the event loop, or on a thread of its own, once for
// each wake-up; one that came before anybody listened is kept for the
// listener. One pipe per process: the cases run in order.
class TstSignalPipe : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    QVERIFY(SignalPipe::install({SIGUSR1, SIGUSR2}, inHandler));
    QVERIFY(SignalPipe::install({SIGTERM}));  // the first call's signals stay
  }

  // The code the signal interrupted finds errno as it left it.
  void theHandlerKeepsErrno() {
    const int antes = g_inHandler;
    errno = ENOENT;
    ::raise(SIGUSR1);
    const int depois = errno;
    QCOMPARE(int(g_inHandler), antes + 1);
    QCOMPARE(depois, ENOENT);
  }

  void signalsReachTheEventLoop() {
    const int antes = g_inHandler;
    QObject context;
    int heard = 0;
    Qt::HANDLE thread = nullptr;
    // The signal of the case before waited in the pipe.
    SignalPipe::listen(&context, [&] {
      ++heard;
      thread = QThread::currentThreadId();
    });
    QTRY_COMPARE(heard, 1);
    QCOMPARE(thread, QThread::currentThreadId());

    ::raise(SIGUSR2);
    QTRY_COMPARE(heard, 2);
    QCOMPARE(int(g_inHandler), antes + 1);
    // What woke the listener was read: further turns of the loop hear nothing.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    QCOMPARE(heard, 2);
  }

  // The main program's way: a thread that a busy screen cannot hold up.
  void signalsReachAThreadOfTheirOwn() {
    ::raise(SIGUSR1);  // before anybody listens
    SignalPipe::listenOnThread([] {
      g_thread = QThread::currentThreadId();
      g_ouvidos.release();
    });
    QVERIFY(g_ouvidos.tryAcquire(1, 60000));
    QVERIFY(g_thread.load() != QThread::currentThreadId());
    // Heard while the screen's thread does not turn its loop at all.
    ::raise(SIGUSR2);
    QVERIFY(g_ouvidos.tryAcquire(1, 60000));
    QCOMPARE(g_ouvidos.available(), 0);
  }
};

FRUMENTO_TEST_MAIN(TstSignalPipe)
#include "tst_signalpipe.moc"
