// The order search under a real window manager, typed through the X server
// at 20 ms per key while another counter holds the database: the keys that
// move the selection and the key that opens the selected order are taken in
// the order typed once the database is let go. The scenario runs as a child
// process on the display that the test runner starts with a window manager
// on it (FRUMENTO_TEST_WM_DISPLAY).

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "followup/FrmConsulta_Pedido.h"
#include "followup/FrmLocalizar_Pedido.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "tests/common/ListKeysX.h"
#include "tests/common/OtherCounterLock.h"
#include "tests/common/TestSupport.h"
#include "tests/followup/Pedidos.h"
#include "tests/shell/JanelaWm.h"
#include "ui/ListaView.h"

namespace {
constexpr int kEspera = 30000;
}  // namespace

// Runs on the window manager's display.
class LocalizaPedidoWmScenario : public QObject {
  Q_OBJECT
  TestProgram* m_p = nullptr;

 private slots:
  void init() {
    MessageBox::clear();
    m_p = new TestProgram;
    QVERIFY(m_p->runMain());
    m_p->openDatabase();
  }
  void cleanup() {
    LoginTeste::descarregaJanelas();
    delete m_p;
    m_p = nullptr;
  }

  // After "Nome" is clicked the operator types Tab (to the name box), the
  // name, and the row's keys.
  void keysTakenInTheOrderTyped_data() { listKeyRowsThroughX(); }
  void keysTakenInTheOrderTyped() {
    QFETCH(QString, teclas);
    QFETCH(QString, linha);
    MdiPrincipal* w = JanelaWm::entraComoAna(kEspera);
    QVERIFY(w);
    const int n = ListaSql::kJanela + 3 * ListaSql::kPagina;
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
    QTRY_VERIFY_WITH_TIMEOUT(FormRegistry::find(WindowName::frmLocalizar_Pedido) &&
                                 FormRegistry::find(WindowName::frmLocalizar_Pedido)->isActiveWindow(),
                             kEspera);
    auto* b = qobject_cast<FrmLocalizar_Pedido*>(FormRegistry::find(WindowName::frmLocalizar_Pedido));
    QVERIFY(b);
    ListaView* l = b->lstSelecionar_Pedido;
    JanelaWm::clicaNo(b->optNome_Cliente, QPoint(6, b->optNome_Cliente->height() / 2));
    QTRY_VERIFY_WITH_TIMEOUT(b->optNome_Cliente->isChecked() && QApplication::focusWidget() == b->optNome_Cliente,
                             kEspera);
    QVERIFY(b->txtNome_Cliente->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!l->lista()->readingFirst(), kEspera);
    // Whole rows in a page, as drawn: a page down moves by that many.
    const int pagina = l->viewport()->height() / l->verticalHeader()->defaultSectionSize();
    QVERIFY(pagina > 2);

    OtherCounterLock trava;
    QVERIFY2(trava.lock(), qPrintable(trava.error()));
    const QString digitadas =
        typeUntilReturnRead(QStringLiteral("Tab percent O U Z").split(u' ') + teclas.split(u' '), kEspera);
    QVERIFY2(digitadas.isEmpty(), qPrintable(digitadas));
    // Every key read while the rows are held back, and nothing opened.
    QVERIFY(l->lista()->readingFirst());
    QVERIFY(!frmConsulta_PedidoCarregado());
    QCOMPARE(b->txtNome_Cliente->text(), teclas.contains(QLatin1String("BackSpace")) ? "%OU" : "%OUZ");
    QVERIFY(trava.release());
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
