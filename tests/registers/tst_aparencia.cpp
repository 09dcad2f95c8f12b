#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>

#include "platform/Form.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "registers/RegisterForm.h"
#include "tests/common/TestSupport.h"
#include "tests/registers/RegistroTeste.h"

// What the registers show: closed boxes look closed, the delivery person's
// telephone box shows its whole text, and windows without a frame are told
// apart from what lies behind them.

namespace {

// The colour inside a box, away from its text and frame.
QColor dentro(QWidget* janela, QLineEdit* caixa) {
  const QImage tela = janela->grab().toImage();
  const QPoint p = caixa->mapTo(janela, QPoint(caixa->width() - 6, caixa->height() / 2));
  return tela.pixelColor(p);
}

int distancia(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

}  // namespace

class TstAparencia : public QObject {
  Q_OBJECT
 private slots:
  void init() { MessageBox::clear(); }
  void cleanup() {
    for (QWidget* w : FormRegistry::openForms())
      if (w->objectName() != WindowName::MDIPrincipal.latin1()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void registers_data() {
    QTest::addColumn<WindowName>("janela");
    for (WindowName j : {WindowName::frmCliente, WindowName::frmProduto, WindowName::frmEntregador,
                         WindowName::frmUsuario, WindowName::frmCategoria})
      QTest::newRow(j.latin1().data()) << j;
  }

  // Idle, the register's boxes are closed: each looks other than it does
  // open, whatever colour it takes when it loses the focus.
  void closedBoxesLookClosed_data() { registers_data(); }
  void closedBoxesLookClosed() {
    QFETCH(WindowName, janela);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    auto* f = abreRegistro<RegisterForm>(janela);
    QVERIFY(f);
    QList<QLineEdit*> fechadas;
    for (QLineEdit* e : f->findChildren<QLineEdit*>())
      if (e->isVisible() && !e->isEnabled() && e->width() > 20) fechadas << e;
    QVERIFY(!fechadas.isEmpty());
    QList<QColor> antes;
    for (QLineEdit* e : fechadas) antes << dentro(f, e);
    for (QLineEdit* e : fechadas)
      for (QWidget* w = e; w && w != f; w = w->parentWidget()) w->setEnabled(true);
    for (int i = 0; i < fechadas.size(); ++i)
      QVERIFY2(distancia(antes[i], dentro(f, fechadas[i])) > 12, qPrintable(fechadas[i]->objectName()));
  }

  // A box shows the whole of a text it is given: the delivery person's
  // telephone, free text of up to 20 characters once the design mask is
  // gone, and a user's full name.
  void boxShowsItsWholeText_data() {
    QTest::addColumn<WindowName>("janela");
    QTest::addColumn<QString>("caixa");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("amostra");  // another text of the same box that must fit too
    QTest::newRow("delivery telephone") << WindowName::frmEntregador << "mskTelefone"
                                        << "(011) 91234-5678 /22" << QString(20, u'0');
    QTest::newRow("user name") << WindowName::frmUsuario << "txtNome"
                               << "MARIA APARECIDA DOS SANTOS"
                               << "JOSÉ CARLOS DE OLIVEIRA JÚNIOR";
  }
  void boxShowsItsWholeText() {
    QFETCH(WindowName, janela);
    QFETCH(QString, caixa);
    QFETCH(QString, texto);
    QFETCH(QString, amostra);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    auto* f = abreRegistro<RegisterForm>(janela);
    QVERIFY(f);
    QTest::mouseClick(f->btnIncluir, Qt::LeftButton);
    auto* e = f->findChild<QLineEdit*>(caixa);
    QVERIFY(e);
    e->setFocus();
    typeText(e, texto);
    QCOMPARE(e->text(), texto);
    // The room the box gives its text: its contents less the two-pixel
    // margin on each side that a line edit keeps.
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.lineWidth = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e);
    const int sala = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).width() - 4;
    for (const QString& t : {texto, amostra})
      QVERIFY2(e->fontMetrics().horizontalAdvance(t) + 1 <= sala,
               qPrintable(QStringLiteral("%1: %2 in %3").arg(t).arg(e->fontMetrics().horizontalAdvance(t)).arg(sala)));
  }

  // Two child windows of the main frame, one over the other: the one on top
  // has an outline along its edges, darker than its body.
  void childWindowsAreToldApart() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    auto* baixo = abreRegistro<RegisterForm>(WindowName::frmCategoria);
    auto* cima = abreRegistro<RegisterForm>(WindowName::frmEntregador);
    QVERIFY(baixo && cima);
    const QImage tela = cima->grab().toImage();
    const int w = tela.width(), h = tela.height();
    const QColor corpo = tela.pixelColor(w / 2, 8);
    for (const QPoint& borda : {QPoint(w / 2, 1), QPoint(1, h / 2), QPoint(w - 2, h / 2), QPoint(w / 2, h - 2)}) {
      const QColor c = tela.pixelColor(borda);
      QVERIFY2(c.lightness() + 40 < corpo.lightness(),
               qPrintable(QStringLiteral("%1,%2: %3 on %4").arg(borda.x()).arg(borda.y()).arg(c.name(), corpo.name())));
    }
  }
};

FRUMENTO_TEST_MAIN(TstAparencia)
#include "tst_aparencia.moc"
