// Caller ID switched off in the plug-in's own window and on again from the
// main window, under a real window manager with X input only and calls
// through the real plug-in: "&Desativar PlugIn" ends the plug-in and a call
// opens nothing; Alt+J in the main window starts it again and shows its
// window; the next call opens the order window with its client. The
// scenario runs as a child process on the display that the test runner
// starts with a window manager on it (FRUMENTO_TEST_WM_DISPLAY).

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>

#include "core/Dados.h"
#include "orders/FrmPedido.h"
#include "platform/MessageBox.h"
#include "platform/WindowNames.h"
#include "shell/IdentificacaoChamadas.h"
#include "shell/MdiPrincipal.h"
#include "shell/TonaviBoxX.h"
#include "tests/common/TestSupport.h"
#include "tests/plugin-tonavi/ChamadaPeloSom.h"
#include "tests/shell/JanelaWm.h"
#include "tests/shell/LoginTeste.h"
#include "ui/Formularios.h"

namespace {
constexpr int kEspera = 30000;
const QString kJanelaPlugIn = QStringLiteral("tonavi - Quelt Sistemas");

// The plug-in's window as the X server has it on the screen (viewable), 0
// when it is not.
qulonglong janelaDoPlugIn() {
  QProcess x;
  x.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                      QStringLiteral("--name"), QStringLiteral("^%1$").arg(kJanelaPlugIn)});
  if (!x.waitForFinished(10000)) return 0;
  return QString::fromLatin1(x.readAllStandardOutput()).section(u'\n', 0, 0).trimmed().toULongLong();
}

FrmPedido* pedidoAberto() { return qobject_cast<FrmPedido*>(RetornaFormulario(WindowName::frmPedido)); }
}  // namespace

// Runs on the window manager's display.
class WmScenario : public QObject {
  Q_OBJECT
 private slots:
  void cleanup() {
    setEntradaDeSom(nullptr);
    LoginTeste::descarregaJanelas();
  }

  void altJSwitchesCallerIdOnAgain() {
    const QString fifo = ChamadaPeloSom::fifo();
    if (fifo.isEmpty()) QFAIL("no sound server: run the tests through `make test`");
    MessageBox::clear();
    TestProgram p({{"13", "S"}});
    QVERIFY(ChamadaPeloSom::iniciaComBina(p));
    MdiPrincipal* w = JanelaWm::entraComoAna(kEspera);
    QVERIFY(w);
    TonaviBoxX* bina = w->tonaviBoxX1;
    QTRY_VERIFY_WITH_TIMEOUT(bina->plugInConnected(), kEspera);
    const qint64 primeiro = bina->plugInProcessId();

    // Alt+J shows the plug-in's window; the operator ends the plug-in there.
    JanelaWm::xdotool({QStringLiteral("key"), QStringLiteral("alt+j")});
    qulonglong janela = 0;
    QTRY_VERIFY2_WITH_TIMEOUT((janela = janelaDoPlugIn()) != 0, "Alt+J did not show the plug-in's window", kEspera);
    JanelaWm::xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(janela)});
    JanelaWm::xdotool({QStringLiteral("key"), QStringLiteral("alt+d")});
    QTRY_VERIFY_WITH_TIMEOUT(!bina->plugInRunning(), kEspera);
    QVERIFY(bina->endedByOperator());
    QCOMPARE(janelaDoPlugIn(), 0ULL);

    // A call meanwhile: nobody listens, nothing opens.
    QVERIFY(ChamadaPeloSom::playWhole(fifo, QStringLiteral("A1133334444C")) > 0);
    QVERIFY(!bina->plugInRunning());
    QVERIFY(!pedidoAberto());

    // Alt+J in the main window: the plug-in runs again and shows its window.
    JanelaWm::xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(w->winId())});
    QVERIFY(QTest::qWaitForWindowActive(w, kEspera));
    JanelaWm::xdotool({QStringLiteral("key"), QStringLiteral("alt+j")});
    QTRY_VERIFY2_WITH_TIMEOUT(bina->plugInConnected(), "Alt+J did not start the plug-in again", kEspera);
    QVERIFY(bina->plugInProcessId() != primeiro);
    QVERIFY(!bina->endedByOperator());
    QTRY_VERIFY2_WITH_TIMEOUT(janelaDoPlugIn() != 0, "the plug-in's window did not show", kEspera);

    // The next call opens the order window with its client.
    const auto clienteNaTela = [] {
      return pedidoAberto() && pedidoAberto()->txtNome->text() == QStringLiteral("ANA");
    };
    ChamadaPeloSom::playWhile(fifo, QStringLiteral("A1133334444C"), [&] { return !clienteNaTela(); });
    QVERIFY2(clienteNaTela(), "the call after Alt+J opened no order window with its client");
    QCOMPARE(pedidoAberto()->mskTelefone->text(), QStringLiteral("3333-4444"));
    QVERIFY(pedidoAberto()->isVisible());
    QCOMPARE(textos(MessageBox::takeShown()), QStringList());
    bina->ClosePlugIn();
  }
};

class TstReligamentoWm : public QObject {
  Q_OBJECT
 private slots:
  void scenarioUnderAWindowManager() {
    QByteArray saida;
    QVERIFY2(runWmScenario(saida), saida.constData());
    QCOMPARE(saida.count("PASS   : WmScenario::altJSwitchesCallerIdOnAgain("), 1);
  }
};

FRUMENTO_WM_TEST_MAIN(WmScenario, TstReligamentoWm)
#include "tst_religamento_wm.moc"
