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

QString sourceDir() { return qEnvironmentVariable("FRUMENTO_SOURCE_DIR"); }
QString binaryDir() { return qEnvironmentVariable("FRUMENTO_BINARY_DIR"); }

struct CheckRun {
  int exitCode = -1;
  QString out;
};

CheckRun runCheck(const QString& root) {
  QProcess p;
  p.start(QStringLiteral("python3"),
          {sourceDir() + QStringLiteral("/scripts/check-layers.py"), QStringLiteral("--root"), root});
  if (!p.waitForFinished(120000)) return {};
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

// Writes a file of a made-up tree, making its folders.
void put(const QString& root, const QString& path, const QByteArray& bytes) {
  const QString file = root + u'/' + path;
  QVERIFY(QDir().mkpath(QFileInfo(file).path()));
  writeFile(file, bytes);
}

// A tree whose platform/ lists Form and MessageBox as its window files.
void writeBaseTree(const QString& root) {
  put(root, QStringLiteral("platform/CMakeLists.txt"),
      "set(_window Form MessageBox)\nadd_library(frumento_platform STATIC x.cpp)\n");
  put(root, QStringLiteral("platform/Clock.h"), "#pragma once\n");
  put(root, QStringLiteral("platform/Form.h"), "#pragma once\n#include <QWidget>\n");
  put(root, QStringLiteral("core/Money.h"), "#pragma once\n#include \"platform/Clock.h\"\n");
}

QString numbered(QString text, qsizetype i) { return text.replace(QStringLiteral("%1"), QString::number(i)); }

// One made-up file per case ("path|text", %1 the case's number); the check
// must report the given place, or nothing when it is empty.
struct Case {
  const char* name;
  QStringList files;
  const char* reported;
};
const Case kCases[] = {
    // Folders that include what they may not.
    {"platform->core", {"platform/Ini%1.cpp|#include \"core/Money.h\""}, "platform/Ini%1.cpp:1:"},
    {"audio->core", {"audio/Wave%1.cpp|#include \"core/Money.h\""}, "audio/Wave%1.cpp:1:"},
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
    // What is allowed.
    {"audio->platform", {"audio/Wave%1.cpp|#include \"platform/Clock.h\""}, ""},
    {"core->platform", {"core/Texto%1.cpp|#include \"platform/Clock.h\"\n#include \"core/Money.h\""}, ""},
    {"core Qt non-widget",
     {"core/Texto%1.cpp|#include <QString>\n#include <QtCore/QObject>\n#include <QSqlQuery>"},
     ""},
    {"ui->core, widgets", {"ui/Campos%1.cpp|#include \"core/Money.h\"\n#include <QWidget>"}, ""},
    {"orders->ui, itself", {"orders/FrmPedido%1.cpp|#include \"ui/Campos.h\"\n#include \"FrmPedidoItens.h\""}, ""},
    {"reports engine", {"reports/FrmRel%1.cpp|#include \"reports/engine/Motor.h\"\n#include \"engine/Motor.h\""}, ""},
    {"platform window widgets", {"platform/Form.cpp|#include <QWidget>\n#include <QtWidgets/QMessageBox>"}, ""},
    {"repeater->audio", {"plugin-repeater/Frames%1.cpp|#include \"audio/Wave.h\"\n#include <QWidget>"}, ""},
    {"app->anything", {"app/Janelas%1.cpp|#include \"shell/FrmLogin.h\"\n#include \"orders/FrmPedido.h\""}, ""},
    {"tests->anything", {"tests/orders/tst_x%1.cpp|#include \"shell/FrmLogin.h\"\n#include \"tst_x.moc\""}, ""},
    {"bench->anything", {"bench/bench_x%1.cpp|#include \"plugin-tonavi/PlugInCore.h\""}, ""},
    {"build folder skipped", {"build/CMakeCache.txt|x", "build/core/moc_x%1.cpp|#include <QWidget>"}, ""},
};

}  // namespace

class TstLayering : public QObject {
  Q_OBJECT
  QTemporaryDir m_tree;
  CheckRun m_run;
  QStringList m_lines;

 private slots:
  // Every case in one tree, checked in one run.
  void initTestCase() {
    writeBaseTree(m_tree.path());
    for (qsizetype i = 0; i < qsizetype(std::size(kCases)); ++i) {
      for (const QString& f : kCases[i].files) {
        const qsizetype bar = f.indexOf(u'|');
        put(m_tree.path(), numbered(f.left(bar), i), numbered(f.mid(bar + 1), i).toUtf8() + '\n');
      }
    }
    m_run = runCheck(m_tree.path());
    m_lines = m_run.out.split(u'\n', Qt::SkipEmptyParts);
  }

  void reportsEachBadInclude_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(kCases)); ++i) QTest::newRow(kCases[i].name) << i;
  }
  void reportsEachBadInclude() {
    QFETCH(int, index);
    const Case& c = kCases[index];
    const QString reported = numbered(QString::fromLatin1(c.reported), index);
    const auto mentions = [&](const QString& start) {
      return std::count_if(m_lines.cbegin(), m_lines.cend(), [&](const QString& l) { return l.startsWith(start); });
    };
    if (!reported.isEmpty()) {
      QVERIFY2(mentions(reported) == 1, qPrintable(m_run.out));
    } else {
      for (const QString& f : c.files)
        QVERIFY2(mentions(numbered(f.left(f.indexOf(u'|')), index)) == 0, qPrintable(m_run.out));
    }
  }

  // Nothing but the bad cases, and a failing exit.
  void reportsNothingElse() {
    const auto bad = std::count_if(std::begin(kCases), std::end(kCases), [](const Case& c) { return *c.reported; });
    QCOMPARE(m_run.exitCode, 1);
    QCOMPARE(m_lines.size(), bad + 1);  // and the closing count
    QVERIFY(m_lines.last().contains(QStringLiteral("%1 include(s)").arg(bad)));
  }

  void cleanTreePasses() {
    QTemporaryDir tree;
    writeBaseTree(tree.path());
    const CheckRun run = runCheck(tree.path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QString());
  }

  void realTreePasses() {
    const CheckRun run = runCheck(sourceDir());
    QVERIFY2(run.exitCode == 0, qPrintable(run.out));
  }

  void unreadableTreeFails() {
    QTemporaryDir tree;
    put(tree.path(), QStringLiteral("platform/CMakeLists.txt"), "add_library(x STATIC x.cpp)\n");
    QCOMPARE(runCheck(tree.path()).exitCode, 2);
  }

  // The compile commands of the real targets, run on a one-line source: the
  // widget-free ones cannot reach a widget header however it is spelt.
  void widgetHeadersDoNotCompile_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("include");
    QTest::addColumn<bool>("compiles");
    const QStringList widgets = {
        "<QWidget>",           "<QtWidgets/QWidget>",      "<QtWidgets>",          "\"QtWidgets/qwidget.h\"",
        "<QMessageBox>",       "<QtWidgets/QtWidgets>",    "<QtWidgets/qlabel.h>", "<QtPrintSupport/QPrintDialog>",
        "\"platform/Form.h\"", "<QtSvgWidgets/QSvgWidget>"};
    for (const char* target : {"frumento_core", "frumento_platform"}) {
      for (const QString& w : widgets)
        QTest::addRow("%s %s", target, qPrintable(w)) << QString::fromLatin1(target) << w << false;
      QTest::addRow("%s <QString>", target) << QString::fromLatin1(target) << QStringLiteral("<QString>") << true;
      QTest::addRow("%s Clock", target) << QString::fromLatin1(target) << QStringLiteral("\"platform/Clock.h\"")
                                        << true;
    }
    // The same commands do reach widgets where they are allowed.
    for (const QString& w : {QStringLiteral("<QWidget>"), QStringLiteral("<QtWidgets/QMessageBox>")})
      QTest::addRow("frumento_platform_window %s", qPrintable(w))
          << QStringLiteral("frumento_platform_window") << w << true;
  }
  void widgetHeadersDoNotCompile() {
    QFETCH(QString, target);
    QFETCH(QString, include);
    QFETCH(bool, compiles);
    QFile db(binaryDir() + QStringLiteral("/compile_commands.json"));
    QVERIFY2(db.open(QIODevice::ReadOnly), qPrintable(db.fileName()));
    const QJsonArray entries = QJsonDocument::fromJson(db.readAll()).array();
    QJsonObject entry;
    const QString objects = QStringLiteral("/CMakeFiles/%1.dir/").arg(target);
    for (const QJsonValue& e : entries) {
      if (e[QStringLiteral("output")].toString().contains(objects) ||
          e[QStringLiteral("command")].toString().contains(objects)) {
        entry = e.toObject();
        break;
      }
    }
    QVERIFY2(!entry.isEmpty(), qPrintable(QStringLiteral("no compile command of ") + target));

    QTemporaryDir dir;
    const QString probe = dir.filePath(QStringLiteral("probe.cpp"));
    writeFile(probe, "#include " + include.toUtf8() + "\nint main() { return 0; }\n");
    QStringList args = QProcess::splitCommand(entry[QStringLiteral("command")].toString());
    if (args.first().endsWith(QStringLiteral("ccache"))) args.removeFirst();
    const qsizetype o = args.indexOf(QStringLiteral("-o"));
    const qsizetype c = args.indexOf(QStringLiteral("-c"));
    QVERIFY(o > 0 && c > 0 && o + 1 < args.size() && c + 1 < args.size());
    // Preprocessing alone decides which headers are reached.
    args[o + 1] = QStringLiteral("/dev/null");
    args[c + 1] = probe;
    args.insert(1, QStringLiteral("-E"));
    QProcess cc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    cc.setProcessEnvironment(env);
    cc.setWorkingDirectory(entry[QStringLiteral("directory")].toString());
    cc.start(args.takeFirst(), args);
    QVERIFY(cc.waitForFinished(120000));
    const QString err = QString::fromUtf8(cc.readAllStandardError());
    if (compiles) {
      QVERIFY2(cc.exitCode() == 0, qPrintable(err));
    } else {
      QVERIFY2(cc.exitCode() != 0, qPrintable(include + QStringLiteral(" compiled in ") + target));
      // Stopped by the guard or by a missing include path, not by anything else.
      QVERIFY2(err.contains(QStringLiteral("widget-free")) || err.contains(QStringLiteral("No such file")),
               qPrintable(err));
    }
  }
};

FRUMENTO_TEST_MAIN(TstLayering)
#include "tst_layering.moc"
