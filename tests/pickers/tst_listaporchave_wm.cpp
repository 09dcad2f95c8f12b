// The client find under a real window manager,
// typed through the X server at 20 ms per key while another counter holds
// the database: the keys that move the selection and the key that chooses
// are taken in the order typed once the database is let go. The scenario
// runs as a child process on the display that the test runner starts with a
// window manager on it (FRUMENTO_TEST_WM_DISPLAY).

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>

#include "pickers/BuscaCliente.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "tests/common/Linhas.h"
#include "tests/common/ListKeysX.h"
#include "tests/common/OtherCounterLock.h"
#include "tests/common/TestSupport.h"
#include "tests/shell/JanelaWm.h"
#include "ui/Controles.h"
#include "ui/ListaView.h"

namespace {
constexpr int kEspera = 30000;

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

  // A click on "Nome" puts the operator in the name box, where the name
  // and the row's keys are typed.
  void keysTakenInTheOrderTyped_data() { listKeyRowsThroughX(); }
  void keysTakenInTheOrderTyped() {
    QFETCH(QString, teclas);
    QFETCH(QString, linha);
    MdiPrincipal* w = JanelaWm::entraComoAna(kEspera);
    QVERIFY(w);
    const int n = ListaSql::kJanela + 3 * ListaSql::kPagina;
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
    QTRY_VERIFY_WITH_TIMEOUT(FormRegistry::find(WindowName::frmLocalizar_Cliente) &&
                                 FormRegistry::find(WindowName::frmLocalizar_Cliente)->isActiveWindow(),
                             kEspera);
    auto* d = qobject_cast<BuscaCliente*>(FormRegistry::find(WindowName::frmLocalizar_Cliente));
    QVERIFY(d);
    ListaView* l = d->lstLista;
    JanelaWm::clicaNo(d->optNome, QPoint(6, d->optNome->height() / 2));
    QTRY_VERIFY_WITH_TIMEOUT(d->optNome->isChecked() && QApplication::focusWidget() == d->txtNome, kEspera);
    QTRY_VERIFY_WITH_TIMEOUT(!l->lista()->readingFirst(), kEspera);
    QCOMPARE(codigoNoCadastro(), QString());
    // Whole rows in a page, as drawn: a page down moves by that many.
    const int pagina = l->viewport()->height() / l->verticalHeader()->defaultSectionSize();
    QVERIFY(pagina > 2);

    OtherCounterLock trava;
    QVERIFY2(trava.lock(), qPrintable(trava.error()));
    const QString digitadas =
        typeUntilReturnRead(QStringLiteral("C L I E N T E").split(u' ') + teclas.split(u' '), kEspera);
    QVERIFY2(digitadas.isEmpty(), qPrintable(digitadas));
    // Every key read while the rows are held back, and nothing chosen.
    QVERIFY(l->lista()->readingFirst());
    QCOMPARE(codigoNoCadastro(), QString());
    QCOMPARE(d->txtNome->text(), teclas.contains(QLatin1String("BackSpace")) ? "CLIENT" : "CLIENTE");
    QVERIFY(trava.release());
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
