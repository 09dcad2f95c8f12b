// PlugInTonavi: finds the DTMF digits of caller identification in one sound
// input and relays them to its manager, the caller-ID control of Frumento.
#include <QApplication>
#include <csignal>
#include <cstdio>

#include "audio/PulseBackend.h"
#include "platform/InstanceLock.h"
#include "platform/QtTranslations.h"
#include "platform/SignalPipe.h"
#include "platform/TonaviMessages.h"
#include "plugin-tonavi/PlugInWindow.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  installQtTranslations();

  QString why;
  const QString lockPath = Tonavi::plugInLockPath(&why);
  if (lockPath.isEmpty()) {
    std::fprintf(stderr, "PlugInTonavi: %s\n", qPrintable(why));
    return 3;
  }
  // One plug-in per user: a second start ends at once and shows nothing.
  InstanceLock lock(lockPath);
  if (!lock.acquire()) return 2;

  // A polite end (the manager's last resort) stops the capture cleanly.
  SignalPipe::install({SIGTERM, SIGINT});

  // Read straight from the sound server: Qt's input holds sound back for the
  // whole latency of an input of fixed latency, which callers would wait for.
  PulseBackend backend;
  // A buffer of one detector block: a longer one only makes callers wait.
  backend.setBufferBytes(kBlockBytes);
  TimerTicks ticks(1000);
  PlugInWindow window(&backend, &ticks);
  QObject::connect(&window, &PlugInWindow::finished, &app, [](int result) { QCoreApplication::exit(result); });
  SignalPipe::listen(&window, [&window] { window.core()->end(); });
  window.startUp(Tonavi::managerSocketPath());
  return app.exec();
}
