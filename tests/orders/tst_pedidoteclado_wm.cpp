// The order window under a real window manager: when a chain of three or
// four flavour pickers closes, the window manager hands the activation to
// none of the program's windows, and what the operator types next was lost.
// This program runs its scenario again as a child process on the display
// that the test runner starts with a window manager on it
// (FRUMENTO_TEST_WM_DISPLAY); the other tests stay offscreen.

#include <QProcess>

#include "tests/orders/PedidoTeclado.h"

using namespace teclado;

namespace {
const char* const kFilho = "FRUMENTO_WM_SCENARIO";
}

// Runs on the window manager's display.
class CenarioWm : public QObject {
  Q_OBJECT

  std::unique_ptr<TestProgram> m_p;

 private slots:
  void init() {
    m_p = programa();
    QVERIFY(m_p);
  }
  void cleanup() {
    encerra(this);
    m_p.reset();
  }

  void keyboardComesBackAfterTheFlavourPickers_data() {
    QTest::addColumn<QStringList>("buscas");
    QTest::addColumn<QString>("produto");
    QTest::newRow("three flavours") << QStringList{"CAL", "MUS", "PORT"} << "CALABRESA / MUSSARELA / PORTUGUESA";
    QTest::newRow("four flavours") << QStringList{"CAL", "MUS", "PORT", "QUATRO"}
                                   << "CALABRESA / MUSSARELA / PORTUGUESA / QUATRO QUEIJOS";
  }
  void keyboardComesBackAfterTheFlavourPickers() {
    QFETCH(QStringList, buscas);
    QFETCH(QString, produto);
    MdiPrincipal* frame = principal();
    QVERIFY(frame->isActiveWindow());
    FrmPedido* w = pedidoDaAna();
    QVERIFY(w);
    QCOMPARE(w->txtNome->text(), QStringLiteral("ANA PAULA"));
    // Two pizzas in a row, as an order often has.
    for (int pizza = 1; pizza <= 2; ++pizza) {
      QTRY_COMPARE(focado(), QStringLiteral("btnNovo"));
      saboresNaFila(this, buscas);
      tecla(Qt::Key_Return);
      QCOMPARE(w->txtProduto->text(), produto);
      // The window manager reports which window has the keyboard.
      QTRY_VERIFY_WITH_TIMEOUT(frame->isActiveWindow(), 10000);
      QVERIFY(frame->windowHandle()->isActive());
      QTRY_COMPARE(focado(), QStringLiteral("txtQuantidade"));
      digita(QStringLiteral("2"));
      tecla(Qt::Key_Return);
      QCOMPARE(w->fgdPedido->rowCount(), pizza);
      QCOMPARE(linhaDaGrade(w, pizza).mid(1, 2), (QStringList{produto, QStringLiteral("2")}));
    }
  }

  // The registration of a client unknown to the order opens centred
  // across the screen, wherever the window manager would put it. Each
  // opening is a new window that the window manager frames anew, and the
  // activation could come while that frame was still unsettled: several
  // openings give that a chance to show.
  void clientRegistrationOpensCentred() {
    MdiPrincipal* frame = principal();
    for (int vez = 0; vez < 6 && !QTest::currentTestFailed(); ++vez) {
      // The boxes answered here are never shown, so none hands the
      // activation back to the frame as a real one does.
      if (!QApplication::activeWindow()) {
        frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame));
      }
      cadastroAbreCentrado(this, frame);
    }
  }
};

class TstPedidoTecladoWm : public QObject {
  Q_OBJECT
 private slots:
  void scenarioUnderAWindowManager() {
    const QString display = qEnvironmentVariable("FRUMENTO_TEST_WM_DISPLAY");
    QVERIFY2(!display.isEmpty(),
             "no display with a window manager: run through scripts/run-tests.sh "
             "(scripts/test-services.d/windowmanager.sh starts Xvfb and openbox)");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QString::fromLatin1(kFilho), QStringLiteral("1"));
    QProcess cenario;
    cenario.setProcessEnvironment(env);
    cenario.setProcessChannelMode(QProcess::MergedChannels);
    cenario.start(QCoreApplication::applicationFilePath(), {});
    const bool terminou = cenario.waitForFinished(240000);
    const QByteArray saida = cenario.readAll();
    if (!terminou) cenario.kill();
    QVERIFY2(terminou, saida.constData());
    QVERIFY2(cenario.exitStatus() == QProcess::NormalExit && cenario.exitCode() == 0, saida.constData());
    // Both orders were taken there, not skipped.
    QCOMPARE(saida.count("PASS   : CenarioWm::keyboardComesBackAfterTheFlavourPickers("), 2);
  }
};

int main(int argc, char** argv) {
  initTestEnvironment();
  QApplication app(argc, argv);
  QTEST_SET_MAIN_SOURCE_PATH
  if (qEnvironmentVariableIsSet(kFilho)) {
    CenarioWm cenario;
    const int rc = QTest::qExec(&cenario, argc, argv);
    return finishTests(rc);
  }
  TstPedidoTecladoWm tc;
  return finishTests(QTest::qExec(&tc, argc, argv));
}

#include "tst_pedidoteclado_wm.moc"
