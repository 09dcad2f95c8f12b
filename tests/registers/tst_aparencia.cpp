/*
 * Qt Test cases that start the program through TestProgram, open a register window with
 * abreRegistro and measure what it draws. Colour checks grab the window into an image and compare
 * pixels sampled at fixed offsets. Width checks compare the font advance of a text with the room
 * the widget's style gives its contents. Each test builds its own TestProgram and database, and
 * cleanup closes every registered form but the main frame before the next test runs.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>

#include "platform/Form.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "registers/RegisterForm.h"
#include "shell/MdiPrincipal.h"
#include "tests/common/TestSupport.h"
#include "tests/registers/RegistroTeste.h"

// What the registers show: closed boxes look closed, the delivery person's
// telephone box shows its whole text, and windows without a frame are told
// apart from what lies behind them.

namespace {

// The colour inside a box, away from its text and frame.
QColor dentro(QWidget* janela, QLineEdit* caixa) {
  // grab renders the whole window, so the sample point is mapped from the box's coordinates into
  // the window's before its pixel is read; six pixels in from the right edge, at half height.
  const QImage tela = janela->grab().toImage();
  const QPoint p = caixa->mapTo(janela, QPoint(caixa->width() - 6, caixa->height() / 2));
  return tela.pixelColor(p);
}

// The room a line edit gives its text: its contents less the two-pixel
// margin on each side that it keeps.
int salaDoTexto(QLineEdit* e) {
  // The option is filled as a line edit fills it for painting, with the style's default frame
  // width, so SE_LineEditContents gives the contents rect the current style really uses; for a
  // contents rect 120 px wide the room is 116.
  QStyleOptionFrame opt;
  opt.initFrom(e);
  opt.lineWidth = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e);
  return e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).width() - 4;
}

// Sum of the absolute red, green and blue differences, alpha ignored, so it runs from 0 to 765;
// (240,240,240) against (255,255,255) gives 45, which passes the closed-box test's limit of more
// than 12.
int distancia(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

}  // namespace

// Its slots run once per row of their matching _data table; init empties the recorded message
// boxes so each test reads only the boxes it caused.
class TstAparencia : public QObject {
  Q_OBJECT
 private slots:
  void init() { MessageBox::clear(); }
  void cleanup() {
    for (QWidget* w : FormRegistry::openForms())
      if (w->objectName() != WindowName::MDIPrincipal.latin1()) w->close();
    // Closing can leave forms waiting on deleteLater; running the pending deferred deletes now
    // removes them, so FormRegistry::instance in the next test works on a fresh window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Shared row table with one row per register window, each row named by its WindowName;
  // closedBoxesLookClosed_data reuses it.
  void registers_data() {
    QTest::addColumn<WindowName>("janela");
    for (WindowName j : {WindowName::frmCliente, WindowName::frmProduto, WindowName::frmEntregador,
                         WindowName::frmUsuario, WindowName::frmCategoria})
      QTest::newRow(j.latin1().data()) << j;
  }

  // Idle, the register's boxes are closed: each looks other than it does
  // open, whatever colour it takes when it loses the focus.
  void closedBoxesLookClosed_data() { registers_data(); }
  // Only visible, disabled line edits wider than 20 px are sampled; the test fails if the window
  // has none, so a register with no closed boxes does not pass by default.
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
    // All colours are read before any box is opened, because enabling an ancestor can change how
    // several boxes look at once.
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
    // For the delivery telephone the sample is 20 zeros, the free text of the longest length the
    // box takes.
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
    // Incluir opens the fields; the QCOMPARE after typing shows the box kept every character, so a
    // mask or length limit that cut the text fails there before any width is measured.
    QTest::mouseClick(f->btnIncluir, Qt::LeftButton);
    auto* e = f->findChild<QLineEdit*>(caixa);
    QVERIFY(e);
    e->setFocus();
    typeText(e, texto);
    QCOMPARE(e->text(), texto);
    const int sala = salaDoTexto(e);
    // Both the typed text and the sample must fit, with one pixel to spare beyond the font
    // advance.
    for (const QString& t : {texto, amostra})
      QVERIFY2(e->fontMetrics().horizontalAdvance(t) + 1 <= sala,
               qPrintable(QStringLiteral("%1: %2 in %3").arg(t).arg(e->fontMetrics().horizontalAdvance(t)).arg(sala)));
  }

  // The main frame maximised on a 1024x768 screen: each register lies
  // within its client area, and each of its boxes shows the longest value
  // it takes whole.
  void longestValuesAt1024x768_data() {
    QTest::addColumn<WindowName>("janela");
    QTest::addColumn<QString>("caixa");
    QTest::addColumn<QString>("texto");
    const QString nome = QStringLiteral("JOSÉ CARLOS DE OLIVEIRA JÚNIOR");
    const QString descricao = QStringLiteral(
        "MASSA FINA, MOLHO DE TOMATE ARTESANAL, MUSSARELA DE BUFALA, CALABRESA DEFUMADA, CEBOLA ROXA, AZEITONAS "
        "PRETAS, OREGANO FRESCO E AZEITE EXTRA");
    // Each case names a window, a box by its object name and the longest value it must show;
    // txtCategoria, txtDescricao and the names share the same long texts across windows.
    const struct {
      WindowName janela;
      const char* caixa;
      QString texto;
    } casos[] = {
        {WindowName::frmCategoria, "txtCodigo", QStringLiteral("999999")},
        {WindowName::frmCategoria, "txtCategoria",
         QStringLiteral("PIZZAS DOCES ESPECIAIS COM BORDA RECHEADA DE CREME")},
        {WindowName::frmProduto, "txtCodigo", QStringLiteral("999999")},
        {WindowName::frmProduto, "cboCategoria", QStringLiteral("PIZZAS DOCES ESPECIAIS COM BORDA RECHEADA DE CREME")},
        {WindowName::frmProduto, "txtProduto",
         QStringLiteral("PIZZA GRANDE MEIO CALABRESA ACEBOLADA MEIO FRANGO COM CATUPIRY E BACON COM BORDA RECHEADA DE "
                        "CHEDDAR")},
        {WindowName::frmProduto, "txtPreco", QStringLiteral("45,50")},
        {WindowName::frmProduto, "txtPreco", QStringLiteral("99.999,99")},
        {WindowName::frmProduto, "txtDescricao", descricao},
        {WindowName::frmProduto, "txtFornecedor",
         QStringLiteral("DISTRIBUIDORA DE LATICINIOS E FRIOS SERRA GAUCHA LTDA")},
        {WindowName::frmProduto, "txtRepresentante", QStringLiteral("SEBASTIAO FERNANDES DE ALBUQUERQUE")},
        {WindowName::frmProduto, "mskRep_Telefone",
         QStringLiteral("(0XX11) 93333-4444 RAMAL 22150 / 99876-5432 WHATSAPP / 3222-1100")},
        {WindowName::frmCliente, "txtCodigo", QStringLiteral("999999")},
        {WindowName::frmCliente, "mskTelefone", QStringLiteral("99999-9999")},
        {WindowName::frmCliente, "txtNome", nome},
        {WindowName::frmCliente, "txtRG", QStringLiteral("12.345.678-9 SSP/SP")},
        {WindowName::frmCliente, "mskCEP", QStringLiteral("12345-678")},
        {WindowName::frmCliente, "cboTipo", QStringLiteral("ESTACIONAMENTO")},
        {WindowName::frmCliente, "txtLogradouro",
         QStringLiteral("DOUTOR JOAQUIM JOSE DE VASCONCELOS ALBUQUERQUE CAVALCANTI ALMEIDA PRADO FILHO JUNIOR")},
        {WindowName::frmCliente, "txtNumero", QStringLiteral("12345-A")},
        {WindowName::frmCliente, "txtComplemento", QStringLiteral("BLOCO C APTO 1204 FUNDOS ENTRADA PELA RUA B")},
        {WindowName::frmCliente, "txtBairro", QStringLiteral("JARDIM SANTA TEREZINHA DO MONTE ALTO")},
        {WindowName::frmCliente, "txtCidade", QStringLiteral("VILA BELA DA SANTISSIMA TRINDADE")},
        {WindowName::frmCliente, "cboUF", QStringLiteral("SP")},
        {WindowName::frmCliente, "mskData_Nasc", QStringLiteral("31/12/1999")},
        {WindowName::frmCliente, "txtEmail", QStringLiteral("contato.pizzaria.frumento@provedor.com.br")},
        {WindowName::frmCliente, "txtObservacao", descricao},
        {WindowName::frmUsuario, "txtCodigo", QStringLiteral("999999")},
        {WindowName::frmUsuario, "lblData", QStringLiteral("31/12/2026")},
        {WindowName::frmUsuario, "txtNome", nome},
        {WindowName::frmUsuario, "txtUsuario", QStringLiteral("GERENTENOITE")},
        {WindowName::frmUsuario, "txtSenha", QStringLiteral("SENHA123")},
        {WindowName::frmUsuario, "txtConfirmacao", QStringLiteral("SENHA123")},
        {WindowName::frmEntregador, "txtCodigo", QStringLiteral("999999")},
        {WindowName::frmEntregador, "mskTelefone", QStringLiteral("(011) 91234-5678 /22")},
        {WindowName::frmEntregador, "lblData", QStringLiteral("31/12/2026")},
        {WindowName::frmEntregador, "txtNome", nome},
        {WindowName::frmEntregador, "txtObservacao", descricao},
    };
    // The row name ends with the text's length, so the two txtPreco rows are told apart as
    // "frmProduto txtPreco 5" and "frmProduto txtPreco 9".
    for (const auto& c : casos)
      QTest::addRow("%s %s %d", c.janela.latin1().data(), c.caixa, int(c.texto.size()))
          << c.janela << c.caixa << c.texto;
  }
  void longestValuesAt1024x768() {
    QFETCH(WindowName, janela);
    QFETCH(QString, caixa);
    QFETCH(QString, texto);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    MdiPrincipal* frame = MDIPrincipal();
    // The state is cleared first so the explicit size given next is the one the frame takes.
    frame->setWindowState(Qt::WindowNoState);
    frame->resize(1024, 740);  // less the window manager's title bar
    frame->show();
    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame));
    auto* f = abreRegistro<RegisterForm>(janela);
    QVERIFY(f);
    auto* sub = qobject_cast<QMdiSubWindow*>(f->parentWidget());
    QVERIFY(sub);
    // The sub-window's geometry is in the MDI viewport's coordinates, so the viewport's own rect
    // is the area it must lie inside.
    const QRect area = frame->mdiArea->viewport()->rect();
    QVERIFY2(area.contains(sub->geometry()), qPrintable(QStringLiteral("%1x%2 in %3x%4")
                                                            .arg(sub->width())
                                                            .arg(sub->height())
                                                            .arg(area.width())
                                                            .arg(area.height())));
    QWidget* w = f->findChild<QWidget*>(caixa);
    QVERIFY(w);
    QVERIFY(w->isVisible());
    // The width the text needs and the room its box gives it.
    int precisa = 0, sala = 0;
    // A non-editable combo draws its current text in its edit field: the text is added as the last
    // item and selected, and the style option carries it so SC_ComboBoxEditField measures the room
    // the style gives that text.
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && !combo->isEditable()) {
      combo->addItem(texto);
      combo->setCurrentIndex(combo->count() - 1);
      QStyleOptionComboBox opt;
      opt.initFrom(combo);
      opt.editable = false;
      opt.currentText = texto;
      sala = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo).width();
      precisa = combo->fontMetrics().horizontalAdvance(texto) + 1;
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      // An editable combo shows its text in its line edit, which the next branch then measures.
      w = combo->lineEdit();
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      e->setText(texto);
      // The cursor at the start makes the box show the text from its first character.
      e->setCursorPosition(0);
      sala = salaDoTexto(e);
      // A box that hides its text draws the style's password character once per character, so that
      // string is measured instead; "SENHA123" is measured as eight echo characters.
      const QChar eco(e->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, e));
      const QString mostrado = e->echoMode() == QLineEdit::Normal ? texto : QString(texto.size(), eco);
      precisa = e->fontMetrics().horizontalAdvance(mostrado) + 1;
    } else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
      // A plain text edit wraps its text, so room is not measured by width: the text fits when the
      // vertical scroll bar has nothing to scroll, and QTRY waits for the deferred layout to
      // settle.
      t->setPlainText(texto);
      // Broken into lines, it needs no scrolling.
      QTRY_COMPARE(t->verticalScrollBar()->maximum(), 0);
      return;
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
      l->setText(texto);
      // A label needs no extra pixel: its text advance is compared straight with its contents
      // rect.
      sala = l->contentsRect().width();
      precisa = l->fontMetrics().horizontalAdvance(texto);
    }
    // A zero room means the widget matched none of the branches above, so the test fails rather
    // than passing with 0 <= 0.
    QVERIFY2(sala > 0, "no room measured");
    QVERIFY2(precisa <= sala, qPrintable(QStringLiteral("%1 px in %2").arg(precisa).arg(sala)));
  }

  // Two child windows of the main frame, one over the other: the one on top
  // has an outline along its edges, darker than its body.
  void childWindowsAreToldApart() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    // Entregador opens second, so it is the window on top of Categoria.
    auto* baixo = abreRegistro<RegisterForm>(WindowName::frmCategoria);
    auto* cima = abreRegistro<RegisterForm>(WindowName::frmEntregador);
    QVERIFY(baixo && cima);
    const QImage tela = cima->grab().toImage();
    const int w = tela.width(), h = tela.height();
    // The body is sampled eight pixels below the top, at mid width; the edges are sampled one
    // pixel in from each side, and each must be more than 40 lightness below the body.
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
