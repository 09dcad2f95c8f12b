// The window that stands in for the notification icon on a desktop without
// one, under a real window manager (openbox, on the display the test runner
// starts): it is wide enough for the title bar to show the program's whole
// name, measured in the window manager's own title font and beside the
// buttons of the frame it draws around the window.

#include <QFile>
#include <QFontMetrics>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QXmlStreamReader>
#include <QtTest>
#include <optional>

#include "plugin-repeater/LineMonitor.h"
#include "plugin-repeater/TrayWindow.h"
#include "tests/common/TestBase.h"
#include "tests/plugin-repeater/LinePairFixture.h"

namespace {

// The font openbox writes the title of the active window in. The test
// runner gives it a configuration folder of its own, empty, so it reads the
// system's configuration.
std::optional<QFont> windowManagerTitleFont() {
  const QStringList places = qEnvironmentVariable("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")).split(u':');
  for (const QString& place : places) {
    QFile file(place + QStringLiteral("/openbox/rc.xml"));
    if (!file.open(QIODevice::ReadOnly)) continue;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
      if (!xml.readNextStartElement() || xml.name() != QLatin1String("font") ||
          xml.attributes().value(QLatin1String("place")) != QLatin1String("ActiveWindow"))
        continue;
      QFont font;
      while (xml.readNextStartElement()) {
        const QString text = xml.readElementText();
        if (xml.name() == QLatin1String("name")) font.setFamily(text);
        if (xml.name() == QLatin1String("size")) font.setPointSizeF(text.toDouble());
        if (xml.name() == QLatin1String("weight")) font.setBold(text == QLatin1String("bold"));
      }
      return font;
    }
  }
  return std::nullopt;
}

// Left, right, top and bottom of the frame the window manager drew around
// the window, as it announces them; empty while it has drawn none.
QList<int> frameExtents(WId window) {
  QProcess p;
  p.start(QStringLiteral("xprop"),
          {QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_FRAME_EXTENTS")});
  p.waitForFinished(20000);
  const QString text = QString::fromLatin1(p.readAll());
  static const QRegularExpression numbers(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)"));
  const QRegularExpressionMatch m = numbers.match(text);
  if (!m.hasMatch()) return {};
  return {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt()};
}

}  // namespace

// Runs on the window manager's display.
class WmScenario : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { initLineTests(); }

  void standInShowsItsWholeTitle() {
    QVERIFY2(!QSystemTrayIcon::isSystemTrayAvailable(), "this desktop has a notification area");
    const std::optional<QFont> titleFont = windowManagerTitleFont();
    QVERIFY2(titleFont, "no title font in openbox's configuration");
    TFormZeltoPlugInFSK tray;
    tray.WathDogTimer.stop();
    tray.restartProgram = [] {};
    tray.endProgram = [](int) {};
    tray.setIconVisible(true);
    const QString title = lineMonitor().NomeProduto;
    QCOMPARE(tray.windowTitle(), title);
    QList<int> extents;
    QTRY_VERIFY((extents = frameExtents(tray.winId())).size() == 4 && extents[2] > 0);
    // The bar holds the window's icon, the title and three buttons (openbox's
    // "NLIMC"), each of them a square as high as the bar, and room between.
    const int bar = extents[2];
    const int needed = QFontMetrics(*titleFont).horizontalAdvance(title) + 5 * bar;
    QVERIFY2(tray.width() >= needed, qPrintable(QStringLiteral("%1 < %2").arg(tray.width()).arg(needed)));
    // Shown again from its minimised state, it keeps that width.
    tray.showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(&tray, kTestWaitMs));
    QVERIFY2(tray.width() >= needed, qPrintable(QStringLiteral("%1 < %2").arg(tray.width()).arg(needed)));
  }
};

class TstLineTrayFaceWm : public QObject {
  Q_OBJECT
 private slots:
  void scenarioUnderAWindowManager() {
    QByteArray saida;
    QVERIFY2(runWmScenario(saida), saida.constData());
    QCOMPARE(saida.count("PASS   : WmScenario::standInShowsItsWholeTitle()"), 1);
  }
};

FRUMENTO_WM_TEST_MAIN(WmScenario, TstLineTrayFaceWm)
#include "tst_linetrayface_wm.moc"
