// PlugInZeltoRepeater: the line monitor. Watches telephone lines on sound
// cards, identifies callers and repeats the line events over UDP; it lives
// in the notification area.
#include <cxxabi.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <memory>
#include <typeinfo>

#include "audio/Mixer.h"
#include "audio/QtAudioBackend.h"
#include "audio/SoundOptions.h"
#include "platform/InstanceLock.h"
#include "platform/MessageBox.h"
#include "plugin-repeater/AcmCodecs.h"
#include "plugin-repeater/FormA.h"
#include "plugin-repeater/FormMain.h"
#include "plugin-repeater/InstanceControl.h"
#include "plugin-repeater/LineMonitor.h"
#include "plugin-repeater/LinePair.h"
#include "plugin-repeater/TrayWindow.h"
#include "plugin-repeater/ZeltoRepeater.h"

namespace {

int g_signalPipe[2] = {-1, -1};

void onTerminate(int) {
  const char c = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

QString className(const std::exception& e) {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
  const QString out = status == 0 && name ? QString::fromLatin1(name) : QString::fromLatin1(typeid(e).name());
  std::free(name);
  return out;
}

// Every exception that reaches the event loop goes to the tray window's
// handler instead of ending the program.
class RepeaterApplication : public QApplication {
 public:
  using QApplication::QApplication;
  TFormZeltoPlugInFSK* tray = nullptr;

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const RepeaterError& e) {
      report(e.message(), QStringLiteral("RepeaterError"));
    } catch (const QVX_Error& e) {
      report(e.message(), e.className());
    } catch (const std::exception& e) {
      report(QString::fromLocal8Bit(e.what()), className(e));
    }
    return false;
  }

 private:
  void report(const QString& message, const QString& cls) {
    if (tray) tray->handleException(message, cls);
  }
};

}  // namespace

int main(int argc, char** argv) {
  RepeaterApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  const StartArguments args = parseStartArguments(app.arguments());
  LineMonitorGlobals& g = lineMonitor();
  g.programFile = QCoreApplication::applicationFilePath();
  g.programFolder = QCoreApplication::applicationDirPath() + u'/';
  g.diagnostics = args.diagnostics;

  // A polite end (a restart replacing us, the session ending) stops the
  // capture before the process goes.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) == 0) {
    std::signal(SIGTERM, onTerminate);
    std::signal(SIGINT, onTerminate);
    std::signal(SIGHUP, onTerminate);
  }

  QString why;
  const QString lockPath = lineMonitorLockPath(&why);
  InstanceLock lock(lockPath);
  switch (takeInstance(lock, lockPath, args.reboot)) {
    case InstanceStart::Started:
      break;
    case InstanceStart::AlreadyRunning:
      return 0;  // silently, as a second start always did
    case InstanceStart::NotReplaced:
      std::fprintf(stderr, "PlugInZeltoRepeater: the running instance did not end\n");
      return 2;
    case InstanceStart::NoLock:
      std::fprintf(stderr, "PlugInZeltoRepeater: %s\n", qPrintable(why));
      return 3;
  }

  TFormZeltoPlugInFSK tray;
  app.tray = &tray;
  QSocketNotifier terminate(g_signalPipe[0], QSocketNotifier::Read);
  QObject::connect(&terminate, &QSocketNotifier::activated, &tray, [&tray] { tray.endSession(); });
  TFormMain formMain(g.programFolder, &tray);
  MessageBox::setProgramTitle(g.NomeProduto);
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &tray, [&tray](QSessionManager&) { tray.endSession(); });

  QtAudioBackend backend;
  AlsaMixer mixer;
  SoundOptions opc1(&mixer, g.NivelSistemaOperacional);
  opc1.showError = [](const QString& text) { MessageBox::show(text, MessageBox::Critical); };
  opc1.create(backend.devices());

  LinePair::Wiring wiring;
  wiring.caption = QStringLiteral("Linhas 1 e 2");
  wiring.firstLine = 1;
  wiring.section = QStringLiteral("LINHAS_1e2");
  wiring.watchdogCounter = &g.WatchDogCountA;
  wiring.ownDevice = &g.DeviceLines12;
  wiring.otherDevices = {&g.DeviceLines34, &g.DeviceLines56};
  LinePair pairA(&backend, &opc1, g.NivelSistemaOperacional, wiring);
  const LineMonitorSettings& files = formMain.settings();
  pairA.setSettingsFiles(files.IniConfig, files.IniConfigGlobal, files.IniConfigIP);
  TFormA formA(&pairA, &opc1);
  tray.setPairWindow(0, &formA);
  formA.FormCreate(g.programFolder);

  // Asked to end while a start-up box was still open.
  if (tray.ending()) return 0;
  return app.exec();
}
