// Each report window's heading must be readable whole, clear of the window's
// own buttons in the top right corner.
#include <QFontMetrics>
#include <QLabel>
#include <QtTest>
#include <functional>
#include <memory>

#include "reports/FrmRelatorio_Cliente.h"
#include "reports/FrmRelatorio_Entregador.h"
#include "reports/FrmRelatorio_Forma_Pagamento.h"
#include "reports/FrmRelatorio_Pedido.h"
#include "reports/FrmRelatorio_Produto.h"
#include "reports/FrmRelatorio_Produto_Venda.h"
#include "tests/common/TestSupport.h"

using Fabrica = std::function<FrmRelatorio*()>;
// Registering the factory type lets a QTest data column hold it, so each row builds its own window
// only when that row runs.
Q_DECLARE_METATYPE(Fabrica)

class TstRelatorioTitulos : public QObject {
  Q_OBJECT
 private slots:
  void headingFitsBesideTheButtons_data() {
    QTest::addColumn<Fabrica>("cria");
    QTest::addColumn<QString>("titulo");
    QTest::newRow("orders") << Fabrica([] { return new FrmRelatorio_Pedido; }) << "Relatórios de Pedido";
    QTest::newRow("payment methods") << Fabrica([] { return new FrmRelatorio_Forma_Pagamento; })
                                     << "Relatórios de Forma de Pagamento";
    QTest::newRow("delivery persons") << Fabrica([] { return new FrmRelatorio_Entregador; })
                                      << "Relatórios de Entregador";
    QTest::newRow("clients") << Fabrica([] { return new FrmRelatorio_Cliente; }) << "Relatórios de Cliente";
    QTest::newRow("products") << Fabrica([] { return new FrmRelatorio_Produto; }) << "Relatórios de Produto";
    QTest::newRow("category sales") << Fabrica([] { return new FrmRelatorio_Produto_Venda; })
                                    << "Relatórios de Venda Produto";
  }
  // The database is opened before the factory runs, and the unique_ptr deletes the window when the
  // row ends.
  void headingFitsBesideTheButtons() {
    QFETCH(Fabrica, cria);
    QFETCH(QString, titulo);
    TestProgram p;
    p.openDatabase();
    std::unique_ptr<FrmRelatorio> f(cria());
    const QLabel* l = f->Label7;
    QCOMPARE(l->text(), titulo);
    // horizontalAdvance measures the title in the label's own font, so a title wider than the
    // label would be clipped and fails here.
    QVERIFY2(QFontMetrics(l->font()).horizontalAdvance(titulo) <= l->width(), qPrintable(titulo));
    // geometry().right() is the label's last pixel column, so the label must end more than 80
    // pixels short of the window's right edge.
    QVERIFY(l->geometry().right() < f->width() - 80);  // the three window buttons
    // With a floor of 9 points, the title cannot be made to fit by shrinking the font.
    QVERIFY(l->font().pointSize() >= 9);
  }
};

FRUMENTO_TEST_MAIN(TstRelatorioTitulos)
#include "tst_relatoriotitulos.moc"
