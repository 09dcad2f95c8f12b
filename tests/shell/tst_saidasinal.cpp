#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QTcpServer>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <optional>

#include "core/Configuracao.h"
#include "core/CopiaBanco.h"
#include "core/Dados.h"
#include "core/Encerramento.h"
#include "core/Globals.h"
#include "core/ServidorConfig.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "shell/ExitSequence.h"
#include "shell/FrmLoad.h"
#include "shell/Inicio.h"
#include "shell/MdiPrincipal.h"
#include "tests/common/CopiaTeste.h"
#include "tests/common/TestSupport.h"
#include "tests/shell/LoginTeste.h"

// An exit that a signal or a log-out starts has nobody in front of the
// screen: nothing may wait for an answer on the way out.

namespace {
QString exitCopyFolder() { return QDir::home().filePath(QStringLiteral("Frumento Backup")); }

// The exit of the computer that holds the database, with the online copy on
// and its server unreachable: nothing listens on `porta` (1), or a server
// there never answers.
bool servidorInalcancavel(int porta = 1) {
  strServidor = QStringLiteral("servidor");
  strBackupOnline = QStringLiteral("S");
  strIdEmpresa = QStringLiteral("7");
  ServidorConfig cfg;
  cfg.driver = QStringLiteral("QPSQL");
  cfg.host = QStringLiteral("127.0.0.1");
  cfg.port = porta;
  cfg.database = QStringLiteral("frumento");
  cfg.user = QStringLiteral("frumento");
  cfg.timeoutSeconds = 60;  // longer than any exit may take
  return cfg.save();
}

// The test program run again as the real program at its exit: it starts
// the exit as a "Sim" to "Deseja encerrar o sistema?" does (or, with
// kInicio "sinal", waits for a signal to start it, saying "pronto"), shows
// real boxes that wait for a button, and says on its output what is on the
// screen ("copia", "caixa", "falha") and when a signal has reached the
// exit ("desatendida"). kEspera: its lock timeout in ms.
constexpr char kCenario[] = "FRUMENTO_SAIDA_PASTA";
constexpr char kCasa[] = "FRUMENTO_SAIDA_CASA";
constexpr char kConfig[] = "FRUMENTO_SAIDA_CONFIG";
constexpr char kInicio[] = "FRUMENTO_SAIDA_INICIO";
constexpr char kEspera[] = "FRUMENTO_SAIDA_ESPERA";

void diz(const char* o) {
  std::printf("%s\n", o);
  std::fflush(stdout);
}

int saidaDoPrograma() {
  const QString pasta = qEnvironmentVariable(kCenario);
  setProgramFolder(pasta);
  strCaminhoBanco = pasta + QStringLiteral("/DB/");
  strServidor = QStringLiteral("servidor");
  strBackupOnline = QStringLiteral("S");
  strIdEmpresa = QStringLiteral("7");
  setBusyTimeout(qEnvironmentVariableIsSet(kEspera) ? qEnvironmentVariableIntValue(kEspera) : 3000);
  MessageBox::setScripted(false);
  instalaSinaisDeEncerramento();
  ExitSequence saida({[] {}, nullptr, nullptr});
  bool copia = false, caixa = false, falha = false, desatendida = false;
  QTimer olha;
  QObject::connect(&olha, &QTimer::timeout, [&] {
    for (QWidget* t : QApplication::topLevelWidgets()) {
      if (!t->isVisible()) continue;
      if (!copia && t->objectName() == QLatin1String("frmCopiaSaida")) diz("copia"), copia = true;
      if (!caixa && qobject_cast<QMessageBox*>(t)) diz("caixa"), caixa = true;
    }
    QWidget* s = FormRegistry::find(WindowName::frmSincroniza);
    QWidget* fechar = s ? s->findChild<QWidget*>(QStringLiteral("btnFechar")) : nullptr;
    if (!falha && fechar && fechar->isVisible()) diz("falha"), falha = true;
    if (!desatendida && saida.desatendido()) diz("desatendida"), desatendida = true;
  });
  olha.start(10);
  if (qgetenv(kInicio) == "sinal")
    QTimer::singleShot(0, [] { diz("pronto"); });
  else
    QTimer::singleShot(0, [&saida] { saida.encerra(); });
  return QApplication::exec();
}

// Starts the program on the folder and files of `p`.
bool inicia(QProcess& programa, const TestProgram& p, const QStringList& mais = {}) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kCenario), p.folder());
  env.insert(QString::fromLatin1(kCasa), QDir::homePath());
  env.insert(QString::fromLatin1(kConfig), qEnvironmentVariable("XDG_CONFIG_HOME"));
  for (const QString& v : mais) env.insert(v.section(u'=', 0, 0), v.section(u'=', 1));
  programa.setProcessEnvironment(env);
  programa.start(QCoreApplication::applicationFilePath(), {});
  return programa.waitForStarted();
}

// Waits for the line `linha` on the program's output.
bool espera(QProcess& p, const QByteArray& linha) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 60000) {
    while (p.canReadLine())
      if (p.readLine().trimmed() == linha) return true;
    if (p.state() == QProcess::NotRunning) return false;
    p.waitForReadyRead(100);
  }
  return false;
}
}  // namespace

class TstSaidaSinal : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    MessageBox::clear();
    QDir(exitCopyFolder()).removeRecursively();
  }
  void cleanup() {
    QFile::remove(exitCopyFolder());
    for (QWidget* w : FormRegistry::openForms()) w->close();
  }

  // The online copy on, its server unreachable, and (in one row) the exit
  // copy impossible: the signal's exit still ends, with no box and no
  // window left waiting for a button.
  void signalExitWaitsForNobody_data() {
    QTest::addColumn<int>("sinal");
    QTest::addColumn<bool>("copiaImpossivel");
    QTest::newRow("SIGTERM") << int(SIGTERM) << false;
    QTest::newRow("SIGHUP, exit copy impossible") << int(SIGHUP) << true;
  }
  void signalExitWaitsForNobody() {
    QFETCH(int, sinal);
    QFETCH(bool, copiaImpossivel);
    TestProgram p;
    QVERIFY(servidorInalcancavel());
    if (copiaImpossivel) {
      QFile bloqueio(exitCopyFolder());  // a file where the folder should be
      QVERIFY(bloqueio.open(QIODevice::WriteOnly));
    }
    instalaSinaisDeEncerramento();
    int fim = 0;
    int plugIn = 0;
    ExitSequence saida({[&] { ++plugIn; }, nullptr, [&] { ++fim; }});
    // Should a window wait for its button, this closes it, so that the
    // test fails instead of hanging.
    bool esperou = false;
    QTimer socorro;
    socorro.setSingleShot(true);
    connect(&socorro, &QTimer::timeout, this, [&] {
      esperou = true;
      for (QWidget* w : FormRegistry::openForms()) w->close();
    });
    socorro.start(ExitSequence::kLimiteDesatendidoMs / 2);
    ::raise(sinal);
    QTRY_COMPARE_WITH_TIMEOUT(fim, 1, ExitSequence::kLimiteDesatendidoMs);
    QVERIFY2(!esperou, "a window waited for an answer");
    QVERIFY(saida.desatendido());
    QCOMPARE(plugIn, 1);
    QCOMPARE(MessageBox::shown().size(), 0);
    QVERIFY(!FormRegistry::find(WindowName::frmSincroniza));
    QVERIFY(!MessageBox::unattended());
  }

  // The same exit from the menu has somebody to tell: the failure of the
  // online copy stays on its window until closed.
  void menuExitShowsTheFailure() {
    TestProgram p;
    QVERIFY(servidorInalcancavel());
    int fim = 0;
    ExitSequence saida({[] {}, nullptr, [&] { ++fim; }});
    bool falhaMostrada = false;
    QTimer olha;
    olha.setInterval(20);
    connect(&olha, &QTimer::timeout, this, [&] {
      QWidget* f = FormRegistry::find(WindowName::frmSincroniza);
      auto* fechar = f ? f->findChild<QWidget*>(QStringLiteral("btnFechar")) : nullptr;
      if (!fechar || !fechar->isVisible()) return;
      falhaMostrada = true;
      f->close();
    });
    olha.start();
    MessageBox::setNextAnswer(MessageBox::Yes);
    QVERIFY(saida.encerraSistema());
    QVERIFY(falhaMostrada);
    QCOMPARE(fim, 1);
    QVERIFY(!saida.desatendido());
  }

  // A signal while an exit that the user started waits (for the exit copy,
  // a box, the online copy's failure or its server) turns that exit
  // unattended: the program ends within the same limit as from the main
  // window, through its own handler, with nothing stored lost. An exit copy
  // that the limit cuts short keeps the copy before it and leaves no
  // temporary of its own.
  void signalDuringAnExitTheUserStarted_data() {
    QTest::addColumn<QString>("momento");
    QTest::newRow("exit copy's window") << "copia";
    QTest::newRow("error box") << "caixa";
    QTest::newRow("online copy's failure") << "falha";
    QTest::newRow("online copy waiting for its server") << "servidor";
    QTest::newRow("exit copy held past the limit") << "limite";
  }
  void signalDuringAnExitTheUserStarted() {
    QFETCH(QString, momento);
    TestProgram p;
    p.openDatabase();
    Executa(QStringLiteral("INSERT INTO TB_Categoria (cat_ID, cat_Categoria) VALUES (1, 'ANTERIOR')"));
    const QString copia = exitCopyFolder() + QStringLiteral("/Frumento.mdb");
    QVERIFY(QDir().mkpath(exitCopyFolder()));
    QVERIFY(QFile::copy(p.databaseFile(), copia));
    Executa(QStringLiteral("UPDATE TB_Categoria SET cat_Categoria = 'GUARDADA'"));
    FechaConexao();
    FechaConexaoAuxiliar();
    QTcpServer mudo;  // takes connections and never answers
    QVERIFY(mudo.listen(QHostAddress::LocalHost));
    QVERIFY(servidorInalcancavel(momento == QLatin1String("servidor") ? mudo.serverPort() : 1));
    if (momento == QLatin1String("caixa")) {
      QDir(exitCopyFolder()).removeRecursively();
      writeFile(exitCopyFolder(), "a file where the folder should be");
    }
    // Another counter holds the database: the copy waits under its window.
    // Held past the limit, the copy is still waiting when the limit comes.
    const bool limite = momento == QLatin1String("limite");
    std::optional<BancoPreso> outro;
    if (momento == QLatin1String("copia") || limite) {
      outro.emplace(p.databaseFile(), busyTimeout());
      QVERIFY(outro->preso());
    }

    QProcess programa;
    QVERIFY(inicia(programa, p, limite ? QStringList{QStringLiteral("%1=60000").arg(kEspera)} : QStringList{}));
    if (momento == QLatin1String("servidor"))
      QVERIFY(mudo.waitForNewConnection(60000));
    else
      QVERIFY2(espera(programa, limite ? "copia" : momento.toLatin1()), programa.readAllStandardError().constData());

    QVERIFY(::kill(pid_t(programa.processId()), SIGTERM) == 0);
    const bool terminou = programa.waitForFinished(ExitSequence::kLimiteDesatendidoMs + 10000);
    if (!terminou) {
      programa.kill();
      programa.waitForFinished();
    }
    const QByteArray erros = programa.readAllStandardError();
    QVERIFY2(terminou, erros.constData());
    QCOMPARE(programa.exitStatus(), QProcess::NormalExit);
    // A server that never answers holds the exit until its limit, which
    // ends it as a failure and says so.
    const bool noLimite = momento == QLatin1String("servidor") || limite;
    QCOMPARE(programa.exitCode(), noLimite ? ExitSequence::kCodigoLimite : 0);
    QCOMPARE(erros.contains("encerramento interrompido"), noLimite);
    outro.reset();

    QCOMPARE(CopiaBanco::verifica(p.databaseFile()), QString());
    QCOMPARE(categorias(p.databaseFile()), QStringLiteral("GUARDADA"));
    if (momento == QLatin1String("caixa")) return;
    // The exit copy was made before the online copy; one that could not be
    // made left the one before it.
    QCOMPARE(categorias(copia),
             momento == QLatin1String("copia") || limite ? QStringLiteral("ANTERIOR") : QStringLiteral("GUARDADA"));
    QCOMPARE(QDir(exitCopyFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{QStringLiteral("Frumento.mdb")});
  }

  // A log-out sends several signals in a row (TERM, then HUP): those that
  // find the exit running change nothing, and its copy is written whole.
  void laterSignalsLetTheExitFinish_data() {
    QTest::addColumn<QString>("inicio");
    QTest::newRow("exit started by the first signal") << "sinal";
    QTest::newRow("exit started by the user") << "usuario";
  }
  void laterSignalsLetTheExitFinish() {
    QFETCH(QString, inicio);
    TestProgram p;
    p.openDatabase();
    Executa(QStringLiteral("INSERT INTO TB_Categoria (cat_ID, cat_Categoria) VALUES (1, 'GUARDADA')"));
    FechaConexao();
    FechaConexaoAuxiliar();
    QVERIFY(servidorInalcancavel());
    // Another counter holds the database until the signals are sent: the
    // exit copy waits under its window meanwhile.
    BancoPreso outro(p.databaseFile(), busyTimeout());
    QVERIFY(outro.preso());

    QProcess programa;
    QVERIFY(
        inicia(programa, p, {QStringLiteral("%1=%2").arg(kInicio, inicio), QStringLiteral("%1=60000").arg(kEspera)}));
    const pid_t pid = pid_t(programa.processId());
    if (inicio == QLatin1String("sinal")) {
      QVERIFY2(espera(programa, "pronto"), programa.readAllStandardError().constData());
      QVERIFY(::kill(pid, SIGTERM) == 0);
    }
    QVERIFY2(espera(programa, "copia"), programa.readAllStandardError().constData());
    if (inicio == QLatin1String("usuario")) {
      QVERIFY(::kill(pid, SIGTERM) == 0);
      QVERIFY2(espera(programa, "desatendida"), programa.readAllStandardError().constData());
    }
    // The first signal is in: the exit's limit runs.
    QVERIFY(::kill(pid, SIGHUP) == 0);
    QVERIFY(::kill(pid, SIGTERM) == 0);
    outro.solta();
    const bool terminou = programa.waitForFinished(ExitSequence::kLimiteDesatendidoMs + 10000);
    if (!terminou) {
      programa.kill();
      programa.waitForFinished();
    }
    QVERIFY2(terminou, programa.readAllStandardError().constData());
    QCOMPARE(programa.exitStatus(), QProcess::NormalExit);
    QCOMPARE(programa.exitCode(), 0);

    const QString copia = exitCopyFolder() + QStringLiteral("/Frumento.mdb");
    QCOMPARE(CopiaBanco::verifica(copia), QString());
    QCOMPARE(categorias(copia), QStringLiteral("GUARDADA"));
    // Nothing half-written beside it.
    QCOMPARE(QDir(exitCopyFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{QStringLiteral("Frumento.mdb")});
  }

  // The window manager closing the splash ends the program as a signal at
  // that moment does: through the main window's exit, with its copy.
  void closingTheSplashLeavesThroughTheExit() {
    TestProgram p;
    QVERIFY(p.runMain());
    strServidor = QStringLiteral("servidor");
    strBackupOnline = QStringLiteral("N");
    int fim = 0;
    setEncerramento([&] { ++fim; });
    QPointer<FrmLoad> s = frmLoad();
    s->Timer1->stop();
    MDIPrincipal();
    s->show();
    QVERIFY(s->close());
    QCOMPARE(fim, 1);
    QVERIFY(MDIPrincipal()->saida().encerrado());
    QVERIFY(QFile::exists(exitCopyFolder() + QStringLiteral("/Frumento.mdb")));
    setEncerramento(nullptr);
    LoginTeste::descarregaJanelas();
  }
};

int main(int argc, char** argv) {
  initTestEnvironment();
  const bool programa = qEnvironmentVariableIsSet(kCenario);
  if (programa) {
    // The files of the test that started it.
    qputenv("HOME", qgetenv(kCasa));
    qputenv("XDG_CONFIG_HOME", qgetenv(kConfig));
  }
  QApplication app(argc, argv);
  if (programa) return saidaDoPrograma();
  TstSaidaSinal tc;
  QTEST_SET_MAIN_SOURCE_PATH
  return finishTests(QTest::qExec(&tc, argc, argv));
}
#include "tst_saidasinal.moc"
