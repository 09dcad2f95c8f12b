/*
 * Builds the hidden main widget: the tray icon with its menu, the three pair windows, the
 * watchdog, the exception path and the end of the program. Each second, WathDogTimerTimer gives
 * the Watchdog every pair's device, detector and call state. Its answer either restarts one pair's
 * capture, or logs the failure, frees the lines' ports, starts a new process and ends this one.
 * Failures from pairs and repeaters go through handleException, which logs them or shows one
 * critical box, and adds busy ports to a box already open. Sair, endSession and a watchdog restart
 * each set m_ending before they run, so each end runs once; the process ends through endProgram.
 */
#include "plugin-repeater/TrayWindow.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/TitleRoom.h"
#include "plugin-repeater/EditAlinh.h"
#include "plugin-repeater/FormA.h"
#include "plugin-repeater/LineMonitor.h"
#include "plugin-repeater/ProgramLogs.h"
#include "plugin-repeater/SettingsFile.h"
#include "plugin-repeater/ZeltoRepeater.h"

namespace {

// The index is the pair, 0 to 2. Sair writes each window's position under its section. The
// captions are used for the menu, the fallback buttons and the captureFailed text.
const char* const kPairSections[] = {"LINHAS_1e2", "LINHAS_3e4", "LINHAS_5e6"};
const char* const kPairCaptions[] = {"Linhas 1 e 2", "Linhas 3 e 4", "Linhas 5 e 6"};

// Index 0 is the plain icon and any other index the recording one; the cycle timer flips between 0
// and 1.
QIcon trayPicture(int index) {
  return QIcon(index == 0 ? QStringLiteral(":/repeater/tray.svg") : QStringLiteral(":/repeater/tray_rec.svg"));
}

}  // namespace

TFormZeltoPlugInFSK::TFormZeltoPlugInFSK(QWidget* parent)
    : QWidget(parent),
      m_watchdog({&lineMonitor().WatchDogCountA, &lineMonitor().WatchDogCountB, &lineMonitor().WatchDogCountC}) {
  setObjectName(QStringLiteral("FormZeltoPlugInFSK"));
  setWindowTitle(QStringLiteral("FormZeltoPlugInFSK"));
  setWindowIcon(trayPicture(0));
  // The window starts above the top of the screen; buildFallbackFace moves it into sight when it
  // has to be seen.
  move(0, -300);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  QMenu* config = PopupMenu1->addMenu(QStringLiteral("Configurações"));
  mnuConfiguracoes = config->menuAction();
  mnuConfiguracoes->setObjectName(QStringLiteral("mnuConfiguracoes"));
  // Pair entries start disabled; setPairWindow enables an entry once its window exists.
  for (int i = 0; i < 3; ++i) {
    mnuLinhas[i] = config->addAction(QLatin1String(kPairCaptions[i]));
    mnuLinhas[i]->setObjectName(QStringLiteral("mnuLinhas%1").arg(i));
    mnuLinhas[i]->setEnabled(false);
    connect(mnuLinhas[i], &QAction::triggered, this, [this, i] { showPair(i); });
  }
  PopupMenu1->addSeparator();
  mnuSair = PopupMenu1->addAction(QStringLiteral("Sair"));
  mnuSair->setObjectName(QStringLiteral("mnuSair"));
  connect(mnuSair, &QAction::triggered, this, &TFormZeltoPlugInFSK::Sair);

  TrayIcon1 = new QSystemTrayIcon(trayPicture(0), this);
  TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
  TrayIcon1->setToolTip(QStringLiteral("Zelto for Repeaters"));
  TrayIcon1->setContextMenu(PopupMenu1);
  connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    // A double-click opens the first pair's window only.
    if (reason == QSystemTrayIcon::DoubleClick) showPair(0);
  });
  // While setIconCycling keeps this timer running, the icon changes every 100 ms.
  m_cycle.setInterval(100);
  connect(&m_cycle, &QTimer::timeout, this, [this] {
    m_cycleIndex = 1 - m_cycleIndex;
    TrayIcon1->setIcon(trayPicture(m_cycleIndex));
  });

  // The watchdog runs from construction on. Pairs without a window give it a default Pair, and the
  // watchdog does not count those.
  WathDogTimer.setInterval(1000);
  connect(&WathDogTimer, &QTimer::timeout, this, &TFormZeltoPlugInFSK::WathDogTimerTimer);
  WathDogTimer.start();
  // Each watchdog log record carries this start time.
  startTime = Clock::now();

  endProgram = [](int code) { QCoreApplication::exit(code); };
  restartProgram = [] {
    // The new instance gets -REBOOT and is started detached, so it outlives this process.
    QProcess::startDetached(QCoreApplication::applicationFilePath(), {QStringLiteral("-REBOOT")});
  };
}

TFormZeltoPlugInFSK::~TFormZeltoPlugInFSK() = default;

// pair must be 0 to 2. A null window disables the pair's menu entry and button, and nothing is
// connected for it.
void TFormZeltoPlugInFSK::setPairWindow(int pair, TFormA* window) {
  m_pairs[pair] = window;
  mnuLinhas[pair]->setEnabled(window != nullptr);
  if (m_faceButtons[pair]) m_faceButtons[pair]->setEnabled(window != nullptr);
  if (!window) return;
  // When the pair window hides again, Configurações is enabled again and the icon's visibility is
  // read again from the global settings, defaulting to shown.
  connect(window, &TFormA::hiddenAgain, this, [this] {
    mnuConfiguracoes->setEnabled(true);
    if (m_settings)
      setIconVisible(
          m_settings->IniConfigGlobal.readBool(QStringLiteral("GLOBAL"), QStringLiteral("IconVisible"), true));
  });
  connect(window, &TFormA::helpRequested, this, [this](const QString& topic) { ChamaHelp(topic); });
  // The caption comes from the pair index captured here, and the device text is read when the
  // failure arrives.
  connect(window->pair(), &LinePair::captureFailed, this, [this, pair, window](const QString& why) {
    captureFailed(QLatin1String(kPairCaptions[pair]), window->pair()->deviceText, why);
  });
  for (int line = 1; line <= 2; ++line)
    connect(window->pair()->repeater(line), &TZeltoRepeater::failure, this,
            [this](const QString& message) { handleException(message, QStringLiteral("RepeaterError")); });
}

// With a tray, only the icon changes and the window hides. Without one, a visible request shows
// the fallback face unless the program is ending; a hidden request is only stored.
void TFormZeltoPlugInFSK::setIconVisible(bool visible) {
  m_iconVisible = visible;
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    TrayIcon1->setVisible(visible);
    if (isVisible()) hide();
  } else if (visible && !m_ending) {
    buildFallbackFace();
  }
}

void TFormZeltoPlugInFSK::buildFallbackFace() {
  // The layout is built once; later calls only show the window minimised again.
  if (!layout()) {
    auto* v = new QVBoxLayout(this);
    for (int i = 0; i < 3; ++i) {
      auto* b = new QPushButton(QLatin1String(kPairCaptions[i]), this);
      // A button's enabled state follows whether the pair window exists now; setPairWindow changes
      // it later.
      b->setEnabled(m_pairs[i] != nullptr);
      m_faceButtons[i] = b;
      connect(b, &QPushButton::clicked, this, [this, i] { showPair(i); });
      v->addWidget(b);
    }
    auto* quit = new QPushButton(QStringLiteral("Sair"), this);
    connect(quit, &QPushButton::clicked, this, &TFormZeltoPlugInFSK::Sair);
    v->addWidget(quit);
    setWindowTitle(lineMonitor().NomeProduto);
    // Its buttons alone would leave the long name no room in the title bar.
    setMinimumWidth(titleRoom(font(), windowTitle()));
    move(100, 100);
  }
  showMinimized();
}

// Stopping the cycle resets the plain icon, so the tray never stays on the recording picture.
void TFormZeltoPlugInFSK::setIconCycling(bool on) {
  if (on) {
    m_cycle.start();
  } else {
    m_cycle.stop();
    m_cycleIndex = 0;
    TrayIcon1->setIcon(trayPicture(0));
  }
}

// A missing or already visible window is ignored. Configurações stays disabled while showFromTray
// runs.
void TFormZeltoPlugInFSK::showPair(int pair) {
  TFormA* window = m_pairs[pair];
  if (!window || window->isVisible()) return;
  mnuConfiguracoes->setEnabled(false);
  window->showFromTray();
  mnuConfiguracoes->setEnabled(true);
}

void TFormZeltoPlugInFSK::WathDogTimerTimer() {
  std::array<Watchdog::Pair, 3> pairs;
  for (int i = 0; i < 3; ++i)
    if (m_pairs[i]) {
      const LinePair* p = m_pairs[i]->pair();
      pairs[i] = {p->deviceText, p->DetectorAtivo, p->callInProgress()};
    }
  QString failure;
  std::array<bool, 3> silent{};
  // silent is filled only for RestartCapture, and failure only for RestartProgram.
  const Watchdog::Action action = m_watchdog.tick(pairs, &failure, &silent);
  if (action == Watchdog::Action::None) return;
  const LineMonitorGlobals& g = lineMonitor();
  const auto log = [this, &g](const QString& text) {
    ProgramLogs::append(
        ProgramLogs::watchdogLogPath(g.programFolder),
        ProgramLogs::watchdogRecord(g.NomeProduto, startTime, Clock::now(), g.NomeSistemaOperacional, text));
  };
  // Only silent pairs with a window are logged and restarted; the watchdog has already reset their
  // counters.
  if (action == Watchdog::Action::RestartCapture) {
    // A restart would cut the calls of the other pairs: only the silent
    // pair's capture starts again.
    for (int i = 0; i < 3; ++i)
      if (silent[i] && m_pairs[i]) {
        log(Watchdog::failureText(i, pairs[i].deviceName));
        m_pairs[i]->pair()->restartCapture();
      }
    return;
  }
  // From here the program restarts. The timer stops so no second tick follows. m_ending makes
  // later Sair and endSession calls return at once.
  WathDogTimer.stop();
  log(failure);
  m_ending = true;
  if (TrayIcon1) TrayIcon1->hide();
  // Open recordings are finished, and their stop words sent, before the
  // lines' ports close for the instance that takes over.
  finishPairs();
  for (TFormA* w : m_pairs)
    if (w)
      for (int line = 1; line <= 2; ++line) {
        TZeltoRepeater* r = w->pair()->repeater(line);
        // A port of 0 differs from the configured one, so the line's configured port is closed and
        // freed for the new instance; openPort(0) then binds whatever port the system picks.
        r->SetConnected(0);
        r->setA5Local_Port(0);
      }
  // The new process is started before this one exits.
  restartProgram();
  endProgram(0);
}

void TFormZeltoPlugInFSK::handleException(const QString& message, const QString& className) {
  // Messages that classifyException marks for logging go only to the log; no box is shown.
  if (classifyException(message) == ExceptionAction::Log) {
    ProgramLogs::logException(message, className);
    return;
  }
  QWidget* owner = nullptr;
  if (TFormA* w = m_pairs[0]) {
    // Only the first pair's window is searched. Each line busyPortLines returns has its call
    // dropped, is disconnected and shows the busy port.
    const QList<int> lines = busyPortLines(message, w->line[0].edPortLocal->text(), w->line[1].edPortLocal->text());
    for (int line : lines) {
      TZeltoRepeater* r = w->pair()->repeater(line);
      r->setA7Calling(false);
      r->SetConnected(0);
      w->showBusyPort(line);
    }
    // The window becomes the box's owner only when one of its lines was found busy.
    if (!lines.isEmpty()) owner = w;
  }
  // Ports found taken while the box is up join it: one box names them all.
  if (m_busyBoxOpen) {
    for (int port : TZeltoRepeater::busyPorts(message))
      if (!m_busyPorts.contains(port)) m_busyPorts << port;
    const QString text = TZeltoRepeater::busyPortMessage(m_busyPorts);
    // Example: a box is up for port 5000 and a message names 5001. The list becomes 5000 and 5001,
    // and the open box is given the plural text naming both. If it cannot be given the text, a new
    // box follows.
    if (MessageBox::retext(m_busyText, text)) {
      m_busyText = text;
      return;
    }
  }
  // Over the window it concerns, or the one in sight: the line windows
  // stay on top, and a box under them would hold the program blocked.
  if (!owner) owner = QApplication::activeWindow();
  for (int i = 0; i < 3 && !owner; ++i)
    if (m_pairs[i] && m_pairs[i]->isVisible()) owner = m_pairs[i];
  // show can be entered while an outer box is still up. The outer box's flag, ports and text are
  // saved here and put back after the inner box.
  const bool nested = m_busyBoxOpen;
  const QList<int> outerPorts = m_busyPorts;
  const QString outerText = m_busyText;
  m_busyBoxOpen = true;
  m_busyPorts = TZeltoRepeater::busyPorts(message);
  m_busyText = message;
  MessageBox::show(message, MessageBox::Critical, QString(), owner);
  m_busyBoxOpen = nested;
  m_busyPorts = outerPorts;
  m_busyText = outerText;
}

// Capture failures take the same path under the class name TWaveExCtrl.
void TFormZeltoPlugInFSK::captureFailed(const QString& pairCaption, const QString& device, const QString& why) {
  handleException(
      QStringLiteral("Falha na captura do dispositivo de áudio [%1] -> %2: %3").arg(pairCaption, device, why),
      QStringLiteral("TWaveExCtrl"));
}

void TFormZeltoPlugInFSK::finishPairs() {
  for (TFormA* w : m_pairs)
    if (w) w->pair()->finish();
}

void TFormZeltoPlugInFSK::Sair() {
  // A second quit request (menu or button) does nothing once the end has begun.
  if (m_ending) return;
  m_ending = true;
  WathDogTimer.stop();
  QStringList folders;
  QStringList lineFolders;
  for (int i = 0; i < 3; ++i) {
    TFormA* w = m_pairs[i];
    if (!w) continue;
    if (m_settings) {
      const QPoint at = w->position();
      // Each pair window's position is stored under its own section as TOP and LEFT.
      m_settings->IniConfig.writeInteger(QLatin1String(kPairSections[i]), QStringLiteral("TOP"), at.y());
      m_settings->IniConfig.writeInteger(QLatin1String(kPairSections[i]), QStringLiteral("LEFT"), at.x());
    }
    if (w->isVisible()) w->hide();
    for (int line = 1; line <= 2; ++line) {
      // The day folders are listed now; they are removed only after the recordings are finished
      // below.
      const QString folder = w->pair()->settings.lineFolder(line);
      lineFolders << folder;
      const QDir dir(folder);
      for (const QString& day : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) folders << dir.filePath(day);
    }
  }
  if (m_settings) {
    const SettingsFile& ini = m_settings->IniConfig;
    const QString geral = QStringLiteral("GERAL");
    // Without a main form, 0,0 is stored. Height and width are this widget's.
    const QPoint main = m_mainForm ? m_mainForm->pos() : QPoint();
    ini.writeInteger(geral, QStringLiteral("MainTop"), main.y());
    ini.writeInteger(geral, QStringLiteral("MainLeft"), main.x());
    ini.writeInteger(geral, QStringLiteral("Main_Height"), height());
    ini.writeInteger(geral, QStringLiteral("Main_Width"), width());
  }
  TrayIcon1->hide();
  for (TFormA* w : m_pairs) {
    if (!w) continue;
    LinePair* p = w->pair();
    for (int line = 1; line <= 2; ++line) {
      if (!p->lines[line - 1].sending || (line == 2 && p->LinesInUse < 2)) continue;
      try {
        p->SendDataIP(line, p->lineWord(line, QStringLiteral("_DISABLED: SoundBoard - ")) + p->deviceText);
      } catch (const RepeaterError& e) {
        // The end goes on; the failure is only written down.
        handleException(e.message(), QStringLiteral("RepeaterError"));
      }
    }
  }
  // Open recordings are finished first (a too-short one is deleted); a
  // folder that still holds files stays.
  finishPairs();
  // rmdir removes only empty directories. Day folders go before line folders, so a line folder
  // emptied by them can go too.
  for (const QString& f : folders) QDir().rmdir(f);
  for (const QString& f : lineFolders) QDir().rmdir(f);
  endProgram(0);
}

void TFormZeltoPlugInFSK::endSession() {
  if (m_ending) return;
  m_ending = true;
  WathDogTimer.stop();
  TrayIcon1->hide();
  finishPairs();
  endProgram(0);
}

// The second argument is not used. The page is looked for under the program folder's Ajuda/html.
void TFormZeltoPlugInFSK::ChamaHelp(const QString& topic, const QString&) {
  const QString page = QDir(lineMonitor().programFolder).filePath(QStringLiteral("Ajuda/html/") + topic);
  // Without the help pages a request does nothing.
  if (QFileInfo(page).isFile()) QDesktopServices::openUrl(QUrl::fromLocalFile(page));
}
