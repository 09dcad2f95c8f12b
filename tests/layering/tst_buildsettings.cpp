#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "tests/common/TestBase.h"

// How the build compiles, read from what CMake wrote for Ninja: a compiler
// launcher given on the command line is the one used; the compiler cache's
// leave to trust time macros goes only to the compiles that make or use a
// precompiled header; and test programs compiled alike, in whatever folder,
// share one precompiled header (each is some 300 MB).

namespace {

// One compile statement of build.ninja.
struct Compile {
  QString output;
  QString rule;
  QString defines;
  QString flags;
};

QString text(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The command of each C and C++ compile rule of a build folder, by rule.
QHash<QString, QString> compileRules(const QString& build) {
  QHash<QString, QString> rules;
  QString rule;
  for (const QString& line : text(build + QStringLiteral("/CMakeFiles/rules.ninja")).split(u'\n')) {
    if (line.startsWith(QStringLiteral("rule ")))
      rule = line.mid(5).trimmed();
    else if (line.startsWith(QStringLiteral("  command = ")) && rule.contains(QStringLiteral("_COMPILER__")))
      rules.insert(rule, line.mid(12));
  }
  return rules;
}

QList<Compile> compiles(const QString& build) {
  static const QRegularExpression statement(QStringLiteral("^build ([^:]+\\.(o|gch)): ((C|CXX)_COMPILER__\\S+)"));
  QList<Compile> out;
  bool inCompile = false;  // the variables below a link statement are not a compile's
  for (const QString& line : text(build + QStringLiteral("/build.ninja")).split(u'\n')) {
    const QRegularExpressionMatch m = statement.match(line);
    if (line.startsWith(QStringLiteral("build "))) {
      inCompile = m.hasMatch();
      if (inCompile) out.append({m.captured(1), m.captured(3), {}, {}});
    } else if (inCompile && line.startsWith(QStringLiteral("  DEFINES = "))) {
      out.last().defines = line.mid(12);
    } else if (inCompile && line.startsWith(QStringLiteral("  FLAGS = "))) {
      out.last().flags = line.mid(10);
    }
  }
  return out;
}

const QRegularExpression& pchInclude() {
  static const QRegularExpression r(QStringLiteral(" -include (\\S+/cmake_pch\\.hxx)"));
  return r;
}

}  // namespace

class TstBuildSettings : public QObject {
  Q_OBJECT
 private slots:
  // A developer's own launcher (another cache, a distributed compiler)
  // runs every compile as given, with nothing of ours put before it.
  void givenLauncherIsUsed() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString launcher = dir.path() + QStringLiteral("/lancador");
    const QString build = dir.path() + QStringLiteral("/build");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(CMAKE_COMMAND),
            {QStringLiteral("-S"), testSourceDir(), QStringLiteral("-B"), build, QStringLiteral("-G"),
             QStringLiteral("Ninja"), QStringLiteral("-DCMAKE_CXX_COMPILER_LAUNCHER=") + launcher,
             QStringLiteral("-DCMAKE_C_COMPILER_LAUNCHER=") + launcher});
    QVERIFY(processEnds(p));
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, p.readAll().constData());

    const QHash<QString, QString> rules = compileRules(build);
    QVERIFY(rules.size() > 20);
    for (auto it = rules.cbegin(); it != rules.cend(); ++it)
      QVERIFY2(it.value().startsWith(launcher + u' '), qPrintable(it.key() + QStringLiteral(": ") + it.value()));
  }

  // Trusting time macros would let the cache give a stale object for a
  // source that uses __DATE__: only a precompiled header needs it.
  void timeMacrosAreTrustedOnlyWithPrecompiledHeaders() {
    const QHash<QString, QString> rules = compileRules(testBinaryDir());
    QSet<QString> withPch;
    for (const Compile& c : compiles(testBinaryDir()))
      if (c.output.endsWith(QStringLiteral(".gch")) || c.flags.contains(pchInclude())) withPch.insert(c.rule);
    QVERIFY(!withPch.isEmpty());
    for (auto it = rules.cbegin(); it != rules.cend(); ++it) {
      const bool trusts = it.value().contains(QStringLiteral("time_macros"));
      QVERIFY2(trusts == (withPch.contains(it.key()) && it.value().contains(QStringLiteral("ccache"))),
               qPrintable(it.key() + QStringLiteral(": ") + it.value()));
    }
  }

  // The tests whose compiles read Qt Test alike (the same options, the same
  // Qt module definitions that its headers look at) use one header, made
  // once, whatever their folder; and a header serves only compiles with the
  // options it was made with.
  void testsCompiledAlikeShareOneHeader() {
    static const QRegularExpression moduleDefinition(QStringLiteral("-DQT_(GUI|WIDGETS|NETWORK)_LIB\\b"));
    QHash<QString, QSet<QString>> headers;    // by the way the tests compile
    QHash<QString, QSet<QString>> optionsOf;  // by header: GCC refuses it where they differ
    QSet<QString> folders;
    for (const Compile& c : compiles(testBinaryDir())) {
      const QRegularExpressionMatch pch = pchInclude().match(c.flags);
      if (!pch.hasMatch() || c.output.endsWith(QStringLiteral(".gch"))) continue;
      QStringList modules;
      for (auto m = moduleDefinition.globalMatch(c.defines); m.hasNext();) modules << m.next().captured(1);
      QString withoutHeader = c.flags;
      withoutHeader.remove(pchInclude());
      // In whatever order CMake wrote them.
      QStringList options = withoutHeader.split(u' ', Qt::SkipEmptyParts);
      options.sort();
      const QString flags = options.join(u' ');
      headers[modules.join(u',') + u'|' + flags].insert(pch.captured(1));
      optionsOf[pch.captured(1)].insert(flags);
      folders.insert(c.output.section(u'/', 0, 1));
    }
    QVERIFY2(folders.size() > 5, qPrintable(QStringList(folders.cbegin(), folders.cend()).join(u' ')));
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
      QVERIFY2(it.value().size() == 1,
               qPrintable(it.key() + QStringLiteral(": ") + QStringList(it->cbegin(), it->cend()).join(u' ')));
    for (auto it = optionsOf.cbegin(); it != optionsOf.cend(); ++it)
      QVERIFY2(it.value().size() == 1,
               qPrintable(it.key() + QStringLiteral(": ") + QStringList(it->cbegin(), it->cend()).join(u" | ")));
  }
};

QTEST_MAIN(TstBuildSettings)
#include "tst_buildsettings.moc"
