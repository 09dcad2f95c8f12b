/*
 * Tests the client find and pick dialogs against a fixed set of seven clients and their orders.
 * Each test starts its own TestProgram and calls runMain, then openDatabase, then inserts rows
 * with clientes() before it opens a dialog through openSearchDialog. The dialog must open after
 * the rows are inserted, because the checks read the list it fills. init fixes the clock to kHoje
 * at 19:30, so "today" and "new client" come out the same on every run. cleanup closes every form
 * except the main frame and flushes deferred deletes, so no widget is carried into the next row.
 */
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>

#include "core/Cliente.h"
#include "core/Dados.h"
#include "core/Migracao.h"
#include "core/Schema.h"
#include "orders/FrmPedido.h"
#include "pickers/BuscaCliente.h"
#include "platform/Clock.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "registers/FrmCliente.h"
#include "shell/MdiPrincipal.h"
#include "tests/common/Linhas.h"
#include "tests/common/OpenSearchDialog.h"
#include "tests/common/PassoModal.h"
#include "tests/common/TestSupport.h"
#include "tests/pickers/LinhaVista.h"
#include "ui/CamposCliente.h"
#include "ui/Controles.h"
#include "ui/Formularios.h"

// The client find and pick dialogs: the order history beside each client,
// the three searches, choosing for the register and for the order window.

namespace {

// CARLA's order on 2024-05-12 falls on this day, so she is the one new client; DANIEL's order on
// the 11th is yesterday, so he is not.
const QDate kHoje(2024, 5, 12);

// Reads column 0 of every row in the order shown, so one comparison checks both which clients are
// listed and their order.
QStringList codigos(BuscaCliente* d) {
  QStringList l;
  for (int i = 0; i < d->lstLista->rowCount(); ++i) l << d->lstLista->text(i, 0);
  return l;
}

// The status spelling varies in case across orders ("cancelado", "Cancelado", "CONCLUIDO"), and
// the statistics expect cancelled orders to be left out in every spelling.
void pedido(int ono, const QString& telefone, const QString& data, double total, const QString& status) {
  linhaPedido(ono, telefone).com("ped_Data", data).com("ped_Total", total).com("ped_Status", status).insere();
}

// 1 ANA: her only order cancelled (status in small letters).
// 2 BRUNO: two orders, 20,00 and 30,00.
// 3 CARLA: one order, today.  4 DANIEL: one order, yesterday.
// 5 EDU: no order.  6 MARIA DA PENHA: a cancelled and a concluded order.
// 7 "100% SUCO" with no telephone.
void clientes() {
  // A null telephone or type means the column is left out of the row, not set to an empty value.
  const struct {
    int id;
    const char* telefone;
    const char* nome;
    const char* rua;
    const char* tipo;
  } c[] = {{1, "1111-0001", "ANA", "AUGUSTA", "RUA"},        {2, "2222-0002", "BRUNO", "BRASIL", "AVENIDA"},
           {3, "1111-0003", "CARLA", "PAULISTA", "AVENIDA"}, {4, "3333-0004", "DANIEL", "AUGUSTA", nullptr},
           {5, "3333-0005", "EDU", "BELA CINTRA", "RUA"},    {6, "4444-0006", "MARIA DA PENHA", "AUGUSTA", "RUA"},
           {7, nullptr, "100% SUCO", "PAULISTA", "RUA"}};
  for (const auto& x : c) {
    // linhaCliente takes a telephone, so an empty one is passed and then removed by sem below;
    // "100% SUCO" is then the only client with a Null telephone.
    Linha l = linhaCliente(QString::fromLatin1(x.telefone ? x.telefone : ""), QString::fromLatin1(x.nome));
    // cli_Numero is the key times ten, so DANIEL (key 4) gets 40, as chooseForTheRegister expects.
    l.com("cli_ID", x.id).com("cli_Logradouro", QString::fromLatin1(x.rua)).com("cli_Numero", x.id * 10);
    if (!x.telefone) l.sem("cli_Telefone");
    // DANIEL has no type, so his street shows as " AUGUSTA" and his type box stays empty.
    if (!x.tipo)
      l.sem("cli_Tipo");
    else
      l.com("cli_Tipo", QString::fromLatin1(x.tipo));
    l.insere();
  }
  pedido(1, "1111-0001", "2024-05-01 12:00:00", 40.0, "cancelado");
  // BRUNO's two orders add up to 20 + 30 = 50,00, with a ticket of 50 / 2 = 25,00, first on 10/01
  // and last on 05/03.
  pedido(2, "2222-0002", "2024-01-10 20:00:00", 20.0, "CONCLUIDO");
  pedido(3, "2222-0002", "2024-03-05 20:30:00", 30.0, "CONCLUIDO");
  pedido(4, "1111-0003", "2024-05-12 19:00:00", 55.5, "CONCLUIDO");
  pedido(5, "3333-0004", "2024-05-11 19:00:00", 10.0, "CONCLUIDO");
  // MARIA's cancelled 99,00 is dropped, so her only counted order is 1234.5, shown as "1.234,50"
  // with a grouped thousand.
  pedido(6, "4444-0006", "2024-04-01 19:00:00", 99.0, "Cancelado");
  pedido(7, "4444-0006", "2024-04-02 19:00:00", 1234.5, "CONCLUIDO");
}

}  // namespace

class TstCliente : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    MessageBox::clear();
    Clock::setFixed(QDateTime(kHoje, QTime(19, 30)));
  }
  // Without the DeferredDelete flush, forms closed here would still be alive when the next row
  // opens its dialog.
  void cleanup() {
    descartaPassos(this);
    for (QWidget* w : FormRegistry::openForms())
      if (w->objectName() != WindowName::MDIPrincipal.latin1()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Columns 5 to 9 and their colours, per client.
  void statistics_data() {
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QStringList>("celulas");  // Qtd, Desde, Ult, Consumo, Ticket
    QTest::addColumn<bool>("qtdVermelha");
    QTest::addColumn<bool>("novo");
    // The count column is red for counts of 0 and 1 and plain for BRUNO's 2, as the rows below
    // show.
    QTest::newRow("only order cancelled") << "1" << QStringList{"0", "", "", "", ""} << true << false;
    QTest::newRow("two orders totalling 50")
        << "2" << QStringList{"2", "10/01/2024", "05/03/2024", "50,00", "25,00"} << false << false;
    // Only CARLA is new: her first order is on the fixed day.
    QTest::newRow("first order today") << "3" << QStringList{"1", "12/05/2024", "12/05/2024", "55,50", "55,50"} << true
                                       << true;
    QTest::newRow("one order yesterday") << "4" << QStringList{"1", "11/05/2024", "11/05/2024", "10,00", "10,00"}
                                         << true << false;
    QTest::newRow("no order") << "5" << QStringList{"0", "", "", "", ""} << true << false;
    QTest::newRow("cancelled left out, thousands grouped")
        << "6" << QStringList{"1", "02/04/2024", "02/04/2024", "1.234,50", "1.234,50"} << true << false;
  }
  void statistics() {
    QFETCH(QString, codigo);
    QFETCH(QStringList, celulas);
    QFETCH(bool, qtdVermelha);
    QFETCH(bool, novo);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    clientes();
    BuscaCliente* d = openSearchDialog<BuscaCliente>(WindowName::frmLocalizar_Cliente);
    QVERIFY(d);
    // All seven clients are listed in key order, including the one with no telephone.
    QCOMPARE(codigos(d), (QStringList{"1", "2", "3", "4", "5", "6", "7"}));
    const LinhaVista linha = linhaComCodigo(d->lstLista, codigo);
    QVERIFY(linha.valida());
    const LinhaVista* l = &linha;
    QStringList lidas;
    for (int c = 5; c <= 9; ++c) lidas << l->text(c);
    QCOMPARE(lidas, celulas);
    const QColor vermelho(255, 0, 0), escuro(128, 0, 0);
    // Column 2 is red for every client in this table.
    QCOMPARE(l->foreground(2).color(), vermelho);
    // A cell with no brush counts as not red, so the brush style is checked before the colour.
    QCOMPARE(l->foreground(5).style() != Qt::NoBrush && l->foreground(5).color() == vermelho, qtdVermelha);
    for (int c : {6, 7}) {
      // Columns 6 and 7 are dark red and bold only for a new client.
      QCOMPARE(l->foreground(c).style() != Qt::NoBrush && l->foreground(c).color() == escuro, novo);
      QCOMPARE(l->font(c).bold(), novo);
    }
    for (int c : {5, 6, 7})
      QCOMPARE(l->toolTip(c), novo ? QStringLiteral("Cliente Novo. Pesquisa de Satisfação.") : QString());
    // For any client other than DANIEL the cell is compared with itself, so only DANIEL's
    // leading-space street is really checked.
    QCOMPARE(l->text(3), codigo == "4" ? QStringLiteral(" AUGUSTA") : l->text(3));
  }

  // Worked out by hand on the clients above; "%" and "_" typed in a box
  // are wildcards. Also on a database brought to the current schema.
  void searches_data() {
    QTest::addColumn<WindowName>("dialogo");
    QTest::addColumn<bool>("migrado");
    QTest::addColumn<QString>("opcao");
    QTest::addColumn<QString>("texto");
    // lista holds the expected keys in the order the list shows them; numeros is true only for
    // frmLocalizar_Cliente, whose rows fill column 4.
    QTest::addColumn<QStringList>("lista");
    QTest::addColumn<bool>("numeros");
    const struct {
      const char* caso;
      const char* opcao;
      const char* texto;
      QStringList lista;
    } casos[] = {
        {"telephone, key order", "optTelefone", "1111", {"1", "3"}},
        {"name, small letters, name order", "optNome", "maria d", {"6"}},
        {"street, street order", "optEndereco", "au", {"1", "4", "6"}},
        {"percent at the end", "optNome", "100%", {"7"}},
        {"percent alone: every name", "optNome", "%", {"7", "1", "2", "3", "4", "5", "6"}},
        {"percent first", "optNome", "%A", {"1", "3", "4", "6"}},
        {"two percents, small letters", "optNome", "%a%a", {"1", "3", "6"}},
        {"underscore first", "optNome", "_A%", {"3", "4", "6"}},
        {"percent inside", "optNome", "M%PENHA", {"6"}},
        {"telephone, percent first", "optTelefone", "%3_0", {"4", "5"}},
        {"telephone, underscore first", "optTelefone", "_111", {"1", "3"}},
        {"street, percent first", "optEndereco", "%TA", {"1", "4", "6", "3", "7"}},
        {"street, percent first, small letters", "optEndereco", "%lista", {"3", "7"}},
        {"apostrophe matches none", "optNome", "d'a", {}},
        {"emptied, no Null telephone", "optTelefone", "", {"1", "2", "3", "4", "5", "6"}},
    };
    // There are 2 dialogs × 2 schema states × 15 cases = 60 rows. In the cases, a box matches from
    // the start of its column unless the text opens with "%": "au" finds streets beginning AUGUSTA
    // (1, 4, 6), while "%TA" also finds PAULISTA (3, 7). "_A%" needs A as the second letter:
    // CARLA, DANIEL, MARIA. "%" alone lists "100% SUCO" first in name order.
    for (WindowName dlg : {WindowName::frmLocalizar_Cliente, WindowName::frmSelecionar_Cliente})
      for (bool migrado : {false, true})
        for (const auto& c : casos)
          QTest::addRow("%s, %s: %s", dlg.latin1().data(), migrado ? "indexed" : "as created", c.caso)
              << dlg << migrado << c.opcao << QString::fromUtf8(c.texto) << c.lista
              << (dlg == WindowName::frmLocalizar_Cliente);
  }
  void searches() {
    QFETCH(WindowName, dialogo);
    QFETCH(bool, migrado);
    QFETCH(QString, opcao);
    QFETCH(QString, texto);
    QFETCH(QStringList, lista);
    QFETCH(bool, numeros);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    clientes();
    // Brings the database to the current schema, the case the row names call "indexed".
    if (migrado) {
      atualizaTamanhoNomeItem(kCnBanco);
      migraBanco(kCnBanco);
    }
    BuscaCliente* d = openSearchDialog<BuscaCliente>(dialogo);
    QVERIFY(d);
    QTest::mouseClick(d->findChild<QRadioButton*>(opcao), Qt::LeftButton);
    QLineEdit* caixa = opcao == "optTelefone" ? d->mskTelefone : opcao == "optNome" ? d->txtNome : d->txtEndereco;
    // Clicking a mode's radio button puts the focus in that mode's box.
    QCOMPARE(QApplication::focusWidget(), caixa);
    // A mode switch keeps the list until a box changes.
    QCOMPARE(d->lstLista->rowCount(), 7);
    // For the empty case, "9" is typed and then erased, so the box changes and ends empty. The
    // result then leaves out key 7, the client whose telephone is Null.
    QTest::keyClicks(caixa, texto.isEmpty() ? QStringLiteral("9") : texto);
    if (texto.isEmpty()) QTest::keyClick(caixa, Qt::Key_Backspace);
    QTRY_COMPARE(codigos(d), lista);
    for (int i = 0; i < d->lstLista->rowCount(); ++i) QCOMPARE(d->lstLista->text(i, 4).isEmpty(), !numeros);
    // None of these searches shows a message box, not even the apostrophe case that matches
    // nothing.
    QCOMPARE(textos(MessageBox::takeShown()), QStringList());
  }

  void searchModesOnOpening() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    BuscaCliente* f = openSearchDialog<BuscaCliente>(WindowName::frmLocalizar_Cliente);
    QVERIFY(f);
    // The find dialog opens in telephone mode with only its telephone box enabled and ten columns;
    // the pick dialog opens with no mode chosen, every box enabled and five columns.
    QVERIFY(f->optTelefone->isChecked() && f->mskTelefone->isEnabled());
    QVERIFY(!f->txtNome->isEnabled() && !f->txtEndereco->isEnabled());
    QCOMPARE(f->lstLista->columnCount(), 10);
    f->close();
    BuscaCliente* s = openSearchDialog<BuscaCliente>(WindowName::frmSelecionar_Cliente);
    QVERIFY(s);
    QVERIFY(!s->optTelefone->isChecked() && !s->optNome->isChecked() && !s->optEndereco->isChecked());
    QVERIFY(s->mskTelefone->isEnabled() && s->txtNome->isEnabled() && s->txtEndereco->isEnabled());
    QCOMPARE(s->lstLista->columnCount(), 5);
    // Esc does nothing.
    QTest::keyClick(s->txtNome, Qt::Key_Escape);
    QVERIFY(s->isVisible());
  }

  // Choosing in the register mode writes the whole client, its birth date
  // as dd/mm/yyyy or nothing, into the register.
  void chooseForTheRegister_data() {
    QTest::addColumn<QVariant>("nascimento");
    QTest::addColumn<QString>("naCaixa");
    QTest::newRow("with a birth date") << QVariant(QStringLiteral("1980-03-15")) << "15/03/1980";
    // A Null birth date leaves the mask showing only its placeholders.
    QTest::newRow("without") << QVariant() << "__/__/____";
  }
  void chooseForTheRegister() {
    QFETCH(QVariant, nascimento);
    QFETCH(QString, naCaixa);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    clientes();
    // Every client first gets a birth date, so the client shown before has one. Then DANIEL's date
    // is set to the row's value, so the Null row proves the box is emptied rather than left with
    // the old date.
    Executa(QStringLiteral("UPDATE TB_Cliente SET cli_Data_Nasc = '1999-01-01'"), {}, kCnAuxiliar);
    Executa(QStringLiteral("UPDATE TB_Cliente SET cli_Data_Nasc = ?, cli_Email = 'x@y.com' WHERE cli_ID = 4"),
            {nascimento}, kCnAuxiliar);
    // A client shown before, with a birth date, is replaced whole.
    auto* cliente = qobject_cast<FrmCliente*>(FormRegistry::instance(WindowName::frmCliente));
    QVERIFY(cliente);
    BuscaCliente* d = openSearchDialog<BuscaCliente>(WindowName::frmLocalizar_Cliente);
    QVERIFY(d);
    // ANA is chosen with Enter; her 1999 date in the register is the "shown before" state.
    d->lstLista->setCurrentRow(linhaComCodigo(d->lstLista, QStringLiteral("1")).linha);
    QTest::keyClick(d->lstLista, Qt::Key_Return);
    QTRY_VERIFY(!RetornaFormulario(WindowName::frmLocalizar_Cliente));
    QCOMPARE(cliente->campos->mskData_Nasc->text(), QStringLiteral("01/01/1999"));
    d = openSearchDialog<BuscaCliente>(WindowName::frmLocalizar_Cliente);
    QVERIFY(d);
    // DANIEL is then chosen with the Procurar button instead of Enter.
    d->lstLista->setCurrentRow(linhaComCodigo(d->lstLista, QStringLiteral("4")).linha);
    QTest::mouseClick(d->btnProcurar1, Qt::LeftButton);
    QTRY_VERIFY(!RetornaFormulario(WindowName::frmLocalizar_Cliente));
    CamposCliente* c = cliente->campos;
    QCOMPARE(cliente->txtCodigo->text(), QStringLiteral("4"));
    QCOMPARE(c->txtNome->text(), QStringLiteral("DANIEL"));
    QCOMPARE(c->mskTelefone->text(), QStringLiteral("3333-0004"));
    QCOMPARE(c->cboTipo->currentText(), QString());
    QCOMPARE(c->txtLogradouro->text(), QStringLiteral("AUGUSTA"));
    QCOMPARE(c->txtNumero->text(), QStringLiteral("40"));
    // The complement, state, postcode and note are not set in clientes(), so these values come
    // from the row linhaCliente builds.
    QCOMPARE(c->txtComplemento->text(), QStringLiteral("APTO 3"));
    QCOMPARE(c->cboUF->currentText(), QStringLiteral("SP"));
    QCOMPARE(c->mskCEP->text(), QStringLiteral("01001-000"));
    QCOMPARE(c->mskData_Nasc->displayText(), naCaixa);
    QCOMPARE(c->txtEmail->text(), QStringLiteral("x@y.com"));
    QCOMPARE(c->txtObservacao->toPlainText(), QStringLiteral("PORTÃO AZUL"));
    // After a choice, the code frame of the register is disabled.
    QVERIFY(!cliente->fraCodigo->isEnabled());
  }

  // Consulta -> Cliente in the main menu: the chosen client comes to the
  // front in the client register, whether the register was closed, open
  // behind the order window, or open on another client.
  void chosenFromTheMainMenuComesToTheFront_data() {
    QTest::addColumn<int>("antes");   // 0: register closed; else open on this client first
    QTest::addColumn<bool>("enter");  // Enter on the row, else "Procurar"
    QTest::newRow("closed, Enter") << 0 << true;
    QTest::newRow("closed, Procurar") << 0 << false;
    QTest::newRow("open on another client behind the order, Enter") << 2 << true;
  }
  void chosenFromTheMainMenuComesToTheFront() {
    QFETCH(int, antes);
    QFETCH(bool, enter);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    clientes();
    MdiPrincipal* frame = principal();
    // The other tests run without the frame.
    const auto semFrame = qScopeGuard([frame] {
      for (QWidget* w : FormRegistry::openForms())
        if (w != frame) w->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      delete frame;
    });
    auto* consulta = frame->findChild<QAction*>(QStringLiteral("mnuCon_Cli"));
    QVERIFY(consulta && consulta->isEnabled());
    // Opens the find dialog from the menu; here it is not modal. It picks the row by key, confirms
    // by Enter or Procurar, and waits until the dialog is gone.
    const auto escolhe = [&](int chave) {
      consulta->trigger();
      auto* d = qobject_cast<BuscaCliente*>(RetornaFormulario(WindowName::frmLocalizar_Cliente));
      QVERIFY(d && d->isVisible() && !d->isModal());
      d->lstLista->setCurrentRow(linhaComCodigo(d->lstLista, QString::number(chave)).linha);
      if (enter)
        QTest::keyClick(d->lstLista, Qt::Key_Return);
      else
        QTest::mouseClick(d->btnProcurar1, Qt::LeftButton);
      QTRY_VERIFY(!RetornaFormulario(WindowName::frmLocalizar_Cliente));
    };
    // With antes set, the register is opened with F2 on BRUNO, then F3 opens the order window and
    // makes it the active sub-window, which leaves the register behind it.
    if (antes) {
      tecla(Qt::Key_F2);
      QVERIFY(RetornaFormulario(WindowName::frmCliente));
      escolhe(antes);
      tecla(Qt::Key_F3);
      auto* pedido = RetornaFormulario(WindowName::frmPedido);
      QVERIFY(pedido);
      QTRY_COMPARE(frame->mdiArea->activeSubWindow(), qobject_cast<Form*>(pedido)->subWindow());
    } else {
      QVERIFY(!RetornaFormulario(WindowName::frmCliente));
    }
    escolhe(4);
    auto* cliente = qobject_cast<FrmCliente*>(RetornaFormulario(WindowName::frmCliente));
    QVERIFY(cliente);
    QTRY_VERIFY(cliente->isVisible());
    QVERIFY(cliente->subWindow());
    // The register must be both the active sub-window and the last in stacking order, that is, on
    // top.
    QCOMPARE(frame->mdiArea->activeSubWindow(), cliente->subWindow());
    QCOMPARE(frame->mdiArea->subWindowList(QMdiArea::StackingOrder).constLast(), cliente->subWindow());
    QCOMPARE(cliente->txtCodigo->text(), QStringLiteral("4"));
    QCOMPARE(cliente->campos->txtNome->text(), QStringLiteral("DANIEL"));
    QTRY_COMPARE(QApplication::activeWindow(), frame);
  }

  // No clients are inserted, so "99" finds nobody.
  void notFound() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    BuscaCliente* d = openSearchDialog<BuscaCliente>(WindowName::frmLocalizar_Cliente);
    QVERIFY(d);
    QTest::keyClicks(d->mskTelefone, QStringLiteral("99"));
    QTest::keyClick(d->mskTelefone, Qt::Key_Return);
    QTRY_VERIFY(!MessageBox::shown().isEmpty());
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(textos(boxes), QStringList{QStringLiteral("Cliente não cadastrado!!!")});
    QCOMPARE(boxes[0].title, QStringLiteral("Frumento"));
    // After the message the telephone box is emptied and the dialog stays open for another try.
    QVERIFY(d->mskTelefone->text().isEmpty());
    QVERIFY(d->isVisible());
  }

  // The order window's empty telephone opens the real dialog; choosing
  // fills the order window and starts its lookup.
  void chooseForTheOrderWindow_data() {
    QTest::addColumn<bool>("duploClique");
    QTest::addColumn<bool>("escolhe");
    QTest::newRow("Procurar") << false << true;
    QTest::newRow("double click") << true << true;
    QTest::newRow("closed without a choice") << false << false;
  }
  void chooseForTheOrderWindow() {
    QFETCH(bool, duploClique);
    QFETCH(bool, escolhe);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    clientes();
    FrmPedido* w = frmPedido();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QString origem;
    bool modal = false;
    // The handler is set before the click below because the dialog it runs in opens as a modal
    // one; it also records the dialog's origin and whether it was modal.
    naJanela<BuscaCliente>(this, WindowName::frmLocalizar_Cliente, [&](BuscaCliente* d) {
      origem = d->Origem();
      modal = d->isModal();
      if (!escolhe) {
        // Closes the dialog without choosing, so the order window must stay empty.
        fechaPelaImagem(d);
        return;
      }
      QTest::mouseClick(d->optNome, Qt::LeftButton);
      QTest::keyClicks(d->txtNome, QStringLiteral("bru"));
      QTRY_COMPARE(codigos(d), QStringList{"2"});
      if (duploClique) {
        // The row's rectangle is only valid once the view has laid out the row, so the test waits
        // for it before clicking.
        QTRY_VERIFY((LinhaVista{d->lstLista, 0}.retangulo().isValid()));
        const QRect r = LinhaVista{d->lstLista, 0}.retangulo();
        QTest::mouseClick(d->lstLista->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(d->lstLista->viewport(), Qt::LeftButton, {}, r.center());
      } else {
        QTest::mouseClick(d->btnProcurar1, Qt::LeftButton);
      }
    });
    QTest::mouseClick(w->btnProcurar, Qt::LeftButton);
    QCOMPARE(origem, WindowName::frmPedido);
    QVERIFY(modal);
    QCOMPARE(w->mskTelefone->text(), escolhe ? QStringLiteral("2222-0002") : QString());
    QCOMPARE(w->txtNome->text(), escolhe ? QStringLiteral("BRUNO") : QString());
    // A choice starts the lookup, which leaves Procurar disabled; closing without a choice keeps
    // it enabled.
    QCOMPARE(w->btnProcurar->isEnabled(), !escolhe);
    QCOMPARE(textos(MessageBox::takeShown()), QStringList());
    // The next opening, from the menu or the register, is in the register mode.
    BuscaCliente* d = openSearchDialog<BuscaCliente>(WindowName::frmLocalizar_Cliente);
    QVERIFY(d);
    // The order window's origin does not stay on the dialog: the next opening is in register mode.
    QVERIFY(d->Origem().isEmpty());
    w->close();
  }
};

FRUMENTO_TEST_MAIN(TstCliente)
#include "tst_cliente.moc"
