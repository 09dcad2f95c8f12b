#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>

#include "core/Dados.h"
#include "pickers/SearchDialog.h"
#include "platform/Clock.h"
#include "platform/FormRegistry.h"
#include "tests/common/Linhas.h"
#include "tests/common/TestSupport.h"
#include "tests/pickers/LinhaVista.h"

// Every find and pick dialog at its own size shows each column whole: the
// heading and every value of the rows it lists, with no column behind the
// horizontal scroll bar. Before, the client find cut its dates
// ("14/12/…") and the last columns of the client, product and
// delivery-person lists lay past the right edge.

namespace {

// The longest values these lists meet in a shop.
void linhas() {
  linhaCliente(QStringLiteral("91234-5678"), QStringLiteral("MARIA APARECIDA SANTOS"))
      .com("cli_ID", 12345)
      .com("cli_Tipo", QStringLiteral("AVENIDA"))
      .com("cli_Logradouro", QStringLiteral("BRIGADEIRO FARIA LIMA"))
      .com("cli_Numero", QStringLiteral("12345-A"))
      .insere();
  linhaCliente(QStringLiteral("3333-4444"), QStringLiteral("ANA")).com("cli_ID", 2).insere();
  // A new client (a first order today), listed last: its dates in bold.
  linhaCliente(QStringLiteral("2222-3333"), QStringLiteral("ZULEIDE")).com("cli_ID", 99999).insere();
  linhaPedido(13, QStringLiteral("2222-3333")).com("ped_Data", QStringLiteral("2026-12-14")).insere();
  for (int i = 1; i <= 12; ++i)
    linhaPedido(i, QStringLiteral("91234-5678"))
        .com("ped_Data", QStringLiteral("2026-12-%1").arg(i, 2, 10, QChar(u'0')))
        .com("ped_Total", 1234.56)
        .insere();
  linhaCategoria(QStringLiteral("PIZZAS ESPECIAIS")).insere();
  linhaProduto(QStringLiteral("PIZZAS ESPECIAIS"), QStringLiteral("CALABRESA COM CATUPIRY"), 1234.5)
      .com("pro_ID", 12345)
      .insere();
  linhaEntregador(12345, QStringLiteral("FRANCISCO DAS CHAGAS"), QStringLiteral("(011) 91234-5678")).insere();
  linhaUsuario(123, QStringLiteral("ADMINISTRADOR"), QStringLiteral("MARIA APARECIDA SANTOS"), 1).insere();
}

int largura(const QFontMetrics& fm, const QString& texto) { return fm.horizontalAdvance(texto); }

}  // namespace

class TstColunas : public QObject {
  Q_OBJECT
 private slots:
  void everyColumnShowsItsText_data() {
    QTest::addColumn<WindowName>("dialogo");
    for (WindowName d :
         {WindowName::frmLocalizar_Cliente, WindowName::frmSelecionar_Cliente, WindowName::frmLocalizar_Produto,
          WindowName::frmSelecionar_Produto, WindowName::frmLocalizar_Entregador, WindowName::frmSelecionar_Entregador,
          WindowName::frmLocalizar_Usuario, WindowName::frmSelecionar_Usuario, WindowName::frmLocalizar_Categoria,
          WindowName::frmSelecionar_Categoria})
      QTest::newRow(d.latin1().data()) << d;
  }
  void everyColumnShowsItsText() {
    QFETCH(WindowName, dialogo);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(20, 0)));
    linhas();
    auto* d = qobject_cast<SearchDialog*>(FormRegistry::instance(dialogo));
    QVERIFY(d);
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d));
    ListaView* l = d->lstLista;
    QTRY_VERIFY(l->rowCount() > 0);

    int soma = 0;
    for (int c = 0; c < l->model()->columnCount(); ++c) soma += l->columnWidth(c);
    QVERIFY2(soma <= l->viewport()->width(),
             qPrintable(QStringLiteral("%1 of %2 pixels").arg(soma).arg(l->viewport()->width())));
    QTRY_COMPARE(l->horizontalScrollBar()->maximum(), 0);

    // A cell's text has the style's margin on each side; a heading its own.
    const int margem = 2 * (l->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, l) + 1);
    const int margemTitulo = 2 * l->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, l->header());
    bool negrito = false;
    for (int c = 0; c < l->model()->columnCount(); ++c) {
      // The list's own measure of its rows is the view's.
      QCOMPARE(l->contentWidth(c), static_cast<QAbstractItemView*>(l)->sizeHintForColumn(c));
      for (int r = 0; r < l->rowCount(); ++r) negrito = negrito || LinhaVista{l, r}.font(c).bold();
      const QString titulo = l->model()->headerData(c, Qt::Horizontal).toString();
      QVERIFY2(largura(l->header()->fontMetrics(), titulo) + margemTitulo <= l->columnWidth(c), qPrintable(titulo));
      for (int r = 0; r < l->rowCount(); ++r) {
        const LinhaVista linha{l, r};
        const LinhaVista* it = &linha;
        const QFont fonte = it->font(c);
        QVERIFY2(largura(QFontMetrics(fonte), it->text(c)) + margem <= l->columnWidth(c),
                 qPrintable(QStringLiteral("%1: \"%2\" in %3 pixels").arg(titulo, it->text(c)).arg(l->columnWidth(c))));
      }
    }
    // The client find shows each client's orders.
    if (dialogo == WindowName::frmLocalizar_Cliente) QVERIFY(negrito);
    d->close();
  }
};

FRUMENTO_TEST_MAIN(TstColunas)
#include "tst_colunas.moc"
