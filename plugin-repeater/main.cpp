// PlugInZeltoRepeater: the line monitor. Watches telephone lines on sound
// cards, identifies callers and repeats the line events over UDP; it lives
// in the notification area.
#include <QApplication>
#include <array>
#include <csignal>
#include <cstdio>
#include <memory>

#include "audio/Mixer.h"
#include "audio/PulseBackend.h"
#include "audio/SoundOptions.h"
#include "platform/InstanceLock.h"
#include "platform/MessageBox.h"
#include "platform/QtTranslations.h"
#include "platform/SignalPipe.h"
#include "plugin-repeater/FormA.h"
#include "plugin-repeater/FormMain.h"
#include "plugin-repeater/InstanceControl.h"
#include "plugin-repeater/LineMonitor.h"
#include "plugin-repeater/LinePair.h"
#include "plugin-repeater/PairTraits.h"
#include "plugin-repeater/PrivacyList.h"
#include "plugin-repeater/RepeaterApplication.h"
#include "plugin-repeater/RepeaterCommands.h"
#include "plugin-repeater/TrayWindow.h"
#include "plugin-repeater/ZeltoRepeater.h"

int main(int argc, char** argv) {
  RepeaterApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  installQtTranslations();
  const StartArguments args = parseStartArguments(app.arguments());
  LineMonitorGlobals& g = lineMonitor();
  g.programFile = QCoreApplication::applicationFilePath();
  g.programFolder = QCoreApplication::applicationDirPath() + u'/';
  g.diagnostics = args.diagnostics;

  // A polite end (a restart replacing us, the session ending) stops the
  // capture before the process goes.
  SignalPipe::install({SIGTERM, SIGINT, SIGHUP});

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
  SignalPipe::listen(&tray, [&tray] { tray.endSession(); });
  TFormMain formMain(g.programFolder, &tray);
  MessageBox::setProgramTitle(g.NomeProduto);
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &tray, [&tray](QSessionManager&) { tray.endSession(); });

  PulseBackend backend;
  // The cards' mixers, and the sound server's own on inputs without a card.
  QStringList inputMixers;
  for (const AudioDeviceInfo& d : backend.devices()) inputMixers << d.mixerCard;
  AlsaMixer mixer(AlsaMixer::available(inputMixers));
  // Nothing to record from and no mixer: said once, not once per pair.
  const auto noMixer =
      SoundOptions::onlyOnce([](const QString& text) { MessageBox::show(text, MessageBox::Critical); });
  const LineMonitorSettings& files = formMain.settings();
  // The three pairs, each with its own sound options and window; the
  // windows are made in the order 1-2, 5-6, 3-4.
  std::array<std::unique_ptr<SoundOptions>, 3> opc;
  std::array<std::unique_ptr<LinePair>, 3> pairs;
  std::array<std::unique_ptr<TFormA>, 3> forms;
  for (int i : {0, 2, 1}) {
    const PairTraits& t = pairTraits(i);
    opc[i] = std::make_unique<SoundOptions>(&mixer, g.NivelSistemaOperacional);
    opc[i]->showError = noMixer;
    opc[i]->create(backend.devices());

    LinePair::Wiring wiring;
    wiring.caption = QString::fromLatin1(t.caption);
    wiring.firstLine = t.firstLine;
    wiring.section = QString::fromLatin1(t.section);
    wiring.watchdogCounter = &(g.*t.watchdogCounter);
    wiring.ownDevice = &(g.*t.ownDevice);
    int other = 0;
    for (int j = 0; j < 3; ++j)
      if (j != i) wiring.otherDevices[size_t(other++)] = &(g.*pairTraits(j).ownDevice);
    wiring.earlierDesign = t.earlierDesign;
    pairs[i] = std::make_unique<LinePair>(&backend, opc[i].get(), g.NivelSistemaOperacional, wiring);
    LinePair& pair = *pairs[i];
    pair.setSettingsFiles(files.IniConfig, files.IniConfigGlobal, files.IniConfigIP);
    forms[i] = std::make_unique<TFormA>(&pair, opc[i].get(), nullptr, t);
    tray.setPairWindow(i, forms[i].get());
    // What clients of the pair's lines ask of the whole program.
    RepeaterCommands* commands = pair.commands();
    QObject::connect(commands, &RepeaterCommands::openConfigRequested, &tray, [&tray, i] { tray.showPair(i); });
    QObject::connect(commands, &RepeaterCommands::stopAppRequested, &tray, &TFormZeltoPlugInFSK::Sair);
    QObject::connect(commands, &RepeaterCommands::iconVisibilityRequested, &tray, &TFormZeltoPlugInFSK::setIconVisible);
    // The icon cycles while a line records.
    for (int line = 1; line <= 2; ++line)
      QObject::connect(pair.recorder(line), &CallRecorder::trayCycling, &tray, &TFormZeltoPlugInFSK::setIconCycling);
    forms[i]->FormCreate(g.programFolder);
    if (tray.ending()) return 0;
  }
  PrivacyList::loadProgramList();

  // Asked to end while a start-up box was still open.
  if (tray.ending()) return 0;
  return app.exec();
}
