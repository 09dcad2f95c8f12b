#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableWidget>

#include "followup/FrmConsulta_Pedido.h"
#include "registers/RegisterForm.h"
#include "tests/orders/PedidoTeclado.h"

// The long values a shop meets are read whole in every window that shows
// them: a client's name of 30 letters, a street of 84, a complement of 43,
// a district of 36, a product of 70 and an item of four flavours of 80.

using namespace teclado;

namespace {

const QString kNome = QStringLiteral("MARIA APARECIDA DOS SANTOS LUZ");
const QString kLogradouro =
    QStringLiteral("DOUTOR JOAQUIM JOSE DE VASCONCELOS ALBUQUERQUE CAVALCANTI ALMEIDA PRADO FILHO JUNIOR");
const QString kComplemento = QStringLiteral("BLOCO C APTO 1204 FUNDOS ENTRADA PELA RUA B");
const QString kBairro = QStringLiteral("JARDIM SANTA TEREZINHA DO MONTE ALTO");
const QString kProduto = QStringLiteral("PIZZA GRANDE MEIO CALABRESA ACEBOLADA MEIO FRANGO COM CATUPIRY E BACON");

// The box shows the whole text: it fits in the room the box gives its text
// (its contents less the two-pixel margin on each side of a line edit).
void mostraInteiro(QLineEdit* e, const QString& texto) {
  QVERIFY(e);
  QCOMPARE(e->text(), texto);
  QStyleOptionFrame opt;
  opt.initFrom(e);
  opt.lineWidth = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e);
  const int sala = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).width() - 4;
  const int largura = e->fontMetrics().horizontalAdvance(texto) + 1;
  QVERIFY2(largura <= sala, qPrintable(QStringLiteral("%1: %2 px in %3").arg(e->objectName()).arg(largura).arg(sala)));
}

}  // namespace

class TstTextosLongos : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    m_programa = programa();
    QVERIFY(m_programa);
  }
  void cleanup() {
    encerra(this);
    m_programa.reset();
  }

  // The caller's address as the operator sees it on the telephone.
  void orderWindowAddress() {
    QCOMPARE(kNome.size(), 30);
    QCOMPARE(kLogradouro.size(), 84);
    QCOMPARE(kComplemento.size(), 43);
    QCOMPARE(kBairro.size(), 36);
    linhaCliente(QStringLiteral("3456-1111"), kNome)
        .com("cli_Logradouro", kLogradouro)
        .com("cli_Complemento", kComplemento)
        .com("cli_Bairro", kBairro)
        .insere();
    principal();
    tecla(Qt::Key_F3);
    auto* w = qobject_cast<FrmPedido*>(FormRegistry::find(WindowName::frmPedido));
    QVERIFY(w);
    digita(QStringLiteral("34561111"));
    tecla(Qt::Key_Return);
    QTRY_COMPARE(w->txtNome->text(), kNome);
    mostraInteiro(w->txtNome, kNome);
    mostraInteiro(w->txtLogradouro, kLogradouro);
    mostraInteiro(w->txtComplemento, kComplemento);
    mostraInteiro(w->txtBairro, kBairro);
  }

  // An item of four flavours shows its fourth flavour too: its row grows.
  void orderWindowItemOfFourFlavours() {
    for (const char* sabor : {"CAMARAO COM CATUPIRY", "MODA DA CASA GOURMET", "WALDORF COM NOZES", "MORANGO NUTELA"})
      linhaProduto(QStringLiteral("PIZZAS"), QString::fromUtf8(sabor), 45.0).insere();
    principal();
    FrmPedido* w = pedidoDaAna();
    QVERIFY(w);
    // The next order, as the day goes on: a cleared grid has its wider
    // headings.
    tecla(Qt::Key_L, Qt::AltModifier);
    QCOMPARE(w->fgdPedido->horizontalHeaderItem(3)->text(), QStringLiteral("QUANTIDADE"));
    QCOMPARE(focado(), QStringLiteral("mskTelefone"));
    digita(QStringLiteral("34567890"));
    tecla(Qt::Key_Return);
    produtoPeloNovo(this, {QStringLiteral("CAMARAO"), QStringLiteral("MODA DA CASA"), QStringLiteral("WALDORF"),
                           QStringLiteral("NUTELA")});
    tecla(Qt::Key_Return);
    const QString item =
        QStringLiteral("CAMARAO COM CATUPIRY / MODA DA CASA GOURMET / WALDORF COM NOZES / MORANGO NUTELA");
    QCOMPARE(item.size(), 80);
    QCOMPARE(linhaDaGrade(w, 1).at(1), item);
    // Longer than its column here (the wider headings of a cleared grid),
    // the cell's text is broken into lines at the column's width (less the
    // style's margin on each side), and they fit the height of its row.
    QTableWidget* g = w->fgdPedido;
    const int margem = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1);
    QVERIFY2(g->fontMetrics().horizontalAdvance(item) > g->columnWidth(2) - margem, "the item fits one line");
    QVERIFY2(g->wordWrap(), "the item is cut: its column neither holds it nor breaks it into lines");
    const QRect precisa = g->fontMetrics().boundingRect(QRect(0, 0, g->columnWidth(2) - margem, 10000),
                                                        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, item);
    QVERIFY2(precisa.width() <= g->columnWidth(2) - margem, qPrintable(QString::number(precisa.width())));
    QVERIFY2(precisa.height() <= g->rowHeight(0),
             qPrintable(QStringLiteral("%1 px of text in a row of %2").arg(precisa.height()).arg(g->rowHeight(0))));
  }

  // The client's registration from an order, the client and product
  // registers and the order query window.
  void otherWindows_data() {
    QTest::addColumn<WindowName>("janela");
    QTest::addColumn<QString>("caixa");
    QTest::addColumn<QString>("texto");
    for (WindowName janela : {WindowName::frmCad_Cli_Ped, WindowName::frmCliente}) {
      const char* n = janela.latin1().data();
      QTest::addRow("%s street", n) << janela << "txtLogradouro" << kLogradouro;
      QTest::addRow("%s complement", n) << janela << "txtComplemento" << kComplemento;
      QTest::addRow("%s district", n) << janela << "txtBairro" << kBairro;
      QTest::addRow("%s name", n) << janela << "txtNome" << kNome;
    }
    QTest::newRow("product name") << WindowName::frmProduto << "txtProduto" << kProduto;
    QTest::newRow("order query district") << WindowName::frmConsulta_Pedido << "txtBairro" << kBairro;
    QTest::newRow("order query street") << WindowName::frmConsulta_Pedido << "txtLogradouro" << kLogradouro;
    QTest::newRow("order query complement") << WindowName::frmConsulta_Pedido << "txtComplemento" << kComplemento;
    QTest::newRow("order query name") << WindowName::frmConsulta_Pedido << "txtNome" << kNome;
    QTest::newRow("order query delivery person") << WindowName::frmConsulta_Pedido << "txtEntregador" << kNome;
  }
  void otherWindows() {
    QFETCH(WindowName, janela);
    QFETCH(QString, caixa);
    QFETCH(QString, texto);
    QCOMPARE(kProduto.size(), 70);
    principal();
    if (janela == WindowName::frmCad_Cli_Ped) {
      // F3, a number no client has, Enter and Yes: the registration opens.
      tecla(Qt::Key_F3);
      QVERIFY(FormRegistry::find(WindowName::frmPedido));
      bool visto = false;
      naJanela<QWidget>(this, janela, [&](QWidget* c) {
        visto = true;
        auto* e = c->findChild<QLineEdit*>(caixa);
        QVERIFY(e);
        e->setFocus();
        typeText(e, texto);
        mostraInteiro(e, texto);
        c->close();
      });
      digita(QStringLiteral("11112222"));
      MessageBox::setNextAnswer(MessageBox::Yes);
      MessageBox::setNextAnswer(MessageBox::Ok);
      tecla(Qt::Key_Return);
      QVERIFY(visto);
      MessageBox::clear();
      return;
    }
    if (janela == WindowName::frmConsulta_Pedido) {
      const bool entregador = caixa == QLatin1String("txtEntregador");
      const QString coluna = entregador ? QStringLiteral("ped_Entregador") : QStringLiteral("ped_cli_") + caixa.mid(3);
      linhaPedido(7, QStringLiteral("3456-1111")).com(coluna, texto).insere();
      // The frame maximised on a 1024x768 screen, less its title bar.
      MdiPrincipal* frame = MDIPrincipal();
      frame->resize(1024, 740);
      FrmConsulta_Pedido* c = frmConsulta_Pedido();
      QVERIFY(c);
      c->show();
      QVERIFY(QTest::qWaitForWindowExposed(c));
      auto* sub = qobject_cast<QMdiSubWindow*>(c->parentWidget());
      QVERIFY(sub);
      QVERIFY2(frame->mdiArea->viewport()->rect().contains(sub->geometry()),
               qPrintable(QStringLiteral("%1 px wide").arg(sub->width())));
      c->mostraPedido(Recordset(QStringLiteral("SELECT p.*, NULL AS usu_Nome FROM TB_Pedido p WHERE ped_Ono = 7"), {}),
                      entregador);
      mostraInteiro(c->findChild<QLineEdit*>(caixa), texto);
      return;
    }
    auto* f = qobject_cast<RegisterForm*>(FormRegistry::instance(janela));
    QVERIFY(f);
    f->show();
    QVERIFY(QTest::qWaitForWindowActive(f));
    QTest::mouseClick(f->btnIncluir, Qt::LeftButton);
    auto* e = f->findChild<QLineEdit*>(caixa);
    QVERIFY(e);
    e->setFocus();
    typeText(e, texto);
    mostraInteiro(e, texto);
  }

 private:
  std::unique_ptr<TestProgram> m_programa;
};

FRUMENTO_TEST_MAIN(TstTextosLongos)
#include "tst_textoslongos.moc"
