// The order search under a real window manager, typed through the X server
// at 20 ms per key while another counter holds the database: the keys that
// move the selection and the key that opens the selected order are taken in
// the order typed once the database is let go. The scenario runs as a child
// process on the display that the test runner starts with a window manager
// on it (FRUMENTO_TEST_WM_DISPLAY).

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "followup/FrmConsulta_Pedido.h"
#include "followup/FrmLocalizar_Pedido.h"
#include "tests/common/ListKeysWmProgram.h"
#include "tests/followup/Pedidos.h"

namespace {
constexpr int kEspera = ListKeysWmProgram::kWaitMs;
}  // namespace

// Runs on the window manager's display.
class LocalizaPedidoWmScenario : public QObject {
  Q_OBJECT
  std::unique_ptr<ListKeysWmProgram> m_p;

 private slots:
  void init() {
    m_p = std::make_unique<ListKeysWmProgram>();
    QVERIFY(m_p->started());
  }
  void cleanup() { m_p.reset(); }

  // After "Nome" is clicked the operator types Tab (to the name box), the
  // name, and the row's keys.
  void keysTakenInTheOrderTyped_data() { listKeyRowsThroughX(); }
  void keysTakenInTheOrderTyped() {
    QFETCH(QString, teclas);
    QFETCH(QString, linha);
    QVERIFY(ListKeysWmProgram::logIn());
    const int n = ListKeysWmProgram::kRows;
    {
      Transaction t(kCnAuxiliar);
      for (int i = 0; i < n; ++i) pedido(1000 + i, "5555-0000", "ROSA SOUZA", "2026-12-13", 2, "CONCLUIDO");
      pedido(10, "34567890", "josé souza", "2026-12-13", 12.25, "CONCLUIDO");
      pedido(11, "3456-1111", "MARIA", "2026-12-13", 9.9, "CONCLUIDO");
      t.commit();
    }
    // "%OUZ" and "%OU" list these, then order 10, the last.
    const auto numero = [n](int r) { return r < n ? 1000 + n - 1 - r : 10; };

    // Consulta → Pedido by its key, then a click on the "Nome" option.
    QVERIFY(JanelaWm::xdotool({QStringLiteral("key"), QStringLiteral("ctrl+F3")}) == 0);
    auto* b = ListKeysWmProgram::activeDialog<FrmLocalizar_Pedido>(WindowName::frmLocalizar_Pedido);
    QVERIFY(b);
    ListaView* l = b->lstSelecionar_Pedido;
    QVERIFY(ListKeysWmProgram::choose(b->optNome_Cliente, b->optNome_Cliente, l));
    QVERIFY(b->txtNome_Cliente->isEnabled());
    const int pagina = ListKeysWmProgram::pageRows(l);
    QVERIFY(pagina > 2);

    const QString digitadas =
        m_p->typeWhileHeld(QStringLiteral("Tab percent O U Z").split(u' ') + teclas.split(u' '), l);
    QVERIFY2(digitadas.isEmpty(), qPrintable(digitadas));
    // Every key read while the rows are held back, and nothing opened.
    QVERIFY(!frmConsulta_PedidoCarregado());
    QCOMPARE(b->txtNome_Cliente->text(), teclas.contains(QLatin1String("BackSpace")) ? "%OU" : "%OUZ");
    QVERIFY(m_p->letGo());
    QTRY_VERIFY_WITH_TIMEOUT(frmConsulta_PedidoCarregado(), kEspera);
    QCOMPARE(frmConsulta_PedidoCarregado()->lblPedido->text(), QString::number(numero(rowOf(linha, n, pagina))));
    QTRY_VERIFY_WITH_TIMEOUT(!FormRegistry::find(WindowName::frmLocalizar_Pedido), kEspera);
    QCOMPARE(textos(MessageBox::takeShown()), QStringList());
  }
};

class TstLocalizaPedidoWm : public QObject {
  Q_OBJECT
 private slots:
  void scenarioUnderAWindowManager() {
    QByteArray saida;
    QVERIFY2(runWmScenario(saida), saida.constData());
    QCOMPARE(saida.count("PASS   : LocalizaPedidoWmScenario::keysTakenInTheOrderTyped("), 4);
  }
};

FRUMENTO_WM_TEST_MAIN(LocalizaPedidoWmScenario, TstLocalizaPedidoWm)
#include "tst_localizapedido_wm.moc"
