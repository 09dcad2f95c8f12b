/*
 * Drives the order search, the order query window and the delivery-person picker with simulated
 * keys and clicks. It checks what they list and what they store, along with the message boxes they
 * show, the text they put on the clipboard and the bytes they write to Cupom.txt. Before each
 * test, init builds a fresh TestProgram, seeds its database with pedidosExemplo and order 57, and
 * fixes the clock; cleanup closes every open form and deletes the program. The helpers open the
 * search, optionally in history mode, flatten lists into pipe-joined rows and choose a row by its
 * first column with Enter. A modal window is driven by steps handed to naJanela before the click
 * that opens it, and database checks read through ValorUnico or Recordset on kCnAuxiliar.
 */
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTreeWidget>
#include <algorithm>
#include <functional>

#include "core/Configuracao.h"
#include "core/Dados.h"
#include "core/Globals.h"
#include "core/Migracao.h"
#include "core/Schema.h"
#include "followup/FrmConsulta_Pedido.h"
#include "followup/FrmLocalizar_Pedido.h"
#include "followup/FrmSelecionar_Entregador_Pedido.h"
#include "orders/FrmPedido.h"
#include "platform/Clock.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "tests/common/ListKeys.h"
#include "tests/common/OtherCounterLock.h"
#include "tests/common/PassoModal.h"
#include "tests/common/TestSupport.h"
#include "tests/followup/Pedidos.h"
#include "ui/ListaSqlProbe.h"
#include "ui/ListaView.h"

// The order search, the order query window, the assignment of a delivery
// person, the reprint and the client history, driven as an operator does.

namespace {

// Long enough that the reprint spreads it over more than one observation line: reimpressao expects
// the second line to hold " CASA AZUL 1" and the third to stay empty.
const QString kObs = QStringLiteral("INTERFONE QUEBRADO, CHAMAR NO PORTÃO DOS FUNDOS, CASA AZUL 1");

// Order 57 with everything filled, three items, the first with a long name.
void pedido57() {
  // Telephone 98765-4321 begins no other order's telephone, so a history search for "98765" lists
  // only this order. Its items add up to the stored total: 55.90 + 2 × 12.50 + 8.60 = 89.50. Their
  // quantities sum to 4, which cancela checks drop to 0. fl_sincroniza starts at "N", so a change
  // that sets it to "S" is visible.
  linhaPedido(57, QStringLiteral("98765-4321"))
      .com("ped_usu_id", 1)
      .com("ped_Data", "2026-12-10")
      .com("ped_cli_Nome", "MARIA JOSÉ")
      .com("ped_cli_Tipo", "RUA")
      .com("ped_cli_Logradouro", "DAS FLORES")
      .com("ped_cli_Numero", "12")
      .com("ped_cli_Complemento", "apto 3")
      .com("ped_cli_Bairro", "CENTRO")
      .com("ped_cli_Cidade", "SÃO PAULO")
      .com("ped_cli_UF", "SP")
      .com("ped_cli_CEP", "01001-000")
      .com("ped_cli_Observacao", kObs)
      .com("ped_Forma_Pagamento", "Dinheiro")
      .com("ped_Valor_Pago", 100)
      .com("ped_Troco", 10.5)
      .com("ped_Total", 89.5)
      .com("ped_Mensagem", "SEM CEBOLA")
      .com("ped_Entregador", "JOÃO")
      .com("fl_sincroniza", "N")
      .insere();
  linhaItem(57, "CALABRESA / QUATRO QUEIJOS", 1, 55.9, "PIZZAS").insere();
  linhaItem(57, "COCA 2L", 2, 12.5, "BEBIDAS").insere();
  linhaItem(57, "TAXA CENTRO", 1, 8.6, "TAXA DE ENTREGA").insere();
}

// Origem and Telefone are set only when an origem is given, and before the window is shown, so it
// opens in history mode for that telephone. With no origem it opens as the plain search. Returns
// null when the registry gives no FrmLocalizar_Pedido, which every caller checks with QVERIFY.
FrmLocalizar_Pedido* abreBusca(const QString& origem = {}, const QString& telefone = {}) {
  auto* b = qobject_cast<FrmLocalizar_Pedido*>(FormRegistry::instance(WindowName::frmLocalizar_Pedido));
  if (!b) return nullptr;
  if (!origem.isEmpty()) {
    b->setProperty("Origem", origem);
    b->setProperty("Telefone", telefone);
  }
  FormRegistry::show(b, false);
  return b;
}

// Each top-level row becomes its cells joined by '|', so an empty or Null cell leaves two bars
// side by side. For example, a delivery person with no telephone reads "3|joana d'arc|".
QStringList linhas(const QTreeWidget* l) {
  QStringList out;
  for (int i = 0; i < l->topLevelItemCount(); ++i) {
    QStringList c;
    for (int k = 0; k < l->columnCount(); ++k) c << l->topLevelItem(i)->text(k);
    out << c.join(u'|');
  }
  return out;
}

// Same flattening for a ListaView, over the model's column count. A history summary row comes out
// as "|||Total Geral|R$ 89,50||": three empty cells, a caption, a value and two more empty cells,
// seven in all.
QStringList linhas(const ListaView* l) {
  QStringList out;
  for (int i = 0; i < l->rowCount(); ++i) {
    QStringList c;
    for (int k = 0; k < l->model()->columnCount(); ++k) c << l->text(i, k);
    out << c.join(u'|');
  }
  return out;
}

// Summary rows have an empty first cell, so the history lists end in "" entries.
QStringList primeiraColuna(const ListaView* l) {
  QStringList out;
  for (int i = 0; i < l->rowCount(); ++i) out << l->text(i, 0);
  return out;
}

// Only columns 1 to 4 are read: product, quantity, unit price and line total. A cell with no item
// reads as an empty string.
QStringList grade(const QTableWidget* g) {
  QStringList out;
  for (int r = 0; r < g->rowCount(); ++r) {
    QStringList c;
    for (int k = 1; k < 5; ++k) c << (g->item(r, k) ? g->item(r, k)->text() : QString());
    out << c.join(u'|');
  }
  return out;
}

// The loop does not stop at the first match, so with duplicates the last matching row becomes
// current. With an empty texto that is the last summary row. If nothing matches, the current row
// stays as it was, and Return is sent all the same.
void escolheLinha(FrmLocalizar_Pedido* b, const QString& texto) {
  for (int i = 0; i < b->lstSelecionar_Pedido->rowCount(); ++i)
    if (b->lstSelecionar_Pedido->text(i, 0) == texto) b->lstSelecionar_Pedido->setCurrentRow(i);
  QTest::keyClick(b->lstSelecionar_Pedido, Qt::Key_Return);
}

// An option button takes the click on its circle or caption.
void clica(QRadioButton* o) { QTest::mouseClick(o, Qt::LeftButton, {}, QPoint(6, o->height() / 2)); }

// The order query window showing that order, opened through the search.
FrmConsulta_Pedido* consulta(int numero) {
  // Picks the number option, types the number, and presses Enter on the row of that number.
  // Returns whatever query window frmConsulta_PedidoCarregado reports, or null when none opened.
  FrmLocalizar_Pedido* b = abreBusca();
  if (!b) return nullptr;
  clica(b->optNumero_Pedido);
  typeText(b->txtNumero_Pedido, QString::number(numero));
  escolheLinha(b, QString::number(numero));
  return frmConsulta_PedidoCarregado();
}

// One letter per button, in the fixed order Cancelar, Msg, Entregador, Imprimir, Procurar: 'E' for
// enabled, 'D' for disabled. So "DDDDD" means every button is off, as the history mode shows.
QString botoes(const FrmConsulta_Pedido* c) {
  QString s;
  for (QPushButton* b : {c->btnCancelar, c->btnMsg, c->btnEntregador, c->btnImprimir, c->btnProcurar})
    s += b->isEnabled() ? u'E' : u'D';
  return s;
}

// The column name is pasted into the SQL text while the order number is bound, so only fixed
// column names from these tests go in. A Null value comes back as an empty string.
QString coluna(const char* c, int pedido) {
  return ValorUnico(QStringLiteral("SELECT %1 FROM TB_Pedido WHERE ped_Ono = ?").arg(QLatin1String(c)), {pedido},
                    kCnAuxiliar)
      .toString();
}

}  // namespace

// Qt runs init before and cleanup after each private slot. A slot with a _data twin runs once per
// row of that table.
class TstConsultaPedido : public QObject {
  Q_OBJECT
 private:
  // Created in init and deleted in cleanup, so no program outlives a test.
  TestProgram* m_p = nullptr;

 private slots:
  // Boxes left from an earlier test are cleared first, so MessageBox::shown() counts only this
  // test's boxes. The seed data goes in after the database is opened.
  void init() {
    MessageBox::clear();
    m_p = new TestProgram;
    QVERIFY(m_p->runMain());
    m_p->openDatabase();
    pedidosExemplo();
    pedido57();
    // 13/12/2026 20:15:30 is what the search offers as today's date, and what the ticket header
    // and the "Gerado às" line print.
    Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(20, 15, 30)));
  }
  // descartaPassos runs first; then the open forms are closed and their deferred deletes flushed,
  // all before the program they belong to is deleted.
  void cleanup() {
    descartaPassos(this);
    for (QWidget* w : FormRegistry::openForms()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete m_p;
    m_p = nullptr;
  }

  // The search opened from the menu starts in date mode with today's orders, highest number first.
  // That gives 123, 100, 11, 10 and 1, while order 2 (12/12) and order 15 (11/12) stay out.
  void buscaDoMenu() {
    FrmLocalizar_Pedido* b = abreBusca();
    QVERIFY(b);
    QCOMPARE(b->mskData_Pedido->text(), QStringLiteral("13/12/2026"));
    QCOMPARE(primeiraColuna(b->lstSelecionar_Pedido), (QStringList{"123", "100", "11", "10", "1"}));
    QCOMPARE(linhas(b->lstSelecionar_Pedido)[3],
             QStringLiteral("10|34567890|josé souza|13/12/2026|R$ 12,25|CONCLUIDO|"));
    QVERIFY(b->mskData_Pedido->isEnabled());
    // Only the box of the checked option, the date, takes typing.
    for (QLineEdit* e : {b->mskTelefone, b->txtNome_Cliente, b->txtNumero_Pedido}) QVERIFY(!e->isEnabled());
    for (QRadioButton* o : {b->optData_Pedido, b->optTelefone, b->optNome_Cliente, b->optNumero_Pedido})
      QVERIFY(o->isEnabled());
    QVERIFY(b->btnProcurar1->isVisible());
    QVERIFY(!b->frmTop->isVisible());

    // A date being typed keeps the list; the whole date searches.
    b->mskData_Pedido->clear();
    // With the cursor at the start, "3011" fills only day and month, so the list keeps today's
    // orders. The year completes 30/11/2026, which gives orders 6 and 5.
    b->mskData_Pedido->setCursorPosition(0);
    typeText(b->mskData_Pedido, QStringLiteral("3011"));
    QCOMPARE(primeiraColuna(b->lstSelecionar_Pedido), (QStringList{"123", "100", "11", "10", "1"}));
    typeText(b->mskData_Pedido, QStringLiteral("2026"));
    QCOMPARE(primeiraColuna(b->lstSelecionar_Pedido), (QStringList{"6", "5"}));

    // Another option changes nothing until its box does.
    clica(b->optTelefone);
    QVERIFY(b->mskTelefone->isEnabled() && !b->mskData_Pedido->isEnabled());
    QCOMPARE(primeiraColuna(b->lstSelecionar_Pedido), (QStringList{"6", "5"}));
    // "3456-" begins 3456-7890 (orders 1, 2, 5 and 100), 3456-78901 (order 6) and 3456-1111 (order
    // 11), on any date. Order 10's "34567890" has no dash, so it stays out.
    typeText(b->mskTelefone, QStringLiteral("3456-"));
    QCOMPARE(primeiraColuna(b->lstSelecionar_Pedido), (QStringList{"100", "11", "6", "5", "2", "1"}));
    // No summary outside the history.
    QCOMPARE(b->lstTopProdutosPedidos->topLevelItemCount(), 0);

    clica(b->optNome_Cliente);
    // Case is ignored and the name must begin with the text. "jo" matches JOÃO SILVA (1, 2, 5),
    // josé souza (10) and JO%O (15), but not MARIA JOSÉ (57).
    typeText(b->txtNome_Cliente, QStringLiteral("jo"));
    QCOMPARE(primeiraColuna(b->lstSelecionar_Pedido), (QStringList{"15", "10", "5", "2", "1"}));

    clica(b->optNumero_Pedido);
    // The 'x' is refused. "1" then lists the numbers that begin with 1: 123, 100, 15, 11, 10 and
    // 1, but not 2, 5, 6 or 57.
    typeText(b->txtNumero_Pedido, QStringLiteral("1x"));
    QCOMPARE(b->txtNumero_Pedido->text(), QStringLiteral("1"));
    QCOMPARE(primeiraColuna(b->lstSelecionar_Pedido), (QStringList{"123", "100", "15", "11", "10", "1"}));
    // After the point, no order number matches and the list is empty.
    typeText(b->txtNumero_Pedido, QStringLiteral("."));
    QCOMPARE(b->lstSelecionar_Pedido->rowCount(), 0);
    // Choosing from an empty list does nothing; Esc neither.
    QTest::mouseClick(b->btnProcurar1, Qt::LeftButton);
    QTest::keyClick(b, Qt::Key_Escape);
    QVERIFY(FormRegistry::find(WindowName::frmLocalizar_Pedido));
    QVERIFY(!frmConsulta_PedidoCarregado());
    QVERIFY(MessageBox::shown().isEmpty());
  }

  // Every command button shows a picture, the message to the client's
  // mobile too: some ink at the size the buttons draw them.
  void everyButtonShowsAPicture() {
    // A pixel counts as ink when its alpha is above 128. The icon must be inked over more than an
    // eighth of its area, for example more than 32 of 256 pixels at 16×16.
    FrmConsulta_Pedido* c = consulta(57);
    QVERIFY(c);
    for (QPushButton* b : {c->btnCancelar, c->btnMsg, c->btnEntregador, c->btnImprimir, c->btnProcurar}) {
      const QImage figura = b->icon().pixmap(b->iconSize()).toImage();
      int tinta = 0;
      for (int y = 0; y < figura.height(); ++y)
        for (int x = 0; x < figura.width(); ++x) tinta += qAlpha(figura.pixel(x, y)) > 128;
      QVERIFY2(tinta > figura.width() * figura.height() / 8, qPrintable(b->objectName()));
    }
  }

  // The query window's Procurar opens the search modally; the order chosen
  // there replaces the one shown.
  void procurarDaConsulta() {
    FrmConsulta_Pedido* c = consulta(57);
    QVERIFY(c);
    bool modal = false;
    // The steps are handed over before the click on Procurar, and the checks on the result follow
    // that click. Only the options and list of the modal search are touched inside.
    naJanela<FrmLocalizar_Pedido>(this, QStringLiteral("frmLocalizar_Pedido"), [&](FrmLocalizar_Pedido* b) {
      modal = b->isModal();
      QVERIFY(b->optData_Pedido->isChecked());
      clica(b->optTelefone);
      // "9999" begins only 9999-0000, so order 15 is the one row. Order 15 has no items, which is
      // why the grid is empty afterwards.
      typeText(b->mskTelefone, QStringLiteral("9999"));
      QCOMPARE(primeiraColuna(b->lstSelecionar_Pedido), QStringList{"15"});
      QTest::mouseClick(b->btnProcurar1, Qt::LeftButton);
    });
    QTest::mouseClick(c->btnProcurar, Qt::LeftButton);
    QVERIFY(modal);
    QCOMPARE(frmConsulta_PedidoCarregado(), c);
    QCOMPARE(c->lblPedido->text(), QStringLiteral("15"));
    QCOMPARE(c->txtNome->text(), QStringLiteral("JO%O"));
    QCOMPARE(c->fgdPedido->rowCount(), 0);
    QCOMPARE(botoes(c), QStringLiteral("EEEEE"));
    QVERIFY(!FormRegistry::find(WindowName::frmLocalizar_Pedido));
  }

  void escolheDoMenu() {
    FrmConsulta_Pedido* c = consulta(57);
    QVERIFY(c);
    QVERIFY(!FormRegistry::find(WindowName::frmLocalizar_Pedido));
    QVERIFY(c->isVisible());
    // Amounts show with a decimal comma and two decimals. The message box shows the stored message
    // followed by " - CONCLUIDO -", the order's status.
    const QStringList lidos{
        c->lblPedido->text(),          c->lblData->text(),      c->lblUsu_Id->text(), c->lblUsuario->text(),
        c->mskTelefone->text(),        c->txtNome->text(),      c->txtCidade->text(), c->txtObservacao->toPlainText(),
        c->txtFormaPagamento->text(),  c->txtValorPago->text(), c->txtTroco->text(),  c->txtTotal->text(),
        c->txtMensagem->toPlainText(), c->txtEntregador->text()};
    QCOMPARE(lidos, (QStringList{"57", "10/12/2026", "1", "ANA MARIA", "98765-4321", "MARIA JOSÉ", "SÃO PAULO", kObs,
                                 "Dinheiro", "100,00", "10,50", "89,50", "SEM CEBOLA - CONCLUIDO -", "JOÃO"}));
    // Each line total is quantity times unit price; for example, COCA 2L gives 2 × 12,50 = 25,00.
    QCOMPARE(grade(c->fgdPedido), (QStringList{"CALABRESA / QUATRO QUEIJOS|1|R$ 55,90|R$ 55,90",
                                               "COCA 2L|2|R$ 12,50|R$ 25,00", "TAXA CENTRO|1|R$ 8,60|R$ 8,60"}));
    // For a live order the quantity heading reads "QDE"; after cancelling, cancela expects
    // "QUANTIDADE".
    QCOMPARE(c->fgdPedido->horizontalHeaderItem(2)->text(), QStringLiteral("QDE"));
    QCOMPARE(botoes(c), QStringLiteral("EEEEE"));
    for (QLineEdit* e : {c->txtNome, c->txtTotal, c->mskTelefone}) QVERIFY(e->isReadOnly());
  }

  // The user who took the order is gone: the order still opens.
  void usuarioExcluido() {
    // With every user deleted, the stored user id still shows, the user's name is blank, and no
    // box is shown.
    Executa(QStringLiteral("DELETE FROM TB_Usuario"));
    FrmConsulta_Pedido* c = consulta(57);
    QVERIFY(c);
    QCOMPARE(c->lblUsu_Id->text(), QStringLiteral("1"));
    QCOMPARE(c->lblUsuario->text(), QString());
    QVERIFY(MessageBox::shown().isEmpty());
  }

  // "%" and "_" typed in the telephone and name boxes are wildcards; also on
  // a database with the substring index, which a search that begins with a
  // wildcard reads.
  void curingas_data() {
    // Each case runs twice: on the database as created and after atualizaTamanhoNomeItem and
    // migraBanco. Rows are named "as created: …" or "indexed: …".
    QTest::addColumn<bool>("migrado");
    QTest::addColumn<QString>("caixa");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QStringList>("esperados");
    // The typed text is matched from the start of the field, and the wildcards work as in LIKE.
    // "%7890" holds 3456-7890, 3456-78901 and 34567890, giving orders 100, 10, 6, 5, 2 and 1. In
    // "3456_7890" the '_' stands for exactly one character, so the eight-character 34567890 is
    // left out. "%01" is found only in 3456-78901. "J_ÃO" finds JOÃO SILVA.
    const struct {
      const char* caso;
      const char* caixa;
      const char* texto;
      QStringList esperados;
    } casos[] = {
        {"telephone, percent first", "tel", "%7890", {"100", "10", "6", "5", "2", "1"}},
        {"telephone, underscore", "tel", "3456_7890", {"100", "6", "5", "2", "1"}},
        {"telephone, percent, last two digits", "tel", "%01", {"6"}},
        {"name, percent first", "nome", "%SILVA", {"5", "2", "1"}},
        {"name, percent first, small letters", "nome", "%silva", {"5", "2", "1"}},
        {"name, underscore", "nome", "J_ÃO", {"5", "2", "1"}},
    };
    for (bool migrado : {false, true})
      for (const auto& c : casos)
        QTest::addRow("%s: %s", migrado ? "indexed" : "as created", c.caso)
            << migrado << c.caixa << QString::fromUtf8(c.texto) << c.esperados;
  }
  void curingas() {
    QFETCH(bool, migrado);
    QFETCH(QString, caixa);
    QFETCH(QString, texto);
    QFETCH(QStringList, esperados);
    if (migrado) {
      // Both calls run on kCnBanco, in this order, before the search window opens.
      atualizaTamanhoNomeItem(kCnBanco);
      migraBanco(kCnBanco);
    }
    FrmLocalizar_Pedido* b = abreBusca();
    QVERIFY(b);
    const bool tel = caixa == QLatin1String("tel");
    clica(tel ? b->optTelefone : b->optNome_Cliente);
    typeText(tel ? b->mskTelefone : b->txtNome_Cliente, texto);
    QCOMPARE(primeiraColuna(b->lstSelecionar_Pedido), esperados);
    QVERIFY(MessageBox::shown().isEmpty());
  }

  // A search that walks many orders answers the keystroke at once: the list
  // is emptied and its orders come from away from the screen. The next key
  // stops it: only the last search's orders are ever listed. A search that
  // reads a few rows comes the same way.
  void buscaLongaLongeDaTela() {
    {
      // Orders without a Q above the two with one: the walk from the highest
      // number passes them all.
      Transaction t(kCnAuxiliar);
      // 5000 rows, numbered 1000 to 5999, go in within one transaction and are committed once.
      for (int i = 0; i < 5000; ++i) pedido(1000 + i, "5555-0000", "MARIA SOUZA", "2026-12-01", 2, "CONCLUIDO");
      pedido(900, "5555-0001", "QUITERIA", "2026-12-01", 2, "CONCLUIDO");
      pedido(901, "5555-0002", "TAREQ", "2026-12-01", 2, "CONCLUIDO");
      t.commit();
    }
    FrmLocalizar_Pedido* b = abreBusca();
    QVERIFY(b);
    ListaView* l = b->lstSelecionar_Pedido;
    clica(b->optNumero_Pedido);
    // "90" begins only 900 and 901, as no other number starts with those digits. Right after the
    // keystroke the list is still reading; the wait allows up to 30 seconds for the walk to
    // finish.
    typeText(b->txtNumero_Pedido, QStringLiteral("90"));
    QVERIFY(l->lista()->readingFirst());
    QTRY_VERIFY_WITH_TIMEOUT(!l->lista()->readingFirst(), 30000);
    QCOMPARE(primeiraColuna(l), (QStringList{"901", "900"}));

    clica(b->optNome_Cliente);
    // "%" finds a page of orders.
    QTest::keyClick(b->txtNome_Cliente, '%');
    QCOMPARE(l->rowCount(), ListaSql::kPagina);
    // The spy is attached just before 'Q', so it counts only the reloads caused by "%Q": exactly
    // one is expected.
    QSignalSpy listadas(l->lista(), &ListaSql::reloaded);
    QTest::keyClick(b->txtNome_Cliente, 'Q');
    QCOMPARE(b->txtNome_Cliente->text(), QStringLiteral("%Q"));
    // Right after the key, the model holds no rows while the first read is under way.
    QVERIFY(l->lista()->readingFirst());
    QCOMPARE(l->model()->rowCount(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!l->lista()->readingFirst(), 30000);
    QCOMPARE(listadas.count(), 1);
    QCOMPARE(primeiraColuna(l), (QStringList{"901", "900"}));
    // Once the result arrives, the first row is the current one.
    QCOMPARE(l->currentRow(), 0);

    // "%Q" again, stopped by "%QU".
    QTest::keyClick(b->txtNome_Cliente, Qt::Key_Backspace);
    QCOMPARE(l->rowCount(), ListaSql::kPagina);
    listadas.clear();
    QTest::keyClick(b->txtNome_Cliente, 'Q');
    QVERIFY(l->lista()->readingFirst());
    QCOMPARE(l->model()->rowCount(), 0);
    QTest::keyClick(b->txtNome_Cliente, 'U');
    QCOMPARE(b->txtNome_Cliente->text(), QStringLiteral("%QU"));
    QVERIFY(l->lista()->readingFirst());
    QTRY_VERIFY_WITH_TIMEOUT(!l->lista()->readingFirst(), 30000);
    QCOMPARE(listadas.count(), 1);
    QCOMPARE(primeiraColuna(l), QStringList{"900"});
    QVERIFY(MessageBox::shown().isEmpty());
  }

  // While another counter holds the database locked, the search opens,
  // takes a key, and Ctrl+End before its count, at once: the window never
  // waits for the disk (no "in use" box). The orders come once the lock is
  // let go, Ctrl+End's at the list's last row.
  void keysAnsweredWhileTheDatabaseIsLocked_data() {
    QTest::addColumn<QString>("passo");
    QTest::newRow("opening") << "abre";
    QTest::newRow("name key") << "nome";
    QTest::newRow("Ctrl+End before the count") << "ctrl+end";
  }
  void keysAnsweredWhileTheDatabaseIsLocked() {
    QFETCH(QString, passo);
    // The lock is taken only at trava.lock() below. The n orders (1000 to 1000+n-1, ROSA SOUZA)
    // are inserted before that, while the database is still free.
    OtherCounterLock trava;
    const int n = ListaSql::kJanela + 3 * ListaSql::kPagina;
    {
      Transaction t(kCnAuxiliar);
      for (int i = 0; i < n; ++i) pedido(1000 + i, "5555-0000", "ROSA SOUZA", "2026-12-13", 2, "CONCLUIDO");
      t.commit();
    }
    FrmLocalizar_Pedido* b = nullptr;
    // For the key steps, the search is opened and set to the name option before the lock is taken,
    // and a first page is already shown.
    if (passo != QLatin1String("abre")) {
      b = abreBusca();
      QVERIFY(b);
      clica(b->optNome_Cliente);
      QCOMPARE(b->lstSelecionar_Pedido->rowCount(), ListaSql::kPagina);
    }
    QVERIFY2(trava.lock(), qPrintable(trava.error()));
    // The highest number first; "%OUZ" also finds order 10, the last.
    QString esperado = QString::number(1000 + n - 1);
    int linha = 0;
    if (passo == QLatin1String("abre")) {
      b = abreBusca();
      QVERIFY(b);
    } else {
      QTest::keyClicks(b->txtNome_Cliente, QStringLiteral("%OUZ"));
      QCOMPARE(b->txtNome_Cliente->text(), QStringLiteral("%OUZ"));
    }
    ListaView* l = b->lstSelecionar_Pedido;
    // Ctrl+End is pressed before the row count is known. The list then holds the n ROSA SOUZA
    // orders plus order 10, so the last row is row n and shows "10".
    if (passo == QLatin1String("ctrl+end")) {
      l->setFocus();
      QTest::keyClick(l, Qt::Key_End, Qt::ControlModifier);
      linha = n;
      esperado = QStringLiteral("10");
    }
    // The window drawn and its queue run, the lock still held.
    QTRY_VERIFY(l->lista()->readingFirst());
    l->viewport()->repaint();
    QCoreApplication::processEvents();
    QVERIFY(MessageBox::shown().isEmpty());
    QCOMPARE(l->model()->rowCount(), 0);
    QVERIFY(trava.release());
    // After the lock is released, the chosen row becomes current, its value arrives, and it lies
    // within the visible part of the list.
    QTRY_COMPARE(l->currentRow(), linha);
    QTRY_COMPARE(l->model()->index(linha, 0).data().toString(), esperado);
    QVERIFY(l->visualRect(l->model()->index(linha, 0)).intersects(l->viewport()->rect()));
    QVERIFY(MessageBox::shown().isEmpty());
  }

  // Keys typed while the database is locked (the search's rows and its
  // count held back) are taken in the order typed once it is let go: the
  // order opened is the one the keys before Enter chose.
  void keysTakenInTheOrderTyped_data() { addListKeyRows(); }
  void keysTakenInTheOrderTyped() {
    QFETCH(QString, teclas);
    QFETCH(QString, linha);
    OtherCounterLock trava;
    const int n = ListaSql::kJanela + 3 * ListaSql::kPagina;
    {
      Transaction t(kCnAuxiliar);
      for (int i = 0; i < n; ++i) pedido(1000 + i, "5555-0000", "ROSA SOUZA", "2026-12-13", 2, "CONCLUIDO");
      t.commit();
    }
    // "%OUZ" and "%OU" list these, then order 10 ("josé souza"), the last.
    const auto numero = [n](int r) { return r < n ? 1000 + n - 1 - r : 10; };
    FrmLocalizar_Pedido* b = abreBusca();
    QVERIFY(b);
    clica(b->optNome_Cliente);
    ListaView* l = b->lstSelecionar_Pedido;
    QCOMPARE(l->rowCount(), ListaSql::kPagina);
    // More than two whole rows per page, so Page Up and Page Down move further than the arrow
    // keys.
    const int pagina = wholeRowsInPage(l);
    QVERIFY(pagina > 2);
    QVERIFY2(trava.lock(), qPrintable(trava.error()));
    QTest::keyClicks(b->txtNome_Cliente, QStringLiteral("%OUZ"));
    QVERIFY(l->lista()->readingFirst());
    // These keys are typed after "%OUZ" while the lock is held, so they queue behind a search
    // whose rows have not arrived yet.
    typeListKeys(b->txtNome_Cliente, l, teclas);
    // Nothing opened while the rows are held back.
    QCoreApplication::processEvents();
    QVERIFY(!frmConsulta_PedidoCarregado());
    QVERIFY(trava.release());
    QTRY_VERIFY_WITH_TIMEOUT(frmConsulta_PedidoCarregado(), 30'000);
    // expectedListRow turns the row label into a row index from n and the page height, and numero
    // turns that index into the order expected in the query window.
    const int esperada = expectedListRow(linha, n, pagina);
    QCOMPARE(frmConsulta_PedidoCarregado()->lblPedido->text(), QString::number(numero(esperada)));
    QVERIFY(MessageBox::shown().isEmpty());
  }

  // More orders than a page: a page is read, the rest as the list is
  // scrolled to its end, highest number first; the history's summary rows
  // come below the last order; the order chosen deep in the list opens.
  void listaLidaAoRolar() {
    // Two full pages and 30 more take three reads. Numbers step by 7, so a row read out of place
    // shows a wrong number. The history of 5555-0000 lists only these orders.
    const int n = 2 * ListaSql::kPagina + 30;
    {
      Transaction t(kCnAuxiliar);
      for (int i = 0; i < n; ++i) pedido(1000 + 7 * i, "5555-0000", "MUITOS", "2026-12-01", 2, "CONCLUIDO");
      t.commit();
    }
    FrmLocalizar_Pedido* b = abreBusca(QStringLiteral("frmPedido"), QStringLiteral("5555-0000"));
    QVERIFY(b);
    ListaView* l = b->lstSelecionar_Pedido;
    QCOMPARE(l->rowCount(), ListaSql::kPagina);
    QCOMPARE(l->currentRow(), 0);
    // Only the first page is read at first; its top row is the highest number, 1000 + 7 × (n-1).
    QCOMPARE(l->text(0, 0), QString::number(1000 + 7 * (n - 1)));
    QScrollBar* barra = l->verticalScrollBar();
    // The scroll bar is moved to its end, and on each retry the move is made again, until more
    // rows appear. This repeats at most ten times, and stops once the model has nothing more to
    // fetch.
    for (int vez = 0; vez < 10 && l->model()->canFetchMore(QModelIndex()); ++vez) {
      const int antes = l->rowCount();
      QTRY_VERIFY((barra->setValue(barra->maximum()), l->rowCount() > antes));
    }
    // The n orders plus three summary rows.
    QCOMPARE(l->rowCount(), n + 3);
    for (int i = 0; i < n; ++i) QCOMPARE(l->text(i, 0), QString::number(1000 + 7 * (n - 1 - i)));
    // Each order's total is 2, so Total Geral is 2n and Nro Pedidos is n. None is cancelled.
    QCOMPARE(linhas(l).mid(n), (QStringList{QStringLiteral("|||Total Geral|R$ %1,00||").arg(2 * n),
                                            QStringLiteral("|||Nro Pedidos |%1||").arg(n), "|||Cancelados |0||"}));
    // Order 1021 sits at row n-4, deep in the last read.
    escolheLinha(b, QString::number(1000 + 7 * 3));
    FrmConsulta_Pedido* c = frmConsulta_PedidoCarregado();
    QVERIFY(c);
    QCOMPARE(c->lblPedido->text(), QString::number(1000 + 7 * 3));
  }

  // Far more orders than are kept in memory, by each kind of search: the
  // list stands for them all, Ctrl+End shows the oldest at once, Page Up
  // walks back over every order once, in order, Ctrl+Home and the scroll
  // bar reach both ends, and Enter opens the very order chosen.
  void ultimoPedidoDeUmaVez_data() {
    QTest::addColumn<QString>("caixa");
    QTest::addColumn<QString>("texto");
    QTest::newRow("telephone") << "tel"
                               << "5555";
    QTest::newRow("name") << "nome"
                          << "MUITOS";
    QTest::newRow("date") << "data"
                          << "01/12/2026";
    QTest::newRow("every order") << "num" << QString();
  }
  void ultimoPedidoDeUmaVez() {
    QFETCH(QString, caixa);
    QFETCH(QString, texto);
    // n exceeds ListaSql::kJanela by six pages, so the list cannot hold every row in memory at
    // once.
    const int n = ListaSql::kJanela + 6 * ListaSql::kPagina;
    QStringList esperado;  // highest number first
    {
      Transaction t(kCnAuxiliar);
      for (int i = 0; i < n; ++i) pedido(1000 + 7 * i, "5555-0000", "MUITOS", "2026-12-01", 2, "CONCLUIDO");
      t.commit();
      // The expected list is read from the table itself. The "num" row keeps every order, since an
      // empty number box lists all of them. The other rows keep only numbers of 1000 and above,
      // because no seeded order below that has 5555, MUITOS or 01/12/2026. Sorted from the highest
      // number down.
      const Recordset todos(QStringLiteral("SELECT ped_Ono FROM TB_Pedido"), {}, kCnAuxiliar);
      QList<qint64> numeros;
      for (const QVariantList& r : todos.rows())
        if (caixa == QLatin1String("num") || r.value(0).toLongLong() >= 1000) numeros << r.value(0).toLongLong();
      std::sort(numeros.begin(), numeros.end(), std::greater<>());
      for (qint64 x : numeros) esperado << QString::number(x);
    }
    FrmLocalizar_Pedido* b = abreBusca();
    QVERIFY(b);
    if (caixa == QLatin1String("tel")) {
      clica(b->optTelefone);
      typeText(b->mskTelefone, texto);
    } else if (caixa == QLatin1String("nome")) {
      clica(b->optNome_Cliente);
      typeText(b->txtNome_Cliente, texto);
    } else if (caixa == QLatin1String("data")) {
      // The date is set in one go rather than typed.
      b->mskData_Pedido->setText(texto);
    } else {
      // The box ends empty, and the expected list for this row holds every order in the table.
      clica(b->optNumero_Pedido);
      typeText(b->txtNumero_Pedido, QStringLiteral("1"));
      b->txtNumero_Pedido->clear();
    }
    ListaView* l = b->lstSelecionar_Pedido;
    const int total = int(esperado.size());
    // The count arrives after the first read, hence the wait.
    QTRY_COMPARE(l->rowCount(), total);
    const auto mostrado = [l](int linha) { return l->model()->index(linha, 0).data().toString(); };
    l->setFocus();
    // Ctrl+End makes the last row current at once. Its value follows once read, and the rows held
    // stay within ListaSql::kJanela.
    QTest::keyClick(l, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(l->currentRow(), total - 1);
    QTRY_COMPARE(mostrado(total - 1), esperado.last());
    QVERIFY(ListaSqlProbe::rowsInMemory(*l->lista()) <= ListaSql::kJanela);
    // Back to the top a page at a time: every order, in its place.
    for (int vez = 0; vez < total && l->currentRow() > 0; ++vez) {
      QTest::keyClick(l, Qt::Key_PageUp);
      QTRY_COMPARE(mostrado(l->currentRow()), esperado[l->currentRow()]);
    }
    QCOMPARE(l->currentRow(), 0);
    QVERIFY(ListaSqlProbe::rowsInMemory(*l->lista()) <= ListaSql::kJanela);
    // After Ctrl+End, Ctrl+Home goes straight back to row 0 and shows the highest number.
    QTest::keyClick(l, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(l, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(l->currentRow(), 0);
    QTRY_COMPARE(mostrado(0), esperado.first());
    // The scroll bar dragged to its end shows the last orders.
    l->verticalScrollBar()->setValue(l->verticalScrollBar()->maximum());
    QTRY_COMPARE(mostrado(total - 1), esperado.last());
    // A row near the end opens.
    l->setCurrentRow(total - 3);
    QTest::keyClick(l, Qt::Key_Return);
    FrmConsulta_Pedido* c = frmConsulta_PedidoCarregado();
    QVERIFY(c);
    QCOMPARE(c->lblPedido->text(), esperado[total - 3]);
    QVERIFY(MessageBox::shown().isEmpty());
  }

  void historico() {
    // In history mode only the telephone option is enabled and checked. The summary frame frmTop
    // shows, and btnProcurar1 is hidden.
    FrmLocalizar_Pedido* b = abreBusca(QStringLiteral("frmPedido"), QStringLiteral("3456-7890"));
    QVERIFY(b);
    QVERIFY(b->optTelefone->isChecked() && b->optTelefone->isEnabled());
    for (QRadioButton* o : {b->optData_Pedido, b->optNome_Cliente, b->optNumero_Pedido}) QVERIFY(!o->isEnabled());
    QVERIFY(!b->optData_Pedido->isChecked() && !b->optNumero_Pedido->isChecked());
    QVERIFY(b->mskTelefone->isEnabled());
    QVERIFY(!b->btnProcurar1->isVisible());
    QVERIFY(b->frmTop->isVisible());
    QCOMPARE(b->mskTelefone->text(), QStringLiteral("3456-7890"));
    const QStringList l = linhas(b->lstSelecionar_Pedido);
    // Orders whose telephone begins with 3456-7890 are listed, so 3456-78901's order 6 is
    // included, followed by three summary rows.
    QCOMPARE(primeiraColuna(b->lstSelecionar_Pedido), (QStringList{"100", "6", "5", "2", "1", "", "", ""}));
    // Total Geral adds all five orders, cancelled ones included: 45,50 + 30 + 1.234,50 + 20 + 0 =
    // 1.330,00. Cancelados is 2 because "cancelado" (order 2) and "CANCELADO" (order 100) are both
    // counted.
    QCOMPARE(l.mid(5), (QStringList{"|||Total Geral|R$ 1.330,00||", "|||Nro Pedidos |5||", "|||Cancelados |2||"}));
    // Products come only from orders of exactly 3456-7890 that are not cancelled: orders 1 and 5.
    // COCA is 1 + 3 = 4 units for 32,00. CALABRESA under PIZZAS is 2 + 1 = 3 units for 90 + 45 =
    // 135,00. CALABRESA under ESFIHAS stays a row of its own. Orders 2, 100 and 6 add nothing.
    QCOMPARE(linhas(b->lstTopProdutosPedidos), (QStringList{"COCA|4|R$ 32,00", "CALABRESA|3|R$ 135,00",
                                                            "CALABRESA|1|R$ 20,00", "TAXA CENTRO|1|R$ 5,00"}));

    // A summary row is no order.
    escolheLinha(b, QString());
    QCOMPARE(textos(MessageBox::takeShown()), QStringList{QStringLiteral("Pedido não cadastrado!!!")});
    QVERIFY(FormRegistry::find(WindowName::frmLocalizar_Pedido));

    // Another telephone: the list, the counters and the products follow.
    b->mskTelefone->clear();
    // "98765" begins only order 57's telephone, so the summary is that one order's 89,50.
    typeText(b->mskTelefone, QStringLiteral("98765"));
    QCOMPARE(linhas(b->lstSelecionar_Pedido).mid(1),
             (QStringList{"|||Total Geral|R$ 89,50||", "|||Nro Pedidos |1||", "|||Cancelados |0||"}));
    QCOMPARE(b->lstTopProdutosPedidos->topLevelItemCount(), 0);  // no order of exactly "98765"

    escolheLinha(b, QStringLiteral("57"));
    FrmConsulta_Pedido* c = frmConsulta_PedidoCarregado();
    QVERIFY(c);
    QCOMPARE(c->lblPedido->text(), QStringLiteral("57"));
    // A query opened from the history has all five buttons disabled.
    QCOMPARE(botoes(c), QStringLiteral("DDDDD"));

    // Filled again from a search in search mode, it stays read-only.
    FrmLocalizar_Pedido* outra = abreBusca();
    QVERIFY(outra);
    escolheLinha(outra, QStringLiteral("10"));
    QCOMPARE(c->lblPedido->text(), QStringLiteral("10"));
    QCOMPARE(botoes(c), QStringLiteral("DDDDD"));
    // Esc still closes it.
    QPointer<FrmConsulta_Pedido> aberta = c;
    QTest::keyClick(c, Qt::Key_Escape);
    QTRY_VERIFY(!aberta || !aberta->isVisible());
    QVERIFY(!frmConsulta_PedidoCarregado());
  }

  // The order window's history picture opens the search as the caller's
  // history; an order chosen there cannot be changed.
  void historicoPelaJanelaDoPedido() {
    // The client's row lets the order window find the telephone. The digits are typed without the
    // dash, and the search later shows them as 3456-7890.
    linhaCliente(QStringLiteral("3456-7890"), QStringLiteral("JOÃO SILVA")).insere();
    FrmPedido* w = frmPedido();
    w->show();
    w->mskTelefone->setFocus();
    QTest::keyClicks(w->mskTelefone, QStringLiteral("34567890"));
    QTest::keyClick(w->mskTelefone, Qt::Key_Return);
    // The history picture shows only once the telephone is accepted; a double-click on it opens
    // the search, not modal.
    QTRY_VERIFY(w->imgLocalizaPedido->isVisible());
    QTest::mouseDClick(w->imgLocalizaPedido, Qt::LeftButton);
    auto* b = qobject_cast<FrmLocalizar_Pedido*>(FormRegistry::find(WindowName::frmLocalizar_Pedido));
    QVERIFY(b);
    QVERIFY(b->isVisible());
    QVERIFY(!b->isModal());
    QCOMPARE(b->mskTelefone->text(), QStringLiteral("3456-7890"));
    QCOMPARE(primeiraColuna(b->lstSelecionar_Pedido), (QStringList{"100", "6", "5", "2", "1", "", "", ""}));
    // The same four product rows as in historico.
    QCOMPARE(b->lstTopProdutosPedidos->topLevelItemCount(), 4);
    escolheLinha(b, QStringLiteral("5"));
    FrmConsulta_Pedido* c = frmConsulta_PedidoCarregado();
    QVERIFY(c);
    QCOMPARE(c->lblPedido->text(), QStringLiteral("5"));
    QCOMPARE(botoes(c), QStringLiteral("DDDDD"));
    // Choosing an order closes the search.
    QVERIFY(!FormRegistry::find(WindowName::frmLocalizar_Pedido));
  }

  void historicoSemTelefone() {
    // With no telephone, the history opens with an empty list and no products. Typing "0" then
    // brings just the three summary rows, all at zero.
    FrmLocalizar_Pedido* b = abreBusca(QStringLiteral("frmPedido"), QString());
    QVERIFY(b);
    QCOMPARE(b->lstSelecionar_Pedido->rowCount(), 0);
    QCOMPARE(b->lstTopProdutosPedidos->topLevelItemCount(), 0);
    typeText(b->mskTelefone, QStringLiteral("0"));
    QCOMPARE(linhas(b->lstSelecionar_Pedido),
             (QStringList{"|||Total Geral|R$ 0,00||", "|||Nro Pedidos |0||", "|||Cancelados |0||"}));
  }

  void cancela_data() {
    // status is stored before the window opens. A response of 0 means no answer is queued, since
    // "Cancelado" in small letters is already taken as cancelled, and only the notice appears.
    QTest::addColumn<int>("resposta");
    QTest::addColumn<QString>("status");  // stored before
    QTest::addColumn<QStringList>("caixas");
    QTest::newRow("yes") << int(MessageBox::Yes) << "CONCLUIDO"
                         << QStringList{"Deseja cancelar o pedido Nº 57 ?", "Pedido cancelado com sucesso!"};
    QTest::newRow("no") << int(MessageBox::No) << "CONCLUIDO" << QStringList{"Deseja cancelar o pedido Nº 57 ?"};
    QTest::newRow("already, small letters") << 0 << "Cancelado" << QStringList{"O pedido já esta cancelado!"};
  }
  void cancela() {
    QFETCH(int, resposta);
    QFETCH(QString, status);
    QFETCH(QStringList, caixas);
    // The status is stored before the query opens, so the window reads it.
    Executa(QStringLiteral("UPDATE TB_Pedido SET ped_Status = ? WHERE ped_Ono = 57"), {status});
    FrmConsulta_Pedido* c = consulta(57);
    QVERIFY(c);
    // No answer is queued when the case asks no question.
    if (resposta) MessageBox::setNextAnswer(resposta);
    QTest::mouseClick(c->btnCancelar, Qt::LeftButton);
    const auto shown = MessageBox::takeShown();
    QCOMPARE(textos(shown), caixas);
    for (const auto& s : shown) QCOMPARE(s.title, QStringLiteral("Frumento"));
    // Only a Yes changes the database: the status becomes CANCELADO, fl_sincroniza becomes S, the
    // total goes to 0, and every item's quantity is zeroed, taking the sum from 4 to 0.
    const bool cancelado = resposta == MessageBox::Yes;
    QCOMPARE(coluna("ped_Status", 57), cancelado ? QStringLiteral("CANCELADO") : status);
    QCOMPARE(coluna("fl_sincroniza", 57), cancelado ? QStringLiteral("S") : QStringLiteral("N"));
    QCOMPARE(coluna("ped_Total", 57).toDouble(), cancelado ? 0.0 : 89.5);
    QCOMPARE(ValorUnico(QStringLiteral("SELECT sum(ite_Quantidade) FROM TB_Item WHERE ite_Ono = 57"), {}, kCnAuxiliar)
                 .toInt(),
             cancelado ? 0 : 4);
    if (!cancelado) return;
    // The window follows the new status: the message ends in CANCELADO, the amounts read zero, the
    // heading widens, and COCA 2L reads 0 units at R$ 0,00.
    QCOMPARE(c->txtMensagem->toPlainText(), QStringLiteral("SEM CEBOLA - CANCELADO -"));
    QCOMPARE(QStringList({c->txtValorPago->text(), c->txtTroco->text(), c->txtTotal->text()}),
             (QStringList{"0,00", "0,00", "0,00"}));
    QCOMPARE(c->fgdPedido->horizontalHeaderItem(2)->text(), QStringLiteral("QUANTIDADE"));
    QCOMPARE(grade(c->fgdPedido)[1], QStringLiteral("COCA 2L|0|R$ 0,00|R$ 0,00"));
    QCOMPARE(c->txtEntregador->text(), QStringLiteral("JOÃO"));
    QCOMPARE(c->lblPedido->text(), QStringLiteral("57"));
  }

  void atribui() {
    // The third delivery person has a Null telephone, which lists as an empty last cell.
    linhaEntregador(1, QStringLiteral("JOSÉ"), QStringLiteral("1111-1111")).insere();
    linhaEntregador(2, QStringLiteral("ANA"), QStringLiteral("2222-2222")).insere();
    linhaEntregador(3, QStringLiteral("joana d'arc"), QString()).com("ent_Telefone", QVariant()).insere();
    FrmConsulta_Pedido* c = consulta(57);
    QVERIFY(c);
    QStringList antes, depois;
    naJanela<FrmSelecionar_Entregador_Pedido>(
        this, QStringLiteral("frmSelecionar_Entregador_Pedido"), [&](FrmSelecionar_Entregador_Pedido* d) {
          antes = linhas(d->lstSelecionar_Entregador_Pedido);
          // "jo" ignores case and matches JOSÉ and joana d'arc, but not ANA.
          typeText(d->txtNome, QStringLiteral("jo"));
          depois = linhas(d->lstSelecionar_Entregador_Pedido);
          // Row 1 of the filtered list is joana d'arc.
          d->lstSelecionar_Entregador_Pedido->setCurrentItem(d->lstSelecionar_Entregador_Pedido->topLevelItem(1));
          // No answers the second question, "Deseja sair do Pedido ?", which comes after the
          // update.
          MessageBox::setNextAnswer(MessageBox::No);
          QTest::mouseClick(d->btnProcurar1, Qt::LeftButton);
        });
    QTest::mouseClick(c->btnEntregador, Qt::LeftButton);
    QCOMPARE(antes, (QStringList{"1|JOSÉ|1111-1111", "2|ANA|2222-2222", "3|joana d'arc|"}));
    QCOMPARE(depois, (QStringList{"1|JOSÉ|1111-1111", "3|joana d'arc|"}));
    QCOMPARE(textos(MessageBox::takeShown()),
             (QStringList{"Entregador Atualizado no Pedido.", "Deseja sair do Pedido ?"}));
    // The name is stored and fl_sincroniza becomes S, while the status is untouched and the picker
    // has closed.
    QCOMPARE(coluna("ped_Entregador", 57), QStringLiteral("joana d'arc"));
    QCOMPARE(coluna("fl_sincroniza", 57), QStringLiteral("S"));
    QCOMPARE(coluna("ped_Status", 57), QStringLiteral("CONCLUIDO"));
    QCOMPARE(c->txtEntregador->text(), QStringLiteral("joana d'arc"));
    QVERIFY(!FormRegistry::find(WindowName::frmSelecionar_Entregador_Pedido));
  }

  // Nobody matches: the box, the whole list back, and the window stays on No.
  void atribuiSemEntregador() {
    linhaEntregador(1, QStringLiteral("ANA"), QStringLiteral("2222-2222")).insere();
    FrmConsulta_Pedido* c = consulta(57);
    QVERIFY(c);
    int linhasDepois = -1;
    bool aberta = false;
    naJanela<FrmSelecionar_Entregador_Pedido>(this, QStringLiteral("frmSelecionar_Entregador_Pedido"),
                                              [&](FrmSelecionar_Entregador_Pedido* d) {
                                                // "z" matches nobody. Procurar then shows the box
                                                // and brings the whole list of one back, and the
                                                // picker stays open until fechaPelaImagem closes it.
                                                typeText(d->txtNome, QStringLiteral("z"));
                                                MessageBox::setNextAnswer(MessageBox::No);
                                                QTest::mouseClick(d->btnProcurar1, Qt::LeftButton);
                                                linhasDepois = d->lstSelecionar_Entregador_Pedido->topLevelItemCount();
                                                aberta = d->isVisible();
                                                fechaPelaImagem(d);
                                              });
    QTest::mouseClick(c->btnEntregador, Qt::LeftButton);
    QCOMPARE(textos(MessageBox::takeShown()), (QStringList{"Entregador não cadastrado!!!", "Deseja sair do Pedido ?"}));
    QCOMPARE(linhasDepois, 1);
    QVERIFY(aberta);
    // Nothing is stored: the old delivery person remains and fl_sincroniza stays N.
    QCOMPARE(coluna("ped_Entregador", 57), QStringLiteral("JOÃO"));
    QCOMPARE(coluna("fl_sincroniza", 57), QStringLiteral("N"));
  }

  void reimpressao_data() {
    QTest::addColumn<bool>("cancelado");
    QTest::addColumn<QString>("golden");
    QTest::newRow("concluded") << false << "reimpressao.prn";
    QTest::newRow("cancelled") << true << "reimpressao_cancelado.prn";
  }
  void reimpressao() {
    QFETCH(bool, cancelado);
    QFETCH(QString, golden);
    // Even in mixed case, "cuPom" still sends the ticket to Cupom.txt in the program folder, as
    // the byte comparison shows.
    strImpressora = QStringLiteral("cuPom");
    blnCabecalhoCupom = true;
    strEmpresa = QStringLiteral("PIZZARIA FRUMENTO");
    strEnderecoEmpresa = QStringLiteral("RUA DAS OLIVEIRAS, 100");
    strTelefoneEmpresa = QStringLiteral("(11) 3333-4444");
    Executa(QStringLiteral("UPDATE TB_Pedido SET ped_cli_Complemento = 'APTO 3' WHERE ped_Ono = 57"));
    FrmConsulta_Pedido* c = consulta(57);
    QVERIFY(c);
    // For the cancelled golden file, the order is cancelled first and that step's boxes are
    // dropped.
    if (cancelado) {
      MessageBox::setNextAnswer(MessageBox::Yes);
      QTest::mouseClick(c->btnCancelar, Qt::LeftButton);
      MessageBox::clear();
    }
    // 5000 bytes are written ahead, so the comparison fails if the reprint appends or leaves a
    // longer old tail.
    writeFile(ProgramFolder() + QStringLiteral("/Cupom.txt"), QByteArray(5000, 'x'));
    // Yes to "Deseja imprimir o cupom ?", whose title is "Aviso", unlike the "Frumento" boxes.
    MessageBox::setNextAnswer(MessageBox::Yes);
    QTest::mouseClick(c->btnImprimir, Qt::LeftButton);
    const auto shown = MessageBox::takeShown();
    QCOMPARE(textos(shown), QStringList{QStringLiteral("Deseja imprimir o cupom ?")});
    QCOMPARE(shown[0].title, QStringLiteral("Aviso"));
    QCOMPARE(bytesOf(ProgramFolder() + QStringLiteral("/Cupom.txt")),
             bytesOf(testSourceDir() + QStringLiteral("/tests/followup/golden/") + golden));
    // The reprint also fills the observation lines: the second holds " CASA AZUL 1", and the third
    // stays empty.
    QCOMPARE(c->txtOBS2->text(), QStringLiteral(" CASA AZUL 1"));
    QVERIFY(c->txtOBS3->text().isEmpty());
  }

  void reimpressaoSemCabecalho() {
    // Without a header, a No leaves no Cupom.txt behind. A Yes writes one that starts with an
    // escape byte, 'F' and CR LF, then the fixed clock's date, the caption and the time on one
    // line.
    strImpressora = QStringLiteral("CUPOM");
    blnCabecalhoCupom = false;
    QFile::remove(ProgramFolder() + QStringLiteral("/Cupom.txt"));
    FrmConsulta_Pedido* c = consulta(57);
    QVERIFY(c);
    MessageBox::setNextAnswer(MessageBox::No);
    QTest::mouseClick(c->btnImprimir, Qt::LeftButton);
    QVERIFY(!QFile::exists(ProgramFolder() + QStringLiteral("/Cupom.txt")));
    MessageBox::setNextAnswer(MessageBox::Yes);
    QTest::mouseClick(c->btnImprimir, Qt::LeftButton);
    const QByteArray b = bytesOf(ProgramFolder() + QStringLiteral("/Cupom.txt"));
    QVERIFY(
        b.startsWith("\x1b"
                     "F\r\n13/12/2026       CUPOM NAO FISCAL      20:15:30\r\n"));
  }

  void mensagemEntregador() {
    FrmConsulta_Pedido* c = consulta(57);
    QVERIFY(c);
    QTest::mouseClick(c->btnMsg, Qt::LeftButton);
    const auto shown = MessageBox::takeShown();
    QCOMPARE(textos(shown), QStringList{QStringLiteral("Mande esta mensagem para o Entregador.")});
    QCOMPARE(shown[0].title, QStringLiteral("Frumento"));
    // Rules are 36 '=' and 48 '-'. The complement shows in capitals although "apto 3" is stored.
    // ITEM(S) counts item rows (3), not units (4), and RECEBER shows the amount paid. Every line,
    // the last included, ends in CR LF.
    const QString tracos(48, u'-');
    const QStringList esperado{QString(36, u'='),
                               "Frumento System - Frumento v3.2.0",
                               QString(36, u'='),
                               "PEDIDO: 57",
                               "CLIente: MARIA JOSÉ",
                               "  ",
                               "RUA: DAS FLORES 12",
                               "COMPL.: APTO 3",
                               "  ",
                               "Tel: 98765-4321",
                               tracos,
                               "QTD.....:1",
                               "PRODUTO.: CALABRESA / QUATRO QUEIJOS",
                               "QTD.....:2",
                               "PRODUTO.: COCA 2L",
                               "QTD.....:1",
                               "PRODUTO.: TAXA CENTRO",
                               tracos,
                               "ITEM(S) 3",
                               "TROCO R$ 10,50",
                               "TOTAL R$ 89,50",
                               "  ",
                               "FORMA DE PAGAMENTO: Dinheiro",
                               "RECEBER: R$100,00",
                               tracos,
                               "MENSAGEM",
                               "SEM CEBOLA - CONCLUIDO -",
                               tracos,
                               "Gerado às 13/12/2026 : 20:15:30"};
    QCOMPARE(QGuiApplication::clipboard()->text(), esperado.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
  }

  // A message of 114 characters: three pieces of 48, 48 and 18.
  void mensagemLonga() {
    // 100 stored characters plus " - CONCLUIDO -" make 114. Cut into 48-character slices: 48 M; 42
    // M and ABCDEF; then "GHIJ - CONCLUIDO -", 18 characters.
    const QString m = QString(90, u'M') + QStringLiteral("ABCDEFGHIJ");
    Executa(QStringLiteral("UPDATE TB_Pedido SET ped_Mensagem = ? WHERE ped_Ono = 57"), {m});
    FrmConsulta_Pedido* c = consulta(57);
    QVERIFY(c);
    QTest::mouseClick(c->btnMsg, Qt::LeftButton);
    MessageBox::clear();
    const QStringList l = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    const qsizetype i = l.indexOf(QStringLiteral("MENSAGEM"));
    QVERIFY(i > 0);
    QCOMPARE(l.mid(i + 1, 4), (QStringList{QString(48, u'M'), QString(42, u'M') + QStringLiteral("ABCDEF"),
                                           QStringLiteral("GHIJ - CONCLUIDO -"), QString(48, u'-')}));
  }

  // A stored line break is two characters of the message: the delivery
  // person's text and the reprinted ticket slice the stored text, so the
  // second slice starts 48 characters in, after 40 A, CR LF and 6 B.
  void mensagemComQuebra() {
    // 40 A, CR LF and 20 B make 62 characters. The first 48 take the 40 A, the line break and 6 B;
    // the other 14 B lead the second slice, ahead of the status.
    Executa(QStringLiteral("UPDATE TB_Pedido SET ped_Mensagem = ? WHERE ped_Ono = 57"),
            {QString(40, u'A') + QStringLiteral("\r\n") + QString(20, u'B')});
    FrmConsulta_Pedido* c = consulta(57);
    QVERIFY(c);
    QTest::mouseClick(c->btnMsg, Qt::LeftButton);
    MessageBox::clear();
    const QString texto = QGuiApplication::clipboard()->text();
    const QString bloco = QStringLiteral("\r\nMENSAGEM\r\n") + QString(40, u'A') + QStringLiteral("\r\n") +
                          QString(6, u'B') + QStringLiteral("\r\n") + QString(14, u'B') +
                          QStringLiteral(" - CONCLUIDO -\r\n") + QString(48, u'-') + QStringLiteral("\r\n");
    QVERIFY2(texto.contains(bloco), qPrintable(texto));

    // The ticket goes to Cupom.txt, where the same slices follow a line ending in "F".
    strImpressora = QStringLiteral("CUPOM");
    MessageBox::setNextAnswer(MessageBox::Yes);
    QTest::mouseClick(c->btnImprimir, Qt::LeftButton);
    MessageBox::clear();
    const QByteArray cupom = bytesOf(ProgramFolder() + QStringLiteral("/Cupom.txt"));
    const QByteArray linhas = "F\r\n" + QByteArray(40, 'A') + "\r\n" + QByteArray(6, 'B') + "\r\n" +
                              QByteArray(14, 'B') + " - CONCLUIDO -\r\n";
    QVERIFY2(cupom.contains(linhas), cupom.constData());
  }
};

FRUMENTO_TEST_MAIN(TstConsultaPedido)
#include "tst_consultapedido.moc"
