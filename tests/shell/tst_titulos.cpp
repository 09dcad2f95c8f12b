// The top-level windows the menus open carry their caption as the window's
// title: a task bar and a screen reader name them by it.

#include <QLabel>
#include <QPointer>

#include "platform/FormRegistry.h"
#include "platform/WindowNames.h"
#include "tests/common/TestSupport.h"
#include "tests/shell/LoginTeste.h"

class TstTitulos : public QObject {
  Q_OBJECT
 private slots:
  void cleanup() { LoginTeste::descarregaJanelas(); }

  void windowsNamedByTheirCaption_data() {
    QTest::addColumn<WindowName>("janela");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("legenda");  // the label that heads the window, whose text the title repeats
    QTest::newRow("client export") << WindowName::frmExporta_Dados_Cliente << "Exporta todos os Clientes para Excel"
                                   << "Label9";
    QTest::newRow("order export") << WindowName::frmExporta_Dados_Pedido << "Exporta todos os Pedidos para Excel"
                                  << "Label9";
    QTest::newRow("product export") << WindowName::frmExporta_Dados_Produto << "Exporta todos os Produtos para Excel"
                                    << "Label9";
    QTest::newRow("about") << WindowName::frmInformacoes << QString::fromUtf8("Informação") << "lblTitulo";
    QTest::newRow("printer") << WindowName::frmImpressora << "Impressora"
                             << "lblTitulo";
    QTest::newRow("online copy") << WindowName::frmSincroniza << "Backup Dados"
                                 << "Label3";
  }
  void windowsNamedByTheirCaption() {
    QFETCH(WindowName, janela);
    QFETCH(QString, titulo);
    QFETCH(QString, legenda);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    // Made, not shown: the online copy would start its copy.
    QPointer<QWidget> w = FormRegistry::instance(janela);
    QVERIFY(w);
    QVERIFY(w->isWindow());
    QCOMPARE(w->windowTitle(), titulo);
    auto* cabeca = w->findChild<QLabel*>(legenda);
    QVERIFY(cabeca);
    QCOMPARE(cabeca->text().trimmed(), titulo);
    delete w;
  }
};

FRUMENTO_TEST_MAIN(TstTitulos)
#include "tst_titulos.moc"
