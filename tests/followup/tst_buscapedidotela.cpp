#include <QAbstractButton>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>

#include "core/Dados.h"
#include "followup/FrmLocalizar_Pedido.h"
#include "platform/Clock.h"
#include "platform/FormRegistry.h"
#include "tests/common/TestSupport.h"
#include "tests/followup/Pedidos.h"
#include "ui/ListaView.h"

// The order search on a 1024x768 screen, in both of its modes: the window
// fits, every control shows its caption whole, and every column of its lists
// shows its heading and the longest values a shop has without scrolling
// sideways. Before, the window was 1266 pixels wide: "N. Pedido" and its box
// and the "Entregador" column lay past the screen's right edge.

namespace {

const QString kNome = QStringLiteral("JOSÉ CARLOS DE OLIVEIRA JÚNIOR");
const QString kTelefone = QStringLiteral("99999-9999");

// Today's orders: one with the widest value of each column, and a short one.
void pedidosLongos() {
  linhaUsuario(1, QStringLiteral("ana"), QStringLiteral("ANA MARIA"), 1).insere();
  linhaPedido(1234567, kTelefone)
      .com("ped_cli_Nome", kNome)
      .com("ped_Data", "2026-12-28")
      .com("ped_Total", 99999.99)
      .com("ped_Status", "CONCLUIDO")
      .com("ped_Entregador", kNome)
      .com("ped_usu_id", 1)
      .insere();
  pedido(1234566, kTelefone, "ANA", "2026-12-28", 8888.88, "CANCELADO");
  linhaItem(1234567, QStringLiteral("PIZZA GRANDE CALABRESA / QUATRO QUEIJOS / PORTUGUESA / MARGUERITA"), 9999, 99.99,
            QStringLiteral("PIZZAS"))
      .insere();
}

// The room a cell gives its text and the room a heading takes.
int margemCelula(const QAbstractItemView* v) { return 2 * (v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1); }

// Every column of the list shows its heading and every row's text whole,
// and the columns lie side by side within the visible part of the list.
template <typename Lista>
void colunasInteiras(const Lista* v, const QString& onde) {
  const QAbstractItemModel* m = v->model();
  QHeaderView* h = v->header();
  int soma = 0;
  for (int c = 0; c < m->columnCount(); ++c) soma += h->sectionSize(c);
  QVERIFY2(soma <= v->viewport()->width(),
           qPrintable(QStringLiteral("%1: columns %2 px in %3").arg(onde).arg(soma).arg(v->viewport()->width())));
  QCOMPARE(v->horizontalScrollBar()->maximum(), 0);
  for (int c = 0; c < m->columnCount(); ++c) {
    const QString titulo = m->headerData(c, Qt::Horizontal).toString();
    QVERIFY2(h->sectionSizeHint(c) <= h->sectionSize(c), qPrintable(onde + u' ' + titulo));
    for (int r = 0; r < m->rowCount(); ++r) {
      const QString texto = m->index(r, c).data().toString();
      const int precisa = v->fontMetrics().horizontalAdvance(texto) + margemCelula(v);
      QVERIFY2(precisa <= h->sectionSize(c), qPrintable(QStringLiteral("%1 %2: \"%3\" needs %4 px, has %5")
                                                            .arg(onde, titulo, texto)
                                                            .arg(precisa)
                                                            .arg(h->sectionSize(c))));
    }
  }
}

}  // namespace

class TstBuscaPedidoTela : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    m_p = std::make_unique<TestProgram>();
    QVERIFY(m_p->runMain());
    m_p->openDatabase();
    Clock::setFixed(QDateTime(QDate(2026, 12, 28), QTime(20, 0)));
    pedidosLongos();
  }
  void cleanup() {
    for (QWidget* w : FormRegistry::openForms()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Clock::setFixed({});
    m_p.reset();
  }

  void fitsA1024x768Screen_data() {
    QTest::addColumn<QString>("origem");
    QTest::newRow("search") << QString();
    QTest::newRow("client history") << QStringLiteral("frmPedido");
  }
  void fitsA1024x768Screen() {
    QFETCH(QString, origem);
    auto* b = qobject_cast<FrmLocalizar_Pedido*>(FormRegistry::instance(WindowName::frmLocalizar_Pedido));
    QVERIFY(b);
    if (!origem.isEmpty()) {
      b->setProperty("Origem", origem);
      b->setProperty("Telefone", kTelefone);
    }
    FormRegistry::show(b, false);
    QVERIFY(QTest::qWaitForWindowExposed(b));
    QVERIFY(b->isWindow());
    QTRY_VERIFY(b->lstSelecionar_Pedido->rowCount() >= 2);
    // Both orders, and in the history the summary rows below them.
    QCOMPARE(b->lstSelecionar_Pedido->rowCount(), origem.isEmpty() ? 2 : 5);
    QCOMPARE(b->lstSelecionar_Pedido->text(0, 0), QStringLiteral("1234567"));

    // A window without a frame of the window manager's: its own size is all
    // it takes of the screen.
    QVERIFY2(b->width() <= 1024 && b->height() <= 768,
             qPrintable(QStringLiteral("%1x%2").arg(b->width()).arg(b->height())));

    // Every control the window shows lies within it, each caption whole.
    for (QWidget* w : b->findChildren<QWidget*>()) {
      if (!w->isVisibleTo(b) || w == b->Command1) continue;  // Command1 waits outside on purpose
      if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLineEdit*>(w) && !qobject_cast<QGroupBox*>(w) &&
          !qobject_cast<QAbstractItemView*>(w))
        continue;
      const QRect em(w->mapTo(b, QPoint()), w->size());
      QVERIFY2(b->rect().contains(em), qPrintable(w->objectName()));
      if (auto* botao = qobject_cast<QAbstractButton*>(w))
        QVERIFY2(botao->sizeHint().width() <= botao->width(), qPrintable(QStringLiteral("%1 \"%2\": %3 px of %4")
                                                                             .arg(botao->objectName(), botao->text())
                                                                             .arg(botao->width())
                                                                             .arg(botao->sizeHint().width())));
    }
    QVERIFY(b->optNumero_Pedido->isVisible());
    QVERIFY(b->txtNumero_Pedido->isVisible());

    colunasInteiras(b->lstSelecionar_Pedido, QStringLiteral("orders"));
    if (!origem.isEmpty()) {
      QVERIFY(b->lstTopProdutosPedidos->isVisible());
      QCOMPARE(b->lstTopProdutosPedidos->topLevelItemCount(), 1);
      colunasInteiras(b->lstTopProdutosPedidos, QStringLiteral("top products"));
    }
  }

 private:
  std::unique_ptr<TestProgram> m_p;
};

FRUMENTO_TEST_MAIN(TstBuscaPedidoTela)
#include "tst_buscapedidotela.moc"
