/*
 * Drives the order window, its discount and message dialogs and the client registration with
 * simulated keys, input-method commits and pastes, then checks what each box keeps. The checks
 * cover Tab leaving the order grid, Enter versus Ctrl+Enter in multi-line boxes, case folding and
 * digit filters, the removal of control characters before text reaches the delivery message and
 * the ticket, and length limits counted in code points and matched against the client table's
 * schema. Qt Test calls init and cleanup around every test function and data row, so each one runs
 * against its own program. The helpers in the anonymous namespace open a window in the state a
 * test starts from.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <memory>

#include "core/CadastroCliente.h"
#include "core/CupomPedido.h"
#include "core/MensagemEntregador.h"
#include "orders/FrmCad_Cli_Ped.h"
#include "orders/FrmDesconto.h"
#include "orders/FrmMensagem.h"
#include "orders/FrmPedido.h"
#include "platform/Clock.h"
#include "platform/FormRegistry.h"
#include "tests/common/TestSupport.h"
#include "tests/orders/DialogosTeste.h"

using namespace dialogos;

namespace {

// One key whose text is the whole string, as a key outside the basic plane
// (an emoji) arrives.
void tecla(QWidget* caixa, const QString& texto) {
  // Both events go through sendEvent, which delivers them synchronously, so the text is already in
  // the box when this returns. The whole string arrives as a single event's text, so a surrogate
  // pair reaches the key filter together.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, texto);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, texto);
  QApplication::sendEvent(caixa, &press);
  QApplication::sendEvent(caixa, &release);
}

// toUcs4 joins each surrogate pair into one code point. For example, kEmoji.repeated(144) counts
// 144 here while QString::size gives 288.
int caracteres(const QString& t) { return int(t.toUcs4().size()); }

const QString kEmoji = QString::fromUtf8("\xF0\x9F\x8D\x95");  // a slice of pizza, two UTF-16 units

// The discount dialog on screen over an order of one pizza of R$ 40,00.
FrmDesconto* abreDesconto(FrmPedido* w) {
  // Sets the category global and the three item boxes directly, then adds the line, so the
  // discount dialog opens over an order that is not empty.
  strCategoriaItem = QStringLiteral("PIZZAS");
  w->txtProduto->setText(QStringLiteral("ATUM"));
  w->txtPreco->setText(QStringLiteral("R$ 40,00"));
  w->txtQuantidade->setText(QStringLiteral("1"));
  QTest::mouseClick(w->btnAdicionar, Qt::LeftButton);
  QTest::mouseClick(w->btnDesconto, Qt::LeftButton);
  auto* d = qobject_cast<FrmDesconto*>(FormRegistry::find(WindowName::frmDesconto));
  // A dialog that registered but never became exposed also yields nullptr, so each caller's
  // QVERIFY covers both failures.
  if (d && !QTest::qWaitForWindowExposed(d)) return nullptr;
  return d;
}

FrmCad_Cli_Ped* abreCadastro() {
  FrmCad_Cli_Ped* cad = frmCad_Cli_Ped();
  cad->show();
  // This only warns and still returns the window; the tests give focus to their boxes themselves
  // with setFocus.
  if (!QTest::qWaitForWindowActive(cad)) qWarning("registration window not active");
  return cad;
}

}  // namespace

// What the operator types into the order window and its dialogs: the keys
// that move on, the key filters for every way a character arrives, and the
// lengths the boxes keep.
class TstDigitacao : public QObject {
  Q_OBJECT

  std::unique_ptr<TestProgram> m_p;

 private slots:
  void init() { m_p = programa(); }
  void cleanup() { encerra(this, m_p); }

  void tabSaiDaGrade_data() {
    QTest::addColumn<int>("tecla");
    QTest::newRow("Tab") << int(Qt::Key_Tab);
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab);
  }
  void tabSaiDaGrade() {
    QFETCH(int, tecla);
    FrmPedido* w = abrePedido();
    strCategoriaItem = QStringLiteral("PIZZAS");
    w->txtProduto->setText(QStringLiteral("ATUM"));
    w->txtPreco->setText(QStringLiteral("R$ 40,00"));
    w->txtQuantidade->setText(QStringLiteral("1"));
    QTest::mouseClick(w->btnAdicionar, Qt::LeftButton);
    w->fgdPedido->setFocus();
    // A QTableWidget moves Tab between cells by default. Starting on a cell of the added line
    // checks that both keys leave the grid, while focus stays inside the order window.
    w->fgdPedido->setCurrentCell(0, 1);
    QTest::keyClick(w->fgdPedido, Qt::Key(tecla));
    QVERIFY(QApplication::focusWidget() != w->fgdPedido);
    QCOMPARE(QApplication::focusWidget()->window(), w);
  }

  // The detail box breaks lines as the message box does: Ctrl+Enter starts
  // a new line, Enter adds the discount.
  void detalheDoDescontoComQuebra() {
    FrmPedido* w = abrePedido();
    FrmDesconto* d = abreDesconto(w);
    QVERIFY(d);
    // The amount is typed first so that Enter has a value to add; it shows up later as the price
    // R$ -2,00.
    QTest::keyClicks(d->txtValor_Desconto, QStringLiteral("2"));
    d->txtDetalhe->setFocus();
    d->txtDetalhe->selectAll();
    typeText(d->txtDetalhe, QStringLiteral("cortesia"));
    // Ctrl+Enter only breaks the line: the dialog must still be registered and nothing may have
    // reached the order, which the next two checks confirm.
    QTest::keyClick(d->txtDetalhe, Qt::Key_Return, Qt::ControlModifier);
    typeText(d->txtDetalhe, QStringLiteral("da casa"));
    QCOMPARE(FormRegistry::find(WindowName::frmDesconto), d);
    QCOMPARE(w->txtProduto->text(), QString());
    QCOMPARE(d->txtDetalhe->toPlainText(), QStringLiteral("CORTESIA\nDA CASA"));
    QTest::keyClick(d->txtDetalhe, Qt::Key_Return);
    QVERIFY(!FormRegistry::find(WindowName::frmDesconto));
    // The box shows a bare line feed, but the order line holds CR LF.
    QCOMPARE(w->txtProduto->text(), QStringLiteral("CORTESIA\r\nDA CASA"));
    QCOMPARE(w->txtPreco->text(), QStringLiteral("R$ -2,00"));
  }

  // Letters composed with dead keys arrive as input-method text; the boxes
  // filter it as they filter keys.
  void textoDoMetodoDeEntrada() {
    FrmCad_Cli_Ped* cad = abreCadastro();
    cad->txtNome->setFocus();
    QTest::keyClicks(cad->txtNome, QStringLiteral("jos"));
    // A composed letter goes through the same case rule as typed keys: "jos" plus "é" gives
    // "JOSÉ", and the e-mail box lowercases instead, so "JOÃO" becomes "joão".
    commitText(cad->txtNome, QStringLiteral("é"));
    QCOMPARE(cad->txtNome->text(), QStringLiteral("JOSÉ"));
    cad->txtEmail->setFocus();
    commitText(cad->txtEmail, QStringLiteral("JOÃO"));
    QCOMPARE(cad->txtEmail->text(), QStringLiteral("joão"));
    cad->txtObservacao->setFocus();
    commitText(cad->txtObservacao, QStringLiteral("ção"));
    QCOMPARE(cad->txtObservacao->toPlainText(), QStringLiteral("ÇÃO"));
    cad->unload();

    FrmPedido* w = abrePedido();
    // Both boxes are enabled first, so the filter, not a disabled widget, is what rejects the
    // characters.
    for (QWidget* b : {static_cast<QWidget*>(w->txtPreco), static_cast<QWidget*>(w->txtQuantidade)})
      b->setEnabled(true);
    w->txtQuantidade->setFocus();
    commitText(w->txtQuantidade, QStringLiteral("ã"));
    QCOMPARE(w->txtQuantidade->text(), QString());
    // Only digits survive in the quantity ("1ã2" becomes "12"); the price also keeps the comma
    // ("ã5,é5" becomes "5,5"), and a key carrying an emoji is dropped.
    commitText(w->txtQuantidade, QStringLiteral("1ã2"));
    QCOMPARE(w->txtQuantidade->text(), QStringLiteral("12"));
    w->txtPreco->setFocus();
    commitText(w->txtPreco, QStringLiteral("ã5,é5"));
    QCOMPARE(w->txtPreco->text(), QStringLiteral("5,5"));
    tecla(w->txtPreco, kEmoji);
    QCOMPARE(w->txtPreco->text(), QStringLiteral("5,5"));

    FrmMensagem* m = frmMensagem();
    m->show();
    QVERIFY(QTest::qWaitForWindowExposed(m));
    m->txtMensagem->setFocus();
    commitText(m->txtMensagem, QStringLiteral("sem açúcar"));
    QCOMPARE(m->txtMensagem->toPlainText(), QStringLiteral("SEM AÇÚCAR"));
    m->unload();
  }

  // The message and the discount's detail are printed on the ticket: a
  // control character pasted or committed into them (an escape starts a
  // printer command) is dropped, the rest of the text and its line breaks
  // and tabs stay.
  void textoDoCupomSemControles_data() {
    QTest::addColumn<bool>("detalhe");
    QTest::addColumn<bool>("metodo");
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<QString>("caixa");
    // Each expected box text is the input with ESC, BEL, GS and form feed removed and CR LF
    // reduced to a line feed, uppercased. The printable character after an escape stays, so
    // "\x1b@" leaves "@".
    const struct {
      const char* nome;
      bool detalhe;
      QString entrada;
      QString caixa;
    } casos[] = {
        {"message, printer reset", false, QStringLiteral("sem cebola\x1b@\n\tbem\x07 passada"),
         QStringLiteral("SEM CEBOLA@\n\tBEM PASSADA")},
        {"message, cut and CR LF", false, QStringLiteral("\x1bmtroco\r\npara 50\x1d"),
         QStringLiteral("MTROCO\nPARA 50")},
        {"discount detail", true,
         QStringLiteral("cortesia\x1b@\x0c\nda\tcasa\x1b"
                        "E"),
         QStringLiteral("CORTESIA@\nDA\tCASAE")},
    };
    // Each case runs once pasted and once committed, so the three cases give six rows, named like
    // "discount detail, input method".
    for (const auto& c : casos)
      for (const bool metodo : {false, true})
        QTest::addRow("%s, %s", c.nome, metodo ? "input method" : "pasted")
            << c.detalhe << metodo << c.entrada << c.caixa;
  }
  void textoDoCupomSemControles() {
    QFETCH(bool, detalhe);
    QFETCH(bool, metodo);
    QFETCH(QString, entrada);
    QFETCH(QString, caixa);
    // selectAll makes the insertion replace whatever the box held before.
    auto insere = [&](QPlainTextEdit* box) {
      box->selectAll();
      (metodo ? commitText : pasteText)(box, entrada);
      QCOMPARE(box->toPlainText(), caixa);
    };
    // Stored and printed with CR LF line ends.
    const QString guardado = QString(caixa).replace(u'\n', QStringLiteral("\r\n"));
    FrmPedido* w = abrePedido();
    if (detalhe) {
      FrmDesconto* d = abreDesconto(w);
      QVERIFY(d);
      QTest::keyClicks(d->txtValor_Desconto, QStringLiteral("2"));
      insere(d->txtDetalhe);
      // A failed QCOMPARE inside the lambda returns only from the lambda, so the test checks for
      // failure and stops here.
      if (QTest::currentTestFailed()) return;
      QTest::mouseClick(d->btnAdicionar, Qt::LeftButton);
      // The discount detail becomes the product text of the added order line.
      QCOMPARE(w->txtProduto->text(), guardado);
      return;
    }
    FrmMensagem* m = frmMensagem();
    m->show();
    QVERIFY(QTest::qWaitForWindowExposed(m));
    insere(m->txtMensagem);
    // As in the detail branch, this stops the test after a failure inside the lambda.
    if (QTest::currentTestFailed()) return;
    QTest::mouseClick(m->btnAdicionar, Qt::LeftButton);
    QCOMPARE(strMensagemPedido, guardado);
    // What is built from the order carries no escape but the ticket's own.
    const PedidoDados p = w->pedidoDados();
    const QString cozinha = MensagemEntregador(p, Clock::now());
    // Every line of the box text must reach the delivery message, which may hold none of the three
    // control characters taken from the inputs.
    for (const QString& linha : caixa.split(u'\n')) QVERIFY2(cozinha.contains(linha), qPrintable(linha));
    QVERIFY(!cozinha.contains(QChar(0x1b)) && !cozinha.contains(QChar(0x07)) && !cozinha.contains(QChar(0x1d)));
    const QByteArray cupom = CupomPedido(p, OpcoesCupom{}, Clock::now());
    // The ticket carries its own printer commands, so only sequences the inputs could leave behind
    // are searched for. For example, ESC M is what the second case's ESC m would become after
    // uppercasing.
    for (const char* comando : {"\x1b@", "\x1bM", "\x07 ", "\x1d\r"})
      QVERIFY2(!cupom.contains(comando), QByteArray(comando).toHex().constData());
  }

  // 144 characters as stored and printed, whatever their UTF-16 length.
  void mensagemConta144Caracteres_data() {
    QTest::addColumn<bool>("metodo");
    QTest::newRow("keys") << false;
    QTest::newRow("input method") << true;
  }
  void mensagemConta144Caracteres() {
    QFETCH(bool, metodo);
    FrmMensagem* m = frmMensagem();
    m->show();
    QVERIFY(QTest::qWaitForWindowExposed(m));
    m->txtMensagem->setFocus();
    if (metodo)
      commitText(m->txtMensagem, kEmoji.repeated(150));
    else
      for (int i = 0; i < 150; ++i) tecla(m->txtMensagem, kEmoji);
    QCOMPARE(m->txtMensagem->toPlainText(), kEmoji.repeated(144));
    QTest::keyClick(m->txtMensagem, Qt::Key_Return);
    // Enter stores the message in the global, which must still hold 144 code points.
    QCOMPARE(caracteres(strMensagemPedido), 144);
  }

  // Each box of the client registration keeps what its column holds.
  void caixasDoCadastroTemOTamanhoDaColuna_data() {
    QTest::addColumn<QString>("caixa");
    QTest::addColumn<QString>("coluna");
    QTest::addColumn<int>("tamanho");
    // The sizes are first checked against tamanhoColunaCliente, so a changed schema fails apart
    // from the box check: telephone 20, remark 144, all other columns 255.
    QTest::newRow("telephone") << "mskTelefone"
                               << "cli_Telefone" << 20;
    QTest::newRow("name") << "txtNome"
                          << "cli_Nome" << 255;
    QTest::newRow("street") << "txtLogradouro"
                            << "cli_Logradouro" << 255;
    QTest::newRow("number") << "txtNumero"
                            << "cli_Numero" << 255;
    QTest::newRow("complement") << "txtComplemento"
                                << "cli_Complemento" << 255;
    QTest::newRow("district") << "txtBairro"
                              << "cli_Bairro" << 255;
    QTest::newRow("city") << "txtCidade"
                          << "cli_Cidade" << 255;
    QTest::newRow("e-mail") << "txtEmail"
                            << "cli_Email" << 255;
    QTest::newRow("remark") << "txtObservacao"
                            << "cli_Observacao" << 144;
  }
  void caixasDoCadastroTemOTamanhoDaColuna() {
    QFETCH(QString, caixa);
    QFETCH(QString, coluna);
    QFETCH(int, tamanho);
    QCOMPARE(tamanhoColunaCliente(coluna), tamanho);
    FrmCad_Cli_Ped* cad = abreCadastro();
    auto* box = cad->findChild<QWidget*>(caixa);
    QVERIFY(box);
    box->setFocus();
    // 300 digits exceed every width listed, so each box must cut the text at its limit.
    const QString digitos = QStringLiteral("1234567890").repeated(30);
    QTest::keyClicks(box, digitos);
    auto texto = [box] {
      auto* e = qobject_cast<QLineEdit*>(box);
      return e ? e->text() : qobject_cast<QPlainTextEdit*>(box)->toPlainText();
    };
    QCOMPARE(caracteres(texto()), tamanho);
    // Characters outside the basic plane count one each.
    if (auto* e = qobject_cast<QLineEdit*>(box)) e->clear();
    if (auto* e = qobject_cast<QPlainTextEdit*>(box)) e->clear();
    // For the remark this offers 149 emoji and expects 144 kept.
    commitText(box, kEmoji.repeated(tamanho + 5));
    QCOMPARE(caracteres(texto()), tamanho);
    cad->unload();
  }

  // The widths above are those the schema declares; a column without one is
  // a text column of 255 characters.
  void tamanhosDoEsquema() {
    QSqlQuery q(cnBanco());
    // In SQLite's table_info rows, column 1 is the column name and column 2 its declared type.
    QVERIFY(q.exec(QStringLiteral("PRAGMA table_info(TB_Cliente)")));
    int vistas = 0;
    while (q.next()) {
      const QString nome = q.value(1).toString();
      const QString tipo = q.value(2).toString().toUpper();
      // Columns that are neither VARCHAR nor TEXT, such as numeric ones, are skipped.
      if (!tipo.startsWith(QStringLiteral("VARCHAR")) && tipo != QStringLiteral("TEXT")) continue;
      // "VARCHAR(20)" gives mid(8) "20)", then chopped(1) "20", which is 20; TEXT maps to 255.
      const int esperado = tipo == QStringLiteral("TEXT") ? 255 : tipo.mid(8).chopped(1).toInt();
      QCOMPARE(tamanhoColunaCliente(nome), esperado);
      ++vistas;
    }
    // Requiring at least 13 checked columns keeps a missing or renamed table from passing with no
    // comparisons.
    QVERIFY(vistas >= 13);
  }

  void telefoneDoPedido() {
    FrmPedido* w = abrePedido();
    w->mskTelefone->setFocus();
    // 30 digits are typed into the order window's telephone box; its text must end at the
    // register's telephone column width.
    QTest::keyClicks(w->mskTelefone, QStringLiteral("1234567890").repeated(3));
    QCOMPARE(w->mskTelefone->text().size(), tamanhoColunaCliente(QStringLiteral("cli_Telefone")));
  }
};

FRUMENTO_TEST_MAIN(TstDigitacao)
#include "tst_digitacao.moc"
