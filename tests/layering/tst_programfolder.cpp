#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include "tests/common/TestBase.h"

// A shop copies the ready program folders to the counter computer, where
// the build is not, or lays them out with `cmake --install`. Each folder is
// copied to a temporary place and its programs started there in a mount
// namespace of their own, with a blank folder laid over the whole build: a
// library looked for in the build's folders is not found there, as on the
// counter.

namespace {

struct Run {
  int exitCode = -1;
  QString out;
};

// Runs command (a shell line) with the build hidden, for at most seconds
// (then timeout's 124).
Run semBuild(const QString& command, int seconds, const QProcessEnvironment& env) {
  const QString build = QDir(testBinaryDir()).absolutePath();
  QProcess p;
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral("unshare"), {QStringLiteral("--mount"), QStringLiteral("--propagation"),
                                      QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
                                      QStringLiteral("mount -t tmpfs frumento-sem-build '%1' && exec timeout %2 %3")
                                          .arg(build)
                                          .arg(seconds)
                                          .arg(command)});
  if (!p.waitForFinished(seconds * 1000 + 60000)) {
    p.kill();
    p.waitForFinished();
    return {-1, QStringLiteral("did not end")};
  }
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAll())};
}

// A program's output when it ends with 0, else nullopt.
std::optional<QString> saida(const QString& program, const QStringList& args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  if (!processEnds(p) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    qWarning().noquote() << program << args << p.readAll();
    return std::nullopt;
  }
  return QString::fromLocal8Bit(p.readAll());
}

bool copia(const QString& de, const QString& para) {
  return saida(QStringLiteral("cp"), {QStringLiteral("-a"), de, para}).has_value();
}

// The programs and libraries under folder (ELF files, links left out).
QStringList elfFiles(const QString& folder) {
  QStringList files;
  QDirIterator it(folder, QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString f = it.next();
    QFile file(f);
    if (file.open(QIODevice::ReadOnly) && file.read(4) ==
                                              "\x7f"
                                              "ELF")
      files << f;
  }
  files.sort();
  return files;
}

// The programs of a folder: its ELF files outside lib/.
QStringList programsOf(const QString& folder) {
  QStringList programs;
  for (const QString& f : elfFiles(folder))
    if (!f.startsWith(folder + QStringLiteral("/lib/"))) programs << f;
  return programs;
}

// The files the process maps.
QSet<QString> mapped(qint64 pid) {
  QSet<QString> files;
  QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
  if (!maps.open(QIODevice::ReadOnly)) return files;
  for (const QByteArray& linha : maps.readAll().split('\n')) {
    const int barra = linha.indexOf(" /");
    if (barra >= 0) files.insert(QString::fromLocal8Bit(linha.mid(barra + 1)));
  }
  return files;
}

// The environment a started program gets: a home and session folder of its
// own under dir, no display, no library path.
QProcessEnvironment ambiente(const QString& dir) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("LD_LIBRARY_PATH"));
  const QString home = dir + QStringLiteral("/home");
  const QString runtime = dir + QStringLiteral("/run");
  if (QDir().mkpath(home) && QDir().mkpath(runtime))
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  env.insert(QStringLiteral("HOME"), home);
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  return env;
}

}  // namespace

class TstProgramFolder : public QObject {
  Q_OBJECT
  QTemporaryDir m_install;  // what `cmake --install` lays out

  // The program folder a data row names: "build/<folder>" or
  // "install/<folder>".
  QString pastaDe(const QString& origem) const {
    const QString pasta = origem.section(u'/', 1);
    return (origem.startsWith(QStringLiteral("build/")) ? testBinaryDir() : m_install.path()) + u'/' + pasta;
  }

  static void origens() {
    QTest::addColumn<QString>("origem");
    for (const char* origem :
         {"build/Frumento", "build/PlugInZeltoRepeater", "install/Frumento", "install/PlugInZeltoRepeater"})
      QTest::newRow(origem) << QString::fromLatin1(origem);
  }

  static void programas() {
    QTest::addColumn<QString>("origem");    // the program folder
    QTest::addColumn<QString>("programa");  // a program in it
    for (const char* origem : {"build", "install"}) {
      const QString o = QString::fromLatin1(origem);
      QTest::addRow("%s Frumento", origem) << o + QStringLiteral("/Frumento") << "Frumento";
      QTest::addRow("%s caller-ID plug-in", origem) << o + QStringLiteral("/Frumento") << "TonaviPlugIn/PlugInTonavi";
      QTest::addRow("%s line monitor", origem) << o + QStringLiteral("/PlugInZeltoRepeater") << "PlugInZeltoRepeater";
    }
  }

 private slots:
  void initTestCase() {
    QVERIFY(m_install.isValid());
    QVERIFY(saida(QStringLiteral(CMAKE_COMMAND),
                  {QStringLiteral("--install"), testBinaryDir(), QStringLiteral("--prefix"), m_install.path()}));
  }

  // Every program and library looks for libraries only in folders relative
  // to itself: an absolute folder of the build is not on the counter, and an
  // empty entry is the working folder, where anyone may leave a library.
  void librariesAreLookedForOnlyBesideTheFiles_data() { origens(); }
  void librariesAreLookedForOnlyBesideTheFiles() {
    QFETCH(QString, origem);
    const QStringList files = elfFiles(pastaDe(origem));
    QVERIFY(!files.isEmpty());
    for (const QString& f : files) {
      const std::optional<QString> dinamica = saida(QStringLiteral("readelf"), {QStringLiteral("-d"), f});
      QVERIFY2(dinamica, qPrintable(f));
      bool temCaminho = false;
      for (const QString& linha : dinamica->split(u'\n')) {
        if (!linha.contains(QStringLiteral("(RUNPATH)")) && !linha.contains(QStringLiteral("(RPATH)"))) continue;
        temCaminho = true;
        const QString caminho = linha.section(u'[', 1).section(u']', 0, 0);
        for (const QString& entrada : caminho.split(u':'))
          QVERIFY2(entrada == QStringLiteral("$ORIGIN") || entrada.startsWith(QStringLiteral("$ORIGIN/")),
                   qPrintable(QStringLiteral("%1: \"%2\"").arg(f, caminho)));
      }
      // Each of them loads one of ours, found through that path.
      QVERIFY2(temCaminho, qPrintable(f + QStringLiteral(" has no run-time path")));
    }
  }

  // A folder's lib/ holds what its programs load, each found there with the
  // build hidden, and nothing else.
  void folderCarriesWhatItsProgramsLoad_data() { origens(); }
  void folderCarriesWhatItsProgramsLoad() {
    QFETCH(QString, origem);
    const QString pasta = pastaDe(origem);
    QSet<QString> carregadas;
    const QStringList programs = programsOf(pasta);
    QVERIFY(!programs.isEmpty());
    for (const QString& program : programs) {
      const std::optional<QString> ldd = saida(QStringLiteral("ldd"), {program});
      QVERIFY2(ldd, qPrintable(program));
      QVERIFY2(!ldd->contains(QStringLiteral("not found")), qPrintable(*ldd));
      for (const QString& linha : ldd->split(u'\n')) {
        const QString arquivo = QDir::cleanPath(linha.section(QStringLiteral(" => "), 1).section(u' ', 0, 0));
        if (arquivo.startsWith(pasta + QStringLiteral("/lib/"))) carregadas.insert(QFileInfo(arquivo).fileName());
      }
    }
    const QStringList levadas = QDir(pasta + QStringLiteral("/lib")).entryList(QDir::Files);
    QVERIFY(!levadas.isEmpty());
    for (const QString& lib : levadas) QVERIFY2(carregadas.contains(lib), qPrintable(lib + QStringLiteral(" unused")));
  }

  // What the install lays out for a counter carries no symbols.
  void installedFilesAreStripped_data() {
    QTest::addColumn<QString>("origem");
    QTest::newRow("Frumento") << "install/Frumento";
    QTest::newRow("line monitor") << "install/PlugInZeltoRepeater";
  }
  void installedFilesAreStripped() {
    QFETCH(QString, origem);
    const QStringList files = elfFiles(pastaDe(origem));
    QVERIFY(!files.isEmpty());
    for (const QString& f : files) {
      const std::optional<QString> secoes = saida(QStringLiteral("readelf"), {QStringLiteral("-S"), f});
      QVERIFY2(secoes, qPrintable(f));
      QVERIFY2(!secoes->contains(QStringLiteral(".debug_")) && !secoes->contains(QStringLiteral(".symtab")),
               qPrintable(f));
    }
  }

  void copiedFolderRunsWithoutTheBuild_data() { programas(); }
  void copiedFolderRunsWithoutTheBuild() {
    QFETCH(QString, origem);
    QFETCH(QString, programa);
    QTemporaryDir balcao;
    const QString destino = balcao.filePath(QStringLiteral("balcao"));
    QVERIFY(balcao.isValid() && copia(pastaDe(origem), destino));
    const QString exe = destino + u'/' + programa;

    // Every library the program needs is found, and ours in the copy.
    const QProcessEnvironment env = ambiente(balcao.path());
    const Run ldd = semBuild(QStringLiteral("ldd '%1'").arg(exe), 60, env);
    QVERIFY2(ldd.exitCode == 0, qPrintable(ldd.out));
    QVERIFY2(!ldd.out.contains(QStringLiteral("not found")), qPrintable(ldd.out));
    int nossas = 0;
    for (const QString& linha : ldd.out.split(u'\n')) {
      if (!linha.contains(QStringLiteral("libfrumento_"))) continue;
      ++nossas;
      QVERIFY2(QDir::cleanPath(linha).contains(destino + QStringLiteral("/lib/")), qPrintable(linha));
    }
    QVERIFY2(nossas > 0, qPrintable(ldd.out));

    // And it starts: still running when the time is up, not stopped by the
    // loader.
    const Run run = semBuild(QStringLiteral("'%1'").arg(exe), 5, env);
    QVERIFY2(!run.out.contains(QStringLiteral("error while loading shared libraries")), qPrintable(run.out));
    QVERIFY2(run.exitCode == 124, qPrintable(QStringLiteral("ended with %1:\n%2").arg(run.exitCode).arg(run.out)));
  }

  // Started from a folder where someone left libraries of the names it
  // loads, a program loads its own: Qt's and ours, each from where it
  // belongs.
  void librariesInTheWorkingFolderAreNotLoaded_data() { programas(); }
  void librariesInTheWorkingFolderAreNotLoaded() {
    QFETCH(QString, origem);
    QFETCH(QString, programa);
    QTemporaryDir balcao;
    const QString destino = balcao.filePath(QStringLiteral("balcao"));
    QVERIFY(balcao.isValid() && copia(pastaDe(origem), destino));

    // Working copies of Qt's core library (this test loads it too) and of
    // one of ours.
    const QString trabalho = balcao.filePath(QStringLiteral("trabalho"));
    QVERIFY(QDir().mkpath(trabalho));
    QString qtCore;
    for (const QString& f : mapped(QCoreApplication::applicationPid()))
      if (QFileInfo(f).fileName().startsWith(QStringLiteral("libQt6Core.so.6"))) qtCore = f;
    QVERIFY(!qtCore.isEmpty());
    const QStringList plantadas = {QStringLiteral("libQt6Core.so.6"), QStringLiteral("libfrumento_platform.so")};
    QVERIFY(QFile::copy(qtCore, trabalho + u'/' + plantadas[0]));
    QVERIFY(QFile::copy(destino + QStringLiteral("/lib/") + plantadas[1], trabalho + u'/' + plantadas[1]));

    QProcess p;
    p.setProcessEnvironment(ambiente(balcao.path()));
    p.setWorkingDirectory(trabalho);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(destino + u'/' + programa, {});
    QVERIFY2(p.waitForStarted(60000), qPrintable(p.errorString()));
    const auto fim = qScopeGuard([&p] {
      p.kill();
      p.waitForFinished(60000);
    });
    // Both are mapped once the loader is done.
    const auto carregou = [&p, &plantadas](const QString& nome) {
      for (const QString& f : mapped(p.processId()))
        if (QFileInfo(f).fileName().startsWith(nome)) return true;
      return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(carregou(plantadas[0]) && carregou(plantadas[1]), 60000);
    for (const QString& f : mapped(p.processId())) QVERIFY2(!f.startsWith(trabalho + u'/'), qPrintable(f));
  }
};

FRUMENTO_TEST_MAIN(TstProgramFolder)
#include "tst_programfolder.moc"
