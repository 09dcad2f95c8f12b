// The client find under a real window manager,
// typed through the X server at 20 ms per key while another counter holds
// the database: the keys that move the selection and the key that chooses
// are taken in the order typed once the database is let go. The scenario
// runs as a child process on the display that the test runner starts with a
// window manager on it (FRUMENTO_TEST_WM_DISPLAY).

#include <QLineEdit>
#include <QRadioButton>

#include "pickers/BuscaCliente.h"
#include "tests/common/Linhas.h"
#include "tests/common/ListKeysWmProgram.h"
#include "ui/Controles.h"

namespace {
constexpr int kEspera = ListKeysWmProgram::kWaitMs;

// The code the register shows, empty before a client is chosen.
QString codigoNoCadastro() {
  QWidget* registro = FormRegistry::find(WindowName::frmCliente);
  QWidget* c = registro ? controleDe(registro, QStringLiteral("txtCodigo")) : nullptr;
  return c ? textoDe(c) : QString();
}
}  // namespace

// Runs on the window manager's display.
class ListaPorChaveWmScenario : public QObject {
  Q_OBJECT
  std::unique_ptr<ListKeysWmProgram> m_p;

 private slots:
  void init() {
    m_p = std::make_unique<ListKeysWmProgram>();
    QVERIFY(m_p->started());
  }
  void cleanup() { m_p.reset(); }

  // A click on "Nome" puts the operator in the name box, where the name
  // and the row's keys are typed.
  void keysTakenInTheOrderTyped_data() { listKeyRowsThroughX(); }
  void keysTakenInTheOrderTyped() {
    QFETCH(QString, teclas);
    QFETCH(QString, linha);
    MdiPrincipal* w = ListKeysWmProgram::logIn();
    QVERIFY(w);
    const int n = ListKeysWmProgram::kRows;
    {
      Transaction t(kCnAuxiliar);
      for (int i = 1; i <= n; ++i)
        linhaCliente(QStringLiteral("5%1").arg(i, 7, 10, QLatin1Char('0')),
                     QStringLiteral("CLIENTE %1").arg(i, 5, 10, QLatin1Char('0')))
            .com("cli_ID", i)
            .insere();
      t.commit();
    }

    // Consulta → Cliente, then a click on the "Nome" option.
    QVERIFY(JanelaWm::escolheNoMenu(w, QStringLiteral("mnuCon"), QStringLiteral("mnuCon_Cli"), kEspera));
    auto* d = ListKeysWmProgram::activeDialog<BuscaCliente>(WindowName::frmLocalizar_Cliente);
    QVERIFY(d);
    ListaView* l = d->lstLista;
    QVERIFY(ListKeysWmProgram::choose(d->optNome, d->txtNome, l));
    QCOMPARE(codigoNoCadastro(), QString());
    const int pagina = ListKeysWmProgram::pageRows(l);
    QVERIFY(pagina > 2);

    const QString digitadas = m_p->typeWhileHeld(QStringLiteral("C L I E N T E").split(u' ') + teclas.split(u' '), l);
    QVERIFY2(digitadas.isEmpty(), qPrintable(digitadas));
    // Every key read while the rows are held back, and nothing chosen.
    QCOMPARE(codigoNoCadastro(), QString());
    QCOMPARE(d->txtNome->text(), teclas.contains(QLatin1String("BackSpace")) ? "CLIENT" : "CLIENTE");
    QVERIFY(m_p->letGo());
    QTRY_VERIFY_WITH_TIMEOUT(!codigoNoCadastro().isEmpty(), kEspera);
    QCOMPARE(codigoNoCadastro(), QString::number(rowOf(linha, n - 1, pagina) + 1));
    QTRY_VERIFY_WITH_TIMEOUT(!FormRegistry::find(WindowName::frmLocalizar_Cliente), kEspera);
    QCOMPARE(textos(MessageBox::takeShown()), QStringList());
  }
};

class TstListaPorChaveWm : public QObject {
  Q_OBJECT
 private slots:
  void scenarioUnderAWindowManager() {
    QByteArray saida;
    QVERIFY2(runWmScenario(saida), saida.constData());
    QCOMPARE(saida.count("PASS   : ListaPorChaveWmScenario::keysTakenInTheOrderTyped("), 4);
  }
};

FRUMENTO_WM_TEST_MAIN(ListaPorChaveWmScenario, TstListaPorChaveWm)
#include "tst_listaporchave_wm.moc"
