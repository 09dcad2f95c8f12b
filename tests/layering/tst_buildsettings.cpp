#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include "tests/common/TestBase.h"

// How the build compiles, read from what CMake wrote for Ninja: test
// programs compiled alike, in whatever folder, share one precompiled header
// (each is some 300 MB).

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
  // The tests whose compiles read Qt Test alike (the same options, the same
  // Qt module definitions that its headers look at) use one header, made
  // once, whatever their folder.
  void testsCompiledAlikeShareOneHeader() {
    static const QRegularExpression moduleDefinition(QStringLiteral("-DQT_(GUI|WIDGETS|NETWORK)_LIB\\b"));
    QHash<QString, QSet<QString>> headers;  // by the way the tests compile
    QSet<QString> folders;
    for (const Compile& c : compiles(testBinaryDir())) {
      const QRegularExpressionMatch pch = pchInclude().match(c.flags);
      if (!pch.hasMatch() || c.output.endsWith(QStringLiteral(".gch"))) continue;
      QStringList modules;
      for (auto m = moduleDefinition.globalMatch(c.defines); m.hasNext();) modules << m.next().captured(1);
      QString flags = c.flags;
      flags.remove(pchInclude());
      headers[modules.join(u',') + u'|' + flags].insert(pch.captured(1));
      folders.insert(c.output.section(u'/', 0, 1));
    }
    QVERIFY2(folders.size() > 5, qPrintable(QStringList(folders.cbegin(), folders.cend()).join(u' ')));
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
      QVERIFY2(it.value().size() == 1,
               qPrintable(it.key() + QStringLiteral(": ") + QStringList(it->cbegin(), it->cend()).join(u' ')));
  }
};

QTEST_MAIN(TstBuildSettings)
#include "tst_buildsettings.moc"
