/*
 * Runs the layering check script against a made-up tree, a bare tree, a tree it cannot read and
 * the real source tree, and runs the real targets' compile commands on one-line sources.
 * initTestCase writes every case of kCases into one temporary tree and runs the script once, so
 * reportsEachBadInclude and reportsNothingElse only read the lines kept in m_run and m_lines. The
 * compile slots go through probe, which takes a target's command from compile_commands.json and
 * swaps in a probe file, so the targets' own include paths and flags decide each outcome.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <iterator>

#include "tests/common/TestBase.h"

// The layering check (scripts/check-layers.py) on small made-up trees, on the
// real tree, and the compile-level guard that keeps widgets out of the
// widget-free targets.

namespace {

// exitCode stays -1 when the script did not end or did not exit normally.
struct CheckRun {
  int exitCode = -1;
  QString out;
};

// A run that does not end gives the default CheckRun, exit -1 with no output; otherwise stdout and
// then stderr are joined, not interleaved.
CheckRun runCheck(const QString& root) {
  QProcess p;
  p.start(QStringLiteral("python3"),
          {testSourceDir() + QStringLiteral("/scripts/check-layers.py"), QStringLiteral("--root"), root});
  if (!processEnds(p)) return {};
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

// Writes a file of a made-up tree, making its folders.
void put(const QString& root, const QString& path, const QByteArray& bytes) {
  // path is relative to root; a failing QVERIFY here records the failure but returns only from
  // put, so the caller goes on.
  const QString file = root + u'/' + path;
  QVERIFY(QDir().mkpath(QFileInfo(file).path()));
  writeFile(file, bytes);
}

// A tree whose platform/ lists Form and MessageBox as its window files, and
// whose plug-in folders list theirs.
void writeBaseTree(const QString& root) {
  // The base tree must pass on its own (cleanTreePasses); the "widget-free platform window header"
  // case relies on Form being listed here, and the repeater cases rely on FormA and Named being
  // listed for plugin-repeater.
  put(root, QStringLiteral("platform/CMakeLists.txt"),
      "set(_window Form MessageBox)\nadd_library(frumento_platform STATIC x.cpp)\n");
  put(root, QStringLiteral("plugin-tonavi/CMakeLists.txt"), "set(_window PlugInWindow.cpp PlugInWindow.h)\n");
  put(root, QStringLiteral("plugin-repeater/CMakeLists.txt"), "set(_window FormA.cpp FormA.h Named.h)\n");
  // A widget header under audio/view, so the "audio its view" case can include it from audio/ and
  // be reported.
  put(root, QStringLiteral("audio/view/Spectrum.h"), "#pragma once\n#include <QWidget>\n");
  put(root, QStringLiteral("platform/Clock.h"), "#pragma once\n");
  put(root, QStringLiteral("platform/Form.h"), "#pragma once\n#include <QWidget>\n");
  // core including platform is allowed, so this adds nothing to the report.
  put(root, QStringLiteral("core/Money.h"), "#pragma once\n#include \"platform/Clock.h\"\n");
}

// Replaces each %1 with the case's index, e.g. "core/Texto%1.cpp" at index 21 becomes
// "core/Texto21.cpp", so cases that write to the same folder get distinct files.
QString numbered(QString text, qsizetype i) { return text.replace(QStringLiteral("%1"), QString::number(i)); }

// One made-up file per case ("path|text", %1 the case's number); the check
// must report the given place, or nothing when it is empty.
struct Case {
  // Shown as the data row's name.
  const char* name;
  // Each entry is "path|text"; a case may write several files, as the header case does.
  QStringList files;
  // Empty for an allowed case; otherwise the start of the expected report line, usually
  // "path:line:".
  const char* reported;
};
// A case's index is its file number, so reordering or inserting cases renames the files but keeps
// each case's files and expectation in step. "unknown folder" expects no line number, and "core
// through its own header" expects the header's second line, not the .cpp.
const Case kCases[] = {
    // Folders that include what they may not.
    {"platform->core", {"platform/Ini%1.cpp|#include \"core/Money.h\""}, "platform/Ini%1.cpp:1:"},
    {"audio->core", {"audio/Wave%1.cpp|#include \"core/Money.h\""}, "audio/Wave%1.cpp:1:"},
    {"audio->platform", {"audio/Wave%1.cpp|#include \"platform/Clock.h\""}, "audio/Wave%1.cpp:1:"},
    {"audio->ui", {"audio/view/Spectrum%1.cpp|#include \"ui/Campos.h\""}, "audio/view/Spectrum%1.cpp:1:"},
    {"core->ui", {"core/Texto%1.cpp|#include \"ui/Campos.h\""}, "core/Texto%1.cpp:1:"},
    {"core->shell", {"core/Texto%1.cpp|#include \"shell/FrmLogin.h\""}, "core/Texto%1.cpp:1:"},
    {"core->audio", {"core/Texto%1.cpp|#include \"audio/Wave.h\""}, "core/Texto%1.cpp:1:"},
    {"ui->orders", {"ui/Campos%1.cpp|#include \"orders/FrmPedido.h\""}, "ui/Campos%1.cpp:1:"},
    {"orders->shell", {"orders/FrmPedido%1.cpp|#include \"shell/FrmLogin.h\""}, "orders/FrmPedido%1.cpp:1:"},
    {"reports->pickers",
     {"reports/engine/Motor%1.cpp|#include \"pickers/FrmBusca.h\""},
     "reports/engine/Motor%1.cpp:1:"},
    {"shell->app", {"shell/FrmLogin%1.cpp|#include \"app/Janelas.h\""}, "shell/FrmLogin%1.cpp:1:"},
    {"registers->plugin",
     {"registers/FrmCliente%1.cpp|#include \"plugin-tonavi/PlugInCore.h\""},
     "registers/FrmCliente%1.cpp:1:"},
    {"followup->audio", {"followup/FrmConsulta%1.cpp|#include \"audio/Wave.h\""}, "followup/FrmConsulta%1.cpp:1:"},
    {"pickers->tests", {"pickers/FrmBusca%1.cpp|#include \"tests/common/TestBase.h\""}, "pickers/FrmBusca%1.cpp:1:"},
    {"angle spelling", {"orders/FrmPedido%1.cpp|#include <shell/FrmLogin.h>"}, "orders/FrmPedido%1.cpp:1:"},
    {"relative spelling", {"orders/FrmPedido%1.cpp|#  include \"../shell/FrmLogin.h\""}, "orders/FrmPedido%1.cpp:1:"},
    {"tonavi->core", {"plugin-tonavi/PlugInCore%1.cpp|#include \"core/Money.h\""}, "plugin-tonavi/PlugInCore%1.cpp:1:"},
    {"tonavi->repeater",
     {"plugin-tonavi/PlugInCore%1.cpp|#include \"plugin-repeater/Frames.h\""},
     "plugin-tonavi/PlugInCore%1.cpp:1:"},
    {"repeater->ui", {"plugin-repeater/Frames%1.cpp|#include \"ui/Campos.h\""}, "plugin-repeater/Frames%1.cpp:1:"},
    {"audio->repeater", {"audio/Wave%1.cpp|#include \"plugin-repeater/Frames.h\""}, "audio/Wave%1.cpp:1:"},
    {"unknown folder", {"extras/Foo%1.cpp|#include <QString>"}, "extras/Foo%1.cpp:"},
    // Widget headers reaching the widget-free code, in any spelling.
    {"core <QWidget>", {"core/Texto%1.cpp|#include <QWidget>"}, "core/Texto%1.cpp:1:"},
    {"core <QtWidgets/QWidget>", {"core/Texto%1.cpp|#include <QtWidgets/QWidget>"}, "core/Texto%1.cpp:1:"},
    {"core <QtWidgets>", {"core/Texto%1.cpp|#include <QtWidgets>"}, "core/Texto%1.cpp:1:"},
    {"core \"QtWidgets/qwidget.h\"", {"core/Texto%1.cpp|#include \"QtWidgets/qwidget.h\""}, "core/Texto%1.cpp:1:"},
    {"core <QMessageBox>", {"core/Texto%1.cpp|#include <QMessageBox>"}, "core/Texto%1.cpp:1:"},
    {"core <qmessagebox.h>", {"core/Texto%1.cpp|#include <qmessagebox.h>"}, "core/Texto%1.cpp:1:"},
    {"core <QPrintDialog>", {"core/Texto%1.cpp|#include <QPrintDialog>"}, "core/Texto%1.cpp:1:"},
    {"core <QtSvgWidgets/QSvgWidget>", {"core/Texto%1.cpp|#include <QtSvgWidgets/QSvgWidget>"}, "core/Texto%1.cpp:1:"},
    {"core platform window header", {"core/Texto%1.cpp|#include \"platform/Form.h\""}, "core/Texto%1.cpp:1:"},
    {"core through its own header",
     {"core/Texto%1.cpp|#include \"core/Ajuda%1.h\"", "core/Ajuda%1.h|#pragma once\n#include <QLineEdit>"},
     "core/Ajuda%1.h:2:"},
    {"widget-free platform <QWidget>", {"platform/Relogio%1.cpp|#include <QWidget>"}, "platform/Relogio%1.cpp:1:"},
    {"widget-free platform window header", {"platform/Relogio%1.cpp|#include \"Form.h\""}, "platform/Relogio%1.cpp:1:"},
    {"core <QtCore/../QtWidgets/QWidget>",
     {"core/Texto%1.cpp|#include <QtCore/../QtWidgets/QWidget>"},
     "core/Texto%1.cpp:1:"},
    {"core <../QtWidgets/QWidget>", {"core/Texto%1.cpp|#include <../QtWidgets/QWidget>"}, "core/Texto%1.cpp:1:"},
    {"core <qt6/QtWidgets/QWidget>", {"core/Texto%1.cpp|#include <qt6/QtWidgets/QWidget>"}, "core/Texto%1.cpp:1:"},
    {"core \"../QtWidgets/qlabel.h\"", {"core/Texto%1.cpp|#include \"../QtWidgets/qlabel.h\""}, "core/Texto%1.cpp:1:"},
    {"audio <QWidget>", {"audio/Wave%1.cpp|#include <QWidget>"}, "audio/Wave%1.cpp:1:"},
    {"audio <QtCore/../QtWidgets/QLabel>",
     {"audio/Wave%1.cpp|#include <QtCore/../QtWidgets/QLabel>"},
     "audio/Wave%1.cpp:1:"},
    {"audio its view", {"audio/Wave%1.cpp|#include \"audio/view/Spectrum.h\""}, "audio/Wave%1.cpp:1:"},
    {"repeater logic <QWidget>",
     {"plugin-repeater/Frames%1.cpp|#include <QWidget>"},
     "plugin-repeater/Frames%1.cpp:1:"},
    {"repeater logic window header",
     {"plugin-repeater/Frames%1.cpp|#include \"plugin-repeater/Named.h\""},
     "plugin-repeater/Frames%1.cpp:1:"},
    {"tonavi logic <QLabel>", {"plugin-tonavi/Detector%1.cpp|#include <QLabel>"}, "plugin-tonavi/Detector%1.cpp:1:"},
    // What is allowed.
    {"core->platform", {"core/Texto%1.cpp|#include \"platform/Clock.h\"\n#include \"core/Money.h\""}, ""},
    {"core Qt non-widget",
     {"core/Texto%1.cpp|#include <QString>\n#include <QtCore/QObject>\n#include <QSqlQuery>"},
     ""},
    {"ui->core, widgets", {"ui/Campos%1.cpp|#include \"core/Money.h\"\n#include <QWidget>"}, ""},
    {"orders->ui, itself", {"orders/FrmPedido%1.cpp|#include \"ui/Campos.h\"\n#include \"FrmPedidoItens.h\""}, ""},
    {"reports engine", {"reports/FrmRel%1.cpp|#include \"reports/engine/Motor.h\"\n#include \"engine/Motor.h\""}, ""},
    {"platform window widgets", {"platform/Form.cpp|#include <QWidget>\n#include <QtWidgets/QMessageBox>"}, ""},
    {"repeater->audio", {"plugin-repeater/Frames%1.cpp|#include \"audio/Wave.h\""}, ""},
    {"repeater window widgets", {"plugin-repeater/FormA.cpp|#include <QWidget>\n#include \"Named.h\""}, ""},
    {"repeater program widgets", {"plugin-repeater/main.cpp|#include <QApplication>\n#include \"FormA.h\""}, ""},
    {"tonavi window widgets", {"plugin-tonavi/PlugInWindow.cpp|#include <QtWidgets/QLabel>"}, ""},
    {"audio view widgets", {"audio/view/Spectrum%1.cpp|#include <QWidget>\n#include \"audio/view/Spectrum.h\""}, ""},
    {"app->anything", {"app/Janelas%1.cpp|#include \"shell/FrmLogin.h\"\n#include \"orders/FrmPedido.h\""}, ""},
    {"tests->anything", {"tests/orders/tst_x%1.cpp|#include \"shell/FrmLogin.h\"\n#include \"tst_x.moc\""}, ""},
    {"bench->anything", {"bench/bench_x%1.cpp|#include \"plugin-tonavi/PlugInCore.h\""}, ""},
    {"build folder skipped", {"build/CMakeCache.txt|x", "build/core/moc_x%1.cpp|#include <QWidget>"}, ""},
};

}  // namespace

// m_run and m_lines are filled once by initTestCase and only read by the slots that check the
// made-up tree.
class TstLayering : public QObject {
  Q_OBJECT
  QTemporaryDir m_tree;
  // Output of the single run on the tree with every case.
  CheckRun m_run;
  // Output lines with empty ones dropped, which is what makes the count in reportsNothingElse
  // exact.
  QStringList m_lines;

 private slots:
  // Every case in one tree, checked in one run.
  void initTestCase() {
    // The base tree goes in first; the case files add to it.
    writeBaseTree(m_tree.path());
    // Cases are written in index order, so a case whose file has a fixed name, such as
    // platform/Form.cpp, is not written over by another one.
    for (qsizetype i = 0; i < qsizetype(std::size(kCases)); ++i) {
      for (const QString& f : kCases[i].files) {
        const qsizetype bar = f.indexOf(u'|');
        // Both path and text are numbered, so an include naming "core/Ajuda%1.h" reaches the
        // header written beside it.
        put(m_tree.path(), numbered(f.left(bar), i), numbered(f.mid(bar + 1), i).toUtf8() + '\n');
      }
    }
    // One script run covers every case; a script that hangs leaves exit -1 and no lines.
    m_run = runCheck(m_tree.path());
    m_lines = m_run.out.split(u'\n', Qt::SkipEmptyParts);
  }

  // One row per case, carrying only its index into kCases.
  void reportsEachBadInclude_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(kCases)); ++i) QTest::newRow(kCases[i].name) << i;
  }
  void reportsEachBadInclude() {
    QFETCH(int, index);
    const Case& c = kCases[index];
    // The index given to numbered is the same one used when the files were written.
    const QString reported = numbered(QString::fromLatin1(c.reported), index);
    // Counts output lines starting with the given text.
    const auto mentions = [&](const QString& start) {
      return std::count_if(m_lines.cbegin(), m_lines.cend(), [&](const QString& l) { return l.startsWith(start); });
    };
    if (!reported.isEmpty()) {
      // A bad include must be reported exactly once, and at the expected line, since the prefix
      // includes ":1:" or ":2:".
      QVERIFY2(mentions(reported) == 1, qPrintable(m_run.out));
    } else {
      // An allowed case passes only if no output line starts with any of its file paths.
      for (const QString& f : c.files)
        QVERIFY2(mentions(numbered(f.left(f.indexOf(u'|')), index)) == 0, qPrintable(m_run.out));
    }
  }

  // Nothing but the bad cases, and a failing exit.
  void reportsNothingElse() {
    // A case counts as bad when its reported string is not empty.
    const auto bad = std::count_if(std::begin(kCases), std::end(kCases), [](const Case& c) { return *c.reported; });
    // Exit 1 means findings were reported, as opposed to the clean 0 and the 2 of
    // unreadableTreeFails.
    QCOMPARE(m_run.exitCode, 1);
    // One line per bad case plus the closing count, so the base tree and the allowed cases must
    // add no lines.
    QCOMPARE(m_lines.size(), bad + 1);  // and the closing count
    // The closing line must give the same count, e.g. "44 include(s)" for 44 bad cases.
    QVERIFY(m_lines.last().contains(QStringLiteral("%1 include(s)").arg(bad)));
  }

  // The base tree alone must give exit 0 and no output at all, not even a closing count.
  void cleanTreePasses() {
    QTemporaryDir tree;
    writeBaseTree(tree.path());
    const CheckRun run = runCheck(tree.path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QString());
  }

  // The real source tree must pass; its output is shown when it does not.
  void realTreePasses() {
    const CheckRun run = runCheck(testSourceDir());
    QVERIFY2(run.exitCode == 0, qPrintable(run.out));
  }

  // A platform/CMakeLists.txt with no _window list, and nothing else in the tree, must end with 2,
  // not 0 or 1.
  void unreadableTreeFails() {
    QTemporaryDir tree;
    put(tree.path(), QStringLiteral("platform/CMakeLists.txt"), "add_library(x STATIC x.cpp)\n");
    QCOMPARE(runCheck(tree.path()).exitCode, 2);
  }

  // The compile commands of the real targets, run on a one-line source: the
  // widget-free ones cannot reach a widget header however it is spelt.
  void widgetHeadersDoNotCompile_data() {
    // 5 targets times 13 rows (12 widget spellings and <QString>), plus 5 more rows, makes 70
    // rows.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("include");
    QTest::addColumn<bool>("compiles");
    // Plain, module-qualified, lowercase, relative and path-climbing spellings; "platform/Form.h"
    // is a window header that pulls in QWidget.
    const QStringList widgets = {"<QWidget>",
                                 "<QtWidgets/QWidget>",
                                 "<QtWidgets>",
                                 "\"QtWidgets/qwidget.h\"",
                                 "<QMessageBox>",
                                 "<QtWidgets/QtWidgets>",
                                 "<QtWidgets/qlabel.h>",
                                 "<QtPrintSupport/QPrintDialog>",
                                 "\"platform/Form.h\"",
                                 "<QtSvgWidgets/QSvgWidget>",
                                 "<QtCore/../QtWidgets/QWidget>",
                                 "<../QtWidgets/QWidget>"};
    // Each of these targets must refuse every spelling and still reach plain Qt Core.
    for (const char* target :
         {"frumento_core", "frumento_platform", "frumento_audio", "frumento_tonavi", "frumento_repeater"}) {
      for (const QString& w : widgets)
        QTest::addRow("%s %s", target, qPrintable(w)) << QString::fromLatin1(target) << w << false;
      // A control row: the refusals must come from widgets, not from a command that cannot compile
      // anything.
      QTest::addRow("%s <QString>", target) << QString::fromLatin1(target) << QStringLiteral("<QString>") << true;
    }
    // core may reach platform's non-window headers.
    QTest::addRow("frumento_core Clock") << "frumento_core" << QStringLiteral("\"platform/Clock.h\"") << true;
    // A widget-free test of the main program's logic.
    QTest::addRow("core_tst_money <QWidget>") << "core_tst_money" << QStringLiteral("<QWidget>") << false;
    // The widget-free test target still reaches the code it tests.
    QTest::addRow("core_tst_money Money") << "core_tst_money" << QStringLiteral("\"core/Money.h\"") << true;
    // The same commands do reach widgets where they are allowed.
    for (const QString& w : {QStringLiteral("<QWidget>"), QStringLiteral("<QtWidgets/QMessageBox>")})
      QTest::addRow("frumento_platform_window %s", qPrintable(w))
          << QStringLiteral("frumento_platform_window") << w << true;
  }
  void widgetHeadersDoNotCompile() {
    QFETCH(QString, target);
    QFETCH(QString, include);
    QFETCH(bool, compiles);
    // The source has a main, but Preprocess mode stops after -E, so only which headers are reached
    // matters.
    const Probe r = probe(target, "#include " + include.toUtf8() + "\nint main() { return 0; }\n", Probe::Preprocess);
    if (compiles) {
      QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    } else {
      // An unreadable command also gives a nonzero exit, but then fails the next check, since its
      // message names neither cause.
      QVERIFY2(r.exitCode != 0, qPrintable(include + QStringLiteral(" compiled in ") + target));
      // Stopped by the guard or by a missing include path, not by anything else.
      QVERIFY2(r.err.contains(QStringLiteral("widget-free")) || r.err.contains(QStringLiteral("No such file")),
               qPrintable(r.err));
    }
  }

  // A library reaches the headers of the libraries it links and no others:
  // an include that points up or sideways fails to compile.
  void foreignHeadersDoNotCompile_data() {
    // 17 rows that must fail and 7 that must pass.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("header");
    QTest::addColumn<bool>("compiles");
    const struct {
      const char* target;
      const char* header;
      bool compiles;
    } cases[] = {
        {"frumento_platform", "core/Money.h", false},
        {"frumento_platform_window", "core/Money.h", false},
        {"frumento_core", "ui/Formularios.h", false},
        {"frumento_core", "audio/AudioSource.h", false},
        {"frumento_ui", "registers/RegisterForm.h", false},
        {"frumento_ui", "shell/MdiPrincipal.h", false},
        {"frumento_orders", "shell/MdiPrincipal.h", false},
        {"frumento_registers", "pickers/SearchDialog.h", false},
        {"frumento_shell", "app/Janelas.h", false},
        {"frumento_audio", "plugin-repeater/Named.h", false},
        {"frumento_audio", "plugin-tonavi/Detector.h", false},
        {"frumento_audio", "core/Money.h", false},
        {"frumento_audio", "platform/Clock.h", false},
        {"frumento_tonavi", "plugin-repeater/Named.h", false},
        {"frumento_tonavi", "core/Money.h", false},
        {"frumento_repeater", "plugin-tonavi/Detector.h", false},
        {"core_tst_money", "ui/Formularios.h", false},
        // What each may include.
        {"frumento_core", "platform/Clock.h", true},
        {"frumento_ui", "core/Money.h", true},
        {"frumento_orders", "ui/Formularios.h", true},
        {"frumento_registers", "registers/RegisterForm.h", true},
        {"frumento_app", "shell/MdiPrincipal.h", true},
        {"frumento_tonavi", "audio/AudioSource.h", true},
        {"frumento_repeater", "audio/AudioSource.h", true},
    };
    // Rows are named "target header", e.g. "frumento_audio core/Money.h".
    for (const auto& c : cases)
      QTest::addRow("%s %s", c.target, c.header)
          << QString::fromLatin1(c.target) << QString::fromLatin1(c.header) << c.compiles;
  }
  void foreignHeadersDoNotCompile() {
    QFETCH(QString, target);
    QFETCH(QString, header);
    QFETCH(bool, compiles);
    // The header exists in the source tree, so "No such file" can only mean the target's include
    // paths do not reach it.
    QVERIFY2(QFileInfo::exists(testSourceDir() + u'/' + header), qPrintable(header));
    // A header-only source is enough, because preprocessing alone decides whether the include
    // resolves.
    const Probe r = probe(target, "#include \"" + header.toUtf8() + "\"\n", Probe::Preprocess);
    if (compiles) {
      QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    } else {
      QVERIFY2(r.exitCode != 0, qPrintable(header + QStringLiteral(" compiled in ") + target));
      // Only a missing include path counts here, not the widget guard.
      QVERIFY2(r.err.contains(QStringLiteral("No such file")), qPrintable(r.err));
    }
  }

  // Windows are opened and found by a name only the constants make, and a
  // result that says the window is missing cannot be dropped.
  void windowNamesAreChecked_data() {
    // Each row's error is a text the compiler's messages must contain; an empty one means the code
    // must compile.
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QString>("error");  // empty: compiles
    // A WindowName constant is accepted by show, and one kept in a variable by find.
    QTest::newRow("constant") << QByteArray("bool f() { return FormRegistry::show(WindowName::frmDesconto, false); }")
                              << QString();
    QTest::newRow("constant kept") << QByteArray(
                                          "WindowName w = WindowName::frmDesconto;\n"
                                          "QWidget* f() { return FormRegistry::find(w); }")
                                   << QString();
    // A string literal is refused whether it is misspelt or right, so only the constants can name
    // a window.
    QTest::newRow("misspelt literal") << QByteArray("bool f() { return FormRegistry::show(\"frmDescontoo\", false); }")
                                      << QStringLiteral("error:");
    QTest::newRow("right literal") << QByteArray("bool f() { return FormRegistry::show(\"frmDesconto\", false); }")
                                   << QStringLiteral("error:");
    QTest::newRow("QString") << QByteArray(
                                    "QWidget* f() { return FormRegistry::find(QStringLiteral(\"frmDesconto\")); }")
                             << QStringLiteral("error:");
    QTest::newRow("QLatin1String") << QByteArray(
                                          "QWidget* f() { return FormRegistry::instance(QLatin1String(\"x\")); }")
                                   << QStringLiteral("error:");
    QTest::newRow("RetornaFormulario") << QByteArray("QWidget* f() { return RetornaFormulario(\"frmPedido\"); }")
                                       << QStringLiteral("error:");
    QTest::newRow("registerFactory") << QByteArray("void f() { FormRegistry::registerFactory(QString(), nullptr); }")
                                     << QStringLiteral("error:");
    QTest::newRow("misspelt constant") << QByteArray(
                                              "bool f() { return FormRegistry::hasFactory(WindowName::frmDescontoo); }")
                                       << QStringLiteral("error:");
    // Building a WindowName from a string must fail with a message naming "private".
    QTest::newRow("made-up name") << QByteArray("WindowName w{\"frmDescontoo\"};") << QStringLiteral("private");
    // These rows need both a nonzero exit and the "ignoring return value" text, so they pass only
    // if the target's flags make that diagnostic fatal.
    QTest::newRow("show dropped") << QByteArray("void f() { FormRegistry::show(WindowName::frmDesconto, false); }")
                                  << QStringLiteral("ignoring return value");
    QTest::newRow("find dropped") << QByteArray("void f() { FormRegistry::find(WindowName::frmDesconto); }")
                                  << QStringLiteral("ignoring return value");
    QTest::newRow("RetornaFormulario dropped") << QByteArray("void f() { RetornaFormulario(WindowName::frmPedido); }")
                                               << QStringLiteral("ignoring return value");
  }
  void windowNamesAreChecked() {
    QFETCH(QByteArray, code);
    QFETCH(QString, error);
    // Every row compiles in frumento_orders with both headers included and is only syntax-checked.
    const Probe r =
        probe(QStringLiteral("frumento_orders"),
              "#include \"platform/FormRegistry.h\"\n#include \"ui/Formularios.h\"\n" + code + '\n', Probe::Check);
    if (error.isEmpty()) {
      QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    } else {
      QVERIFY2(r.exitCode != 0, code.constData());
      QVERIFY2(r.err.contains(error), qPrintable(r.err));
    }
  }

 private:
  // Setup failures come back with exitCode -1 and a message in err.
  struct Probe {
    enum Mode { Preprocess, Check };
    int exitCode = -1;
    QString err;
  };

  // Runs the compile command of one of target's sources on source instead:
  // preprocessed only, or checked with the project's own flags.
  Probe probe(const QString& target, const QByteArray& source, Probe::Mode mode) {
    // compile_commands.json must exist in the build folder; without it every probe fails with exit
    // -1.
    QFile db(testBinaryDir() + QStringLiteral("/compile_commands.json"));
    if (!db.open(QIODevice::ReadOnly)) return {-1, QStringLiteral("no ") + db.fileName()};
    const QJsonArray entries = QJsonDocument::fromJson(db.readAll()).array();
    QJsonObject entry;
    // "/CMakeFiles/frumento_core.dir/" matches frumento_core's objects but not those of a target
    // such as frumento_core_x, since ".dir/" must follow the name.
    const QString objects = QStringLiteral("/CMakeFiles/%1.dir/").arg(target);
    // The first matching entry wins; any source of the target has the same include paths.
    for (const QJsonValue& e : entries) {
      if (e[QStringLiteral("output")].toString().contains(objects) ||
          e[QStringLiteral("command")].toString().contains(objects)) {
        entry = e.toObject();
        break;
      }
    }
    // A target with no compile command fails the row, with its name in the message.
    if (entry.isEmpty()) return {-1, QStringLiteral("no compile command of ") + target};

    // Prefix increment: the first probe is probe1.cpp, and each later one gets a new file in
    // m_probes.
    const QString file = m_probes.filePath(QStringLiteral("probe%1.cpp").arg(++m_probeCount));
    writeFile(file, source);
    QStringList args = QProcess::splitCommand(entry[QStringLiteral("command")].toString());
    // A leading ccache launcher is dropped so the compiler itself runs on the probe.
    if (args.first().endsWith(QStringLiteral("ccache"))) args.removeFirst();
    const qsizetype o = args.indexOf(QStringLiteral("-o"));
    const qsizetype c = args.indexOf(QStringLiteral("-c"));
    // Index 0 is the compiler and -1 means absent, so both flags must come after it and have a
    // following argument.
    if (o <= 0 || c <= 0 || o + 1 >= args.size() || c + 1 >= args.size()) return {-1, QStringLiteral("odd command")};
    // The object is thrown away and the probe compiled in place of the target's source.
    args[o + 1] = QStringLiteral("/dev/null");
    args[c + 1] = file;
    // Preprocessing alone decides which headers are reached.
    if (mode == Probe::Preprocess) args.insert(1, QStringLiteral("-E"));
    // Check mode compiles with the target's flags but writes no object.
    if (mode == Probe::Check) args << QStringLiteral("-fsyntax-only");
    QProcess cc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL=C keeps messages such as "No such file" and "ignoring return value" in English for
    // the substring checks.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    cc.setProcessEnvironment(env);
    // Runs in the entry's folder so relative include paths and files resolve as in the build.
    cc.setWorkingDirectory(entry[QStringLiteral("directory")].toString());
    // takeFirst both names the program and removes it from the arguments.
    cc.start(args.takeFirst(), args);
    if (!processEnds(cc)) return {-1, QStringLiteral("compiler did not finish")};
    // Only stderr is kept; a compiler that crashes gives -1.
    return {cc.exitStatus() == QProcess::NormalExit ? cc.exitCode() : -1, QString::fromUtf8(cc.readAllStandardError())};
  }

  // Probe files live as long as the test object and are removed with it.
  QTemporaryDir m_probes;
  // Only ever incremented, so probe file names never repeat.
  int m_probeCount = 0;
};

FRUMENTO_TEST_MAIN(TstLayering)
#include "tst_layering.moc"
