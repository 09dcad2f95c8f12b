#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <csignal>

#include "core/Encerramento.h"
#include "core/Globals.h"
#include "core/ServidorConfig.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "shell/ExitSequence.h"
#include "shell/FrmLoad.h"
#include "shell/Inicio.h"
#include "shell/MdiPrincipal.h"
#include "tests/common/TestSupport.h"
#include "tests/shell/LoginTeste.h"

// An exit that a signal or a log-out starts has nobody in front of the
// screen: nothing may wait for an answer on the way out.

namespace {
QString exitCopyFolder() { return QDir::home().filePath(QStringLiteral("Frumento Backup")); }

// The exit of the computer that holds the database, with the online copy on
// and its server unreachable.
bool servidorInalcancavel() {
  strServidor = QStringLiteral("servidor");
  strBackupOnline = QStringLiteral("S");
  strIdEmpresa = QStringLiteral("7");
  ServidorConfig cfg;
  cfg.driver = QStringLiteral("QPSQL");
  cfg.host = QStringLiteral("127.0.0.1");
  cfg.port = 1;  // nothing listens there
  cfg.database = QStringLiteral("frumento");
  cfg.user = QStringLiteral("frumento");
  return cfg.save();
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

FRUMENTO_TEST_MAIN(TstSaidaSinal)
#include "tst_saidasinal.moc"
