/*
 * Drives the client register window with simulated clicks and keystrokes, and checks both what the
 * window shows and what lands in TB_Cliente. Each test starts a fresh program, opens the database
 * and seeds rows with linhaCliente. It then opens the form, queueing pick-dialog choices and
 * message-box answers before the clicks that raise them. Helpers read the buttons and fields as
 * one compact string, read single columns back by key, and fill the required fields. ServicoCep is
 * a local HTTP server registered as the postal-code service, so tests can script a reply, refuse
 * the connection or hold the reply back. cleanup closes every form but the main one and flushes
 * deferred deletes, so each test starts from an empty screen.
 */
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTreeWidget>
#include <utility>

#include "core/ConsultaCep.h"
#include "core/Dados.h"
#include "pickers/BuscaCliente.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "registers/FrmCliente.h"
#include "tests/common/Linhas.h"
#include "tests/common/PassoModal.h"
#include "tests/common/TestSupport.h"
#include "tests/registers/RegistroTeste.h"
#include "ui/CamposCliente.h"
#include "ui/Formularios.h"

namespace {

// Callers check the returned pointer with QVERIFY before touching any widget.
FrmCliente* abre() { return abreRegistro<FrmCliente>(WindowName::frmCliente); }

// Procurar, Cep, Incluir, Editar, Deletar, Salvar, Sair as letters, then
// whether the fields are open.
QString estado(FrmCliente* f) {
  // The seven letters follow the listed button order. In the idle string "EEEEEDE", the sixth
  // letter, the only one that differs, belongs to Salvar.
  QString s =
      botoes({f->btnProcurar1, f->btnCep, f->btnIncluir, f->btnEditar, f->btnDeletar, f->btnSalvar, f->btnSair});
  // "Open" needs all three widgets enabled; if any one of them is disabled, the string reads
  // closed.
  const bool aberto =
      f->fraCodigo->isEnabled() && f->campos->fraTelefone->isEnabled() && f->campos->txtNome->isEnabled();
  return s + (aberto ? QStringLiteral(" open") : QStringLiteral(" closed"));
}

// Chooses the client with that key in the pick dialog, or cancels it
// (0: by the close picture, -1: by Command1).
void naSelecao(QObject* dono, int chave) { escolheNaSelecao(dono, WindowName::frmSelecionar_Cliente, chave); }

// The column name is spliced into the SQL text while the key is bound, so only literal column
// names are passed. The QVariant return lets callers tell a Null column from an empty string.
QVariant coluna(int id, const char* c) {
  return ValorUnico(QStringLiteral("SELECT %1 FROM TB_Cliente WHERE cli_ID = ?").arg(QLatin1String(c)), {id},
                    kCnAuxiliar);
}
// Used to prove that a refused save wrote no row.
int clientes() { return ValorUnico(QStringLiteral("SELECT count(*) FROM TB_Cliente"), {}, kCnAuxiliar).toInt(); }

void preenche(FrmCliente* f, const QString& telefone, const QString& nome, const QString& logradouro,
              const QString& numero) {
  CamposCliente* c = f->campos;
  // Focus first, so the key clicks go through the mask. For example, the typed digits 912345678
  // come out as 91234-5678.
  c->mskTelefone->setFocus();
  QTest::keyClicks(c->mskTelefone, telefone);
  // Leaving the box formats the number.
  QTest::keyClick(c->mskTelefone, Qt::Key_Tab);
  typeText(c->txtNome, nome);
  typeText(c->txtLogradouro, logradouro);
  typeText(c->txtNumero, numero);
}

// The state right after the form opens. The save-time tests expect "EDEEEDE closed" instead, where
// only the second letter, Cep, differs.
const QString kOcioso = QStringLiteral("EEEEEDE closed");

// A postal-code service on 127.0.0.1 that answers every GET with one body;
// while `retem` is set it holds the replies until libera().
class ServicoCep : public QObject {
  Q_OBJECT
 public:
  // Sent as the body of every reply; tests set it before clicking the postal-code button.
  QByteArray corpo;
  // Holds one entry per completed request: its first line up to the first CRLF, such as the GET
  // line the postal-code test compares.
  QList<QByteArray> pedidos;
  // Checked when a request completes: while true, the socket is queued in m_retidos instead of
  // being answered.
  bool retem = false;
  ServicoCep() {
    // Port 0 lets the system pick a free port. A failed QVERIFY here only returns from the
    // constructor and records the failure.
    QVERIFY(m_srv.listen(QHostAddress::LocalHost, 0));
    connect(&m_srv, &QTcpServer::newConnection, this, [this] {
      // Drains every pending connection. Parenting each socket to the server object ties its
      // lifetime to the service.
      while (QTcpSocket* s = m_srv.nextPendingConnection()) {
        s->setParent(this);
        connect(s, &QTcpSocket::readyRead, s, [this, s] {
          // Bytes are buffered per socket until the blank line that ends the headers arrives. The
          // body is never read, since the lookup sends GETs.
          m_buf[s] += s->readAll();
          if (!m_buf[s].contains("\r\n\r\n")) return;
          pedidos << m_buf[s].left(m_buf[s].indexOf("\r\n"));
          if (retem)
            m_retidos << s;
          else
            responde(s);
          // Emitted after the reply is sent or held, so a spy waiting on it knows the request is
          // already accounted for.
          emit pedido();
        });
      }
    });
    ConsultaCep::Servico sv;
    // The address uses the port chosen at listen time, which is why it is set after listen
    // succeeds.
    sv.servidor = QStringLiteral("127.0.0.1:%1").arg(m_srv.serverPort());
    // Longer than any reply the test holds back.
    sv.tempoLimiteMs = 30000;
    sv.grava();
  }
  // Nobody listens any more: the connection is refused.
  void fecha() { m_srv.close(); }
  // Clearing the flag first means any request arriving after this point is answered at once.
  // std::exchange empties the held list while its sockets are answered.
  void libera() {
    retem = false;
    for (QTcpSocket* s : std::exchange(m_retidos, {})) responde(s);
  }

 signals:
  void pedido();

 private:
  void responde(QTcpSocket* s) {
    // Content-Length matches the body size and the connection is marked to close, so the client
    // can read the reply to its end.
    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\nContent-Length: " +
             QByteArray::number(corpo.size()) + "\r\n\r\n" + corpo);
    // Closes once the written reply has gone out, ending the exchange from the server side.
    s->disconnectFromHost();
  }

  QTcpServer m_srv;
  // One buffer per socket; entries are not removed when a socket finishes.
  QHash<QTcpSocket*, QByteArray> m_buf;
  QList<QTcpSocket*> m_retidos;
};

// Street, type, district, city, state, postal code as shown, name.
QStringList endereco(FrmCliente* f) {
  // displayText keeps the mask's blanks, so an empty postal code reads "_____-___" rather than an
  // empty string.
  CamposCliente* c = f->campos;
  return {c->txtLogradouro->text(), c->cboTipo->currentText(), c->txtBairro->text(), c->txtCidade->text(),
          c->cboUF->currentText(),  c->mskCEP->displayText(),  c->txtNome->text()};
}

}  // namespace

// QtTest runs each private slot as a test, with init before it and cleanup after it; each *_data
// slot supplies rows for the slot of the same name.
class TstCliente : public QObject {
  Q_OBJECT
 private slots:
  // Clears recorded boxes, so takeShown in a test sees only that test's messages.
  void init() { MessageBox::clear(); }
  void cleanup() {
    // Drops queued dialog steps that a test did not consume, so they cannot answer a dialog in the
    // next test.
    descartaPassos(this);
    // The main window stays open; every other form is closed.
    for (QWidget* w : FormRegistry::openForms())
      if (w->objectName() != WindowName::MDIPrincipal.latin1()) w->close();
    // Forms closed with deferred deletion are destroyed here, before the next test opens its own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void adding_data() {
    QTest::addColumn<QString>("telefone");
    QTest::addColumn<QString>("guardado");
    QTest::addColumn<QString>("nascimento");  // typed digits
    QTest::addColumn<QVariant>("dataGuardada");
    QTest::addColumn<QString>("cep");
    QTest::addColumn<QString>("cepGuardado");
    // Nine digits take the longer mask: 912345678 becomes 91234-5678. The birth date 15031980 is
    // stored as 1980-03-15.
    QTest::newRow("nine digits, birth date") << "912345678"
                                             << "91234-5678"
                                             << "15031980" << QVariant(QStringLiteral("1980-03-15")) << "01310100"
                                             << "01310-100";
    // A blank inside the digits is dropped. An empty postal code is stored as its mask text,
    // "_____-___".
    QTest::newRow("eight digits with a blank, no date, no code") << "3333 4444"
                                                                 << "3333-4444"
                                                                 << "" << QVariant() << ""
                                                                 << "_____-___";
    // An impossible date such as 31/02/1980 is stored as Null. The partial code 0131 fills only
    // the first four slots.
    QTest::newRow("impossible date, area code kept as typed") << "(11) 3333-4444"
                                                              << "(11) 3333-4444"
                                                              << "31021980" << QVariant() << "0131"
                                                              << "0131_-___";
  }
  void adding() {
    QFETCH(QString, telefone);
    QFETCH(QString, guardado);
    QFETCH(QString, nascimento);
    QFETCH(QVariant, dataGuardada);
    QFETCH(QString, cep);
    QFETCH(QString, cepGuardado);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    // Keys 1 and 9 are seeded, so the new client's expected key of 10 is one above the highest
    // key, not the row count plus one.
    linhaCliente(QStringLiteral("1111-1111"), QStringLiteral("A")).com("cli_ID", 1).insere();
    linhaCliente(QStringLiteral("2222-2222"), QStringLiteral("B")).com("cli_ID", 9).insere();
    FrmCliente* f = abre();
    QVERIFY(f);
    QCOMPARE(estado(f), kOcioso);
    QTest::mouseClick(f->btnIncluir, Qt::LeftButton);
    QCOMPARE(estado(f), QStringLiteral("DEDDDEE open"));
    // Incluir moves focus to the telephone box and sets the defaults that the next checks read.
    QCOMPARE(f->focusWidget(), f->campos->mskTelefone);
    QCOMPARE(f->campos->cboTipo->currentText(), QStringLiteral("RUA"));
    QCOMPARE(f->campos->cboUF->currentText(), QStringLiteral("SP"));
    QCOMPARE(f->campos->cboTipo->count(), 42);
    preenche(f, telefone, QStringLiteral("maria"), QStringLiteral("das flores"), QStringLiteral("12b"));
    QCOMPARE(f->campos->mskTelefone->text(), guardado);
    // The name and the house number come back upper-cased (12b is stored as 12B), while the e-mail
    // is stored lower-cased.
    QCOMPARE(f->campos->txtNome->text(), QStringLiteral("MARIA"));
    typeText(f->campos->txtEmail, QStringLiteral("Maria@Exemplo.COM"));
    f->campos->mskCEP->setFocus();
    // Moving the cursor to the start without selecting makes the typed digits fill the mask from
    // its first slot.
    f->campos->mskCEP->home(false);
    QTest::keyClicks(f->campos->mskCEP, cep);
    f->campos->mskData_Nasc->setFocus();
    f->campos->mskData_Nasc->home(false);
    QTest::keyClicks(f->campos->mskData_Nasc, nascimento);
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    QCOMPARE(textos(MessageBox::takeShown()), QStringList{QStringLiteral("Cliente cadastrado com sucesso")});
    QCOMPARE(f->txtCodigo->text(), QStringLiteral("10"));
    QCOMPARE(coluna(10, "cli_Telefone").toString(), guardado);
    QCOMPARE(coluna(10, "cli_Nome").toString(), QStringLiteral("MARIA"));
    QCOMPARE(coluna(10, "cli_Numero").toString(), QStringLiteral("12B"));
    QCOMPARE(coluna(10, "cli_Email").toString(), QStringLiteral("maria@exemplo.com"));
    QCOMPARE(coluna(10, "cli_CEP").toString(), cepGuardado);
    const QVariant data = coluna(10, "cli_Data_Nasc");
    // Nullness is compared on its own first, because an expected Null has no text to compare.
    QCOMPARE(data.isNull(), dataGuardada.isNull());
    if (!dataGuardada.isNull()) QCOMPARE(data.toString(), dataGuardada.toString());
    // Empty boxes store the empty text, never Null.
    QCOMPARE(coluna(10, "cli_Complemento"), QVariant(QStringLiteral("")));
    // A new row leaves the sync flag Null; an edit sets it to "S" in editAndDeleteByKey.
    QVERIFY(coluna(10, "fl_sincroniza").isNull());
    // After a save the fields close and only the Cep letter differs from the idle state.
    QCOMPARE(estado(f), QStringLiteral("EDEEEDE closed"));
  }

  void requiredInOrder_data() {
    QTest::addColumn<QStringList>("preenchidos");  // telefone, nome, logradouro, numero; tipo emptied when "-tipo"
    QTest::addColumn<QString>("aviso");
    QTest::addColumn<QString>("foco");
    // The checks run in a fixed order: telephone, name, street type, street, number. Only the
    // first gap is reported and gets the focus.
    QTest::newRow("nothing") << QStringList{} << "Informe o telefone do cliente!!!"
                             << "mskTelefone";
    QTest::newRow("telephone only") << QStringList{"tel"} << "Informe o nome do cliente!!!"
                                    << "txtNome";
    QTest::newRow("street type emptied") << QStringList{"tel", "nome", "-tipo"} << "Informe o tipo do logradouro!!!"
                                         << "cboTipo";
    QTest::newRow("no street") << QStringList{"tel", "nome"} << "Informe o logradouro!!!"
                               << "txtLogradouro";
    QTest::newRow("no number") << QStringList{"tel", "nome", "rua"} << "Informe o numero da residencia!!!"
                               << "txtNumero";
  }
  void requiredInOrder() {
    QFETCH(QStringList, preenchidos);
    QFETCH(QString, aviso);
    QFETCH(QString, foco);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    FrmCliente* f = abre();
    QVERIFY(f);
    QTest::mouseClick(f->btnIncluir, Qt::LeftButton);
    if (preenchidos.contains("tel")) typeText(f->campos->mskTelefone, QStringLiteral("33334444"));
    if (preenchidos.contains("nome")) typeText(f->campos->txtNome, QStringLiteral("ANA"));
    if (preenchidos.contains("rua")) typeText(f->campos->txtLogradouro, QStringLiteral("X"));
    // The street-type combo is editable, so setting empty edit text leaves it without a type while
    // the earlier fields are filled.
    if (preenchidos.contains("-tipo")) f->campos->cboTipo->setEditText(QString());
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    QCOMPARE(textos(MessageBox::takeShown()), QStringList{aviso});
    // The focus check is by object name, so the row's "foco" value must match the widget's
    // objectName.
    QCOMPARE(QApplication::focusWidget()->objectName(), foco);
    // A refused save writes nothing.
    QCOMPARE(clientes(), 0);
  }

  // No two clients share a telephone: on leaving the box while adding or
  // editing, and again inside the save's transaction.
  void duplicateTelephone_data() {
    QTest::addColumn<int>("editado");  // 0: adding
    QTest::addColumn<QString>("telefone");
    QTest::addColumn<bool>("saindo");  // leaves the box by Tab, else saves at once with Enter
    QTest::addColumn<bool>("duplicado");
    // 11112222 typed through the mask matches the stored 1111-2222, as does the already-hyphenated
    // 1111-2222.
    QTest::newRow("adding, leaving") << 0 << "11112222" << true << true;
    QTest::newRow("adding, saving") << 0 << "1111-2222" << false << true;
    QTest::newRow("adding, new number") << 0 << "55556666" << true << false;
    QTest::newRow("editing, another's number, leaving") << 2 << "11112222" << true << true;
    QTest::newRow("editing, another's number, saving") << 2 << "11112222" << false << true;
    // Editing key 2 and retyping its own number is not a duplicate, because the client's own row
    // does not count.
    QTest::newRow("editing, keeps its own") << 2 << "33334444" << true << false;
  }
  void duplicateTelephone() {
    QFETCH(int, editado);
    QFETCH(QString, telefone);
    QFETCH(bool, saindo);
    QFETCH(bool, duplicado);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    linhaCliente(QStringLiteral("1111-2222"), QStringLiteral("ANA")).com("cli_ID", 1).insere();
    linhaCliente(QStringLiteral("3333-4444"), QStringLiteral("BIA")).com("cli_ID", 2).insere();
    FrmCliente* f = abre();
    QVERIFY(f);
    if (editado) {
      // The pick dialog is modal, so the choice of key 2 is queued before the click that opens it.
      naSelecao(this, editado);
      QTest::mouseClick(f->btnEditar, Qt::LeftButton);
      // Activation comes back from the pick dialog, so the telephone box gets real focus-out
      // events for the leave check.
      f->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(f));
      QCOMPARE(f->campos->txtNome->text(), QStringLiteral("BIA"));
      f->campos->mskTelefone->setFocus();
      // Cleared, so the typed digits replace the old number instead of merging with it.
      f->campos->mskTelefone->clear();
    } else {
      QTest::mouseClick(f->btnIncluir, Qt::LeftButton);
      typeText(f->campos->txtNome, QStringLiteral("CAIO"));
      typeText(f->campos->txtLogradouro, QStringLiteral("X"));
      typeText(f->campos->txtNumero, QStringLiteral("1"));
      f->campos->mskTelefone->setFocus();
    }
    QTest::keyClicks(f->campos->mskTelefone, telefone);
    // A duplicate caught on leaving stops the flow there, so no save is attempted. In every other
    // row, Enter saves.
    const bool salva = !(saindo && duplicado);
    // An edit asks for confirmation before saving; Yes is queued ahead of the question.
    if (editado && salva) MessageBox::setNextAnswer(MessageBox::Yes);
    if (saindo) {
      QTest::keyClick(f->campos->mskTelefone, Qt::Key_Tab);
      // Lets the events queued by the focus change run, including the leave check and its message.
      QTest::qWait(0);
    }
    // Enter goes to whatever widget holds focus; after the Tab, that is no longer the telephone
    // box.
    if (salva) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QStringList esperado;
    // The confirmation question comes before the outcome message, so it is listed first.
    if (editado && salva) esperado << QStringLiteral("Deseja alterar o cadastro do cliente BIA ?");
    if (duplicado)
      esperado << QStringLiteral("Cliente já esta cadastrado");
    else
      esperado << (editado ? QStringLiteral("Cadastro do cliente alterado com sucesso")
                           : QStringLiteral("Cliente cadastrado com sucesso"));
    QCOMPARE(textos(MessageBox::takeShown()), esperado);
    if (duplicado) {
      // QTRY because focus returns to the telephone box through queued events.
      QTRY_COMPARE(QApplication::focusWidget(), f->campos->mskTelefone);
      QCOMPARE(clientes(), 2);
      // The edited row keeps its own number when the save is refused.
      QCOMPARE(coluna(2, "cli_Telefone").toString(), QStringLiteral("3333-4444"));
    } else {
      QCOMPARE(clientes(), editado ? 2 : 3);
    }
    // The leave check also empties the box when it finds a duplicate.
    if (saindo && duplicado) QVERIFY(f->campos->mskTelefone->text().isEmpty());
  }

  // The leave check passed, then another counter stored the number: the
  // save refuses it in its transaction and writes nothing.
  void duplicateStoredMeanwhile() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    FrmCliente* f = abre();
    QVERIFY(f);
    QTest::mouseClick(f->btnIncluir, Qt::LeftButton);
    // preenche's Tab runs the leave check while the table is still empty, so it passes.
    preenche(f, QStringLiteral("55556666"), QStringLiteral("CAIO"), QStringLiteral("X"), QStringLiteral("1"));
    // The row is inserted behind the form's back, after the leave check and before the save.
    linhaCliente(QStringLiteral("5555-6666"), QStringLiteral("OUTRO")).com("cli_ID", 1).insere();
    // Enter saves without leaving the box.
    f->campos->txtNumero->setFocus();
    QTest::keyClick(f->campos->txtNumero, Qt::Key_Return);
    QCOMPARE(textos(MessageBox::takeShown()), QStringList{QStringLiteral("Cliente já esta cadastrado")});
    QCOMPARE(clientes(), 1);
    // No key is shown, since nothing was stored.
    QVERIFY(f->txtCodigo->text().isEmpty());
  }

  // Edit and delete go by the client's key: the other rows stay as they were.
  void editAndDeleteByKey() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    linhaCliente(QStringLiteral("1111-2222"), QStringLiteral("ANA")).com("cli_ID", 1).insere();
    linhaCliente(QStringLiteral("3333-4444"), QStringLiteral("BIA"))
        .com("cli_ID", 2)
        .com("cli_Data_Nasc", "1980-03-15")
        .insere();
    FrmCliente* f = abre();
    QVERIFY(f);
    naSelecao(this, 2);
    QTest::mouseClick(f->btnEditar, Qt::LeftButton);
    QCOMPARE(f->txtCodigo->text(), QStringLiteral("2"));
    // The ISO date from the table is shown as day/month/year.
    QCOMPARE(f->campos->mskData_Nasc->text(), QStringLiteral("15/03/1980"));
    QCOMPARE(f->campos->cboTipo->currentText(), QStringLiteral("RUA"));
    QCOMPARE(f->campos->cboTipo->count(), 42);
    f->campos->mskTelefone->clear();
    // Nine digits, so the stored value takes the longer mask, 99999-8888.
    typeText(f->campos->mskTelefone, QStringLiteral("999998888"));
    MessageBox::setNextAnswer(MessageBox::Yes);
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    QCOMPARE(textos(MessageBox::takeShown()),
             (QStringList{QStringLiteral("Deseja alterar o cadastro do cliente BIA ?"),
                          QStringLiteral("Cadastro do cliente alterado com sucesso")}));
    QCOMPARE(coluna(2, "cli_Telefone").toString(), QStringLiteral("99999-8888"));
    QCOMPARE(coluna(2, "fl_sincroniza").toString(), QStringLiteral("S"));
    // The other client's row is untouched by the edit.
    QCOMPARE(coluna(1, "cli_Telefone").toString(), QStringLiteral("1111-2222"));
    QCOMPARE(estado(f), QStringLiteral("EDEEEDE closed"));

    naSelecao(this, 2);
    MessageBox::setNextAnswer(MessageBox::Yes);
    QTest::mouseClick(f->btnDeletar, Qt::LeftButton);
    QCOMPARE(textos(MessageBox::takeShown()),
             (QStringList{QStringLiteral("Deseja deletar o(a) cliente BIA ?"),
                          QStringLiteral("O cliente BIA foi deletado com sucesso!!!")}));
    QCOMPARE(clientes(), 1);
    QCOMPARE(coluna(1, "cli_Nome").toString(), QStringLiteral("ANA"));
    // After deleting, the code box is emptied and the fields close.
    QVERIFY(f->txtCodigo->text().isEmpty());
    QCOMPARE(estado(f), QStringLiteral("EDEEEDE closed"));

    // No to the question: the client stays, shown in closed fields.
    naSelecao(this, 1);
    // No answer is queued this time, so the question gets the non-Yes answer and the form reports
    // a cancel.
    QTest::mouseClick(f->btnDeletar, Qt::LeftButton);
    QCOMPARE(textos(MessageBox::takeShown()),
             (QStringList{QStringLiteral("Deseja deletar o(a) cliente ANA ?"), QStringLiteral(" Operação cancelada")}));
    QCOMPARE(clientes(), 1);
    QCOMPARE(f->campos->txtNome->text(), QStringLiteral("ANA"));
    QCOMPARE(estado(f), QStringLiteral("EDEEEDE closed"));
  }

  void emptyTable() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    FrmCliente* f = abre();
    QVERIFY(f);
    // With no rows, Editar and Deletar each show the same message and never open the pick dialog,
    // so no choice is queued.
    QTest::mouseClick(f->btnEditar, Qt::LeftButton);
    QTest::mouseClick(f->btnDeletar, Qt::LeftButton);
    QCOMPARE(textos(MessageBox::takeShown()), (QStringList{QStringLiteral("Não existem clientes cadastrado"),
                                                           QStringLiteral("Não existem clientes cadastrado")}));
    // Both refusals leave the form in its idle state.
    QCOMPARE(estado(f), kOcioso);
  }

  // The pick dialog's two cancels after Editar and after Deletar.
  void pickCancelled_data() {
    QTest::addColumn<bool>("porEditar");
    QTest::addColumn<int>("como");  // 0: close picture, -1: Command1
    QTest::addColumn<QString>("depois");
    QTest::newRow("Editar, close picture") << true << 0 << "EDEEEDE closed";
    // This is the only row with a different result: the Command1 cancel after Editar leaves the
    // first letter D and the second E.
    QTest::newRow("Editar, Command1") << true << -1 << "DEEEEDE closed";
    QTest::newRow("Deletar, close picture") << false << 0 << "EDEEEDE closed";
    QTest::newRow("Deletar, Command1") << false << -1 << "EDEEEDE closed";
  }
  void pickCancelled() {
    QFETCH(bool, porEditar);
    QFETCH(int, como);
    QFETCH(QString, depois);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    linhaCliente(QStringLiteral("1111-2222"), QStringLiteral("ANA")).com("cli_ID", 1).insere();
    FrmCliente* f = abre();
    QVERIFY(f);
    // 0 and -1 are the two cancel paths named at naSelecao.
    naSelecao(this, como);
    QTest::mouseClick(porEditar ? f->btnEditar : f->btnDeletar, Qt::LeftButton);
    QCOMPARE(estado(f), depois);
    // Every cancel puts the default button and the focus back on Incluir, leaves the name empty
    // and shows no message.
    QVERIFY(f->btnIncluir->isDefault());
    QCOMPARE(f->focusWidget(), f->btnIncluir);
    QVERIFY(f->campos->txtNome->text().isEmpty());
    QCOMPARE(textos(MessageBox::takeShown()), QStringList());
  }

  // The postal-code button asks the service itself for the code typed in
  // the register (no other window opens) and writes the reply into the
  // register's own boxes.
  void postalCode_data() {
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QByteArray>("corpo");    // empty: nobody answers
    QTest::addColumn<QStringList>("campos");  // street, type, district, city, state, postal code
    QTest::addColumn<bool>("preto");          // the postal code turned black
    QTest::addColumn<QString>("caixa");       // the box shown, "" for none
    QTest::addColumn<int>("estilo");
    QTest::addColumn<int>("pedidos");
    const QByteArray completa =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><webservicecep><resultado_txt>sucesso - cep completo"
        "</resultado_txt><uf>rj</uf><cidade>RIO DE JANEIRO</cidade><bairro>copacabana</bairro>"
        "<tipo_logradouro>Avenida</tipo_logradouro><logradouro>NOSSA SENHORA DE COPACABANA</logradouro>"
        "</webservicecep>";
    // What the boxes hold when nothing is written: the Incluir defaults plus the typed code.
    const QStringList nada = {"", "RUA", "", "", "SP", "02202-000"};
    // A complete reply fills every box. Words come back title-cased, with "de" kept lower-case
    // ("RIO DE JANEIRO" becomes "Rio de Janeiro"), and the state is upper-cased (rj becomes RJ).
    QTest::newRow("complete")
        << "02202000" << completa
        << QStringList{"Nossa Senhora de Copacabana", "Avenida", "Copacabana", "Rio de Janeiro", "RJ", "02202-000"}
        << true << "" << 0 << 1;
    // A reply with a different result text still fills the boxes it carries, but leaves the code
    // in its red test colour.
    QTest::newRow("other result: boxes written, code left as it was")
        << "38400000"
        << QByteArray(
               "<webservicecep><uf>mg</uf><resultado_txt>sucesso - cep unico</resultado_txt>"
               "<cidade>UBERLANDIA</cidade></webservicecep>")
        << QStringList{"", "RUA", "", QString::fromUtf8("Uberlandia"), "MG", "38400-000"} << false << "" << 0 << 1;
    // An empty bairro element leaves the district box as it was, and the not-found box appears
    // even though city and state were written.
    QTest::newRow("element without content: what came before stays")
        << "24020000" << QByteArray("<webservicecep><uf>RJ</uf><cidade>NITEROI</cidade><bairro/></webservicecep>")
        << QStringList{"", "RUA", "", "Niteroi", "RJ", "24020-000"} << false << QString::fromUtf8("CEP não Encontrado.")
        << int(MessageBox::Information) << 1;
    // An empty body makes the test close the server, so the connection is refused and no request
    // is recorded.
    QTest::newRow("no service") << "02202000" << QByteArray() << nada << false
                                << QString::fromUtf8("CEP não Encontrado.") << int(MessageBox::Information) << 0;
    // Four digits fail the length check before any request. text() drops the mask's blanks, so the
    // code reads "0131-".
    QTest::newRow("four digits ask nothing")
        << "0131" << completa << QStringList{"", "RUA", "", "", "SP", "0131-"} << false
        << QString::fromUtf8("Digite o CEP com 8 Digitos e apenas Números.") << int(MessageBox::Exclamation) << 0;
  }
  void postalCode() {
    QFETCH(QString, digitado);
    QFETCH(QByteArray, corpo);
    QFETCH(QStringList, campos);
    QFETCH(bool, preto);
    QFETCH(QString, caixa);
    QFETCH(int, estilo);
    QFETCH(int, pedidos);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    ServicoCep servico;
    servico.corpo = corpo;
    // Closing the server after its address is registered makes the lookup meet a refused
    // connection.
    if (corpo.isEmpty()) servico.fecha();
    FrmCliente* f = abre();
    QVERIFY(f);
    QTest::mouseClick(f->btnIncluir, Qt::LeftButton);
    f->campos->mskCEP->setFocus();
    f->campos->mskCEP->home(false);
    QTest::keyClicks(f->campos->mskCEP, digitado);
    QPalette vermelho = f->campos->mskCEP->palette();
    vermelho.setColor(QPalette::Text, Qt::red);
    // Painted red by the test, so the final colour shows whether the form itself turned the code
    // black.
    f->campos->mskCEP->setPalette(vermelho);
    QTest::mouseClick(f->btnCep, Qt::LeftButton);
    // The lookup runs inside the register; no separate postal-code window is opened.
    QVERIFY(!RetornaFormulario(WindowName::frmCep_Ped_Cad_Cli));
    // Waits until the form finishes the lookup, whatever its outcome.
    QTRY_VERIFY(!f->consultandoCep());
    QCOMPARE(servico.pedidos.size(), pedidos);
    // The request carries the typed digits without the mask's hyphen.
    if (pedidos) QCOMPARE(servico.pedidos[0], "GET /web_cep.php?cep=" + digitado.toLatin1() + "&formato=xml HTTP/1.1");
    CamposCliente* c = f->campos;
    const QStringList tela = {c->txtLogradouro->text(), c->cboTipo->currentText(), c->txtBairro->text(),
                              c->txtCidade->text(),     c->cboUF->currentText(),   c->mskCEP->text()};
    QCOMPARE(tela, campos);
    QCOMPARE(c->mskCEP->palette().color(QPalette::Text), preto ? QColor(Qt::black) : QColor(Qt::red));
    const auto boxes = MessageBox::takeShown();
    if (caixa.isEmpty()) {
      QCOMPARE(textos(boxes), QStringList());
    } else {
      QCOMPARE(textos(boxes), QStringList{caixa});
      // Only checked when a box is expected: its title must be the application's and its style
      // must come from the row.
      QCOMPARE(boxes[0].title, QStringLiteral("Frumento"));
      QCOMPARE(boxes[0].style, estilo);
    }
  }

  // A lookup still waiting when the record on screen changes is dropped:
  // its reply, let through only afterwards, writes nothing into the client
  // now shown, and the hourglass is gone at once.
  void lateReplyWritesNothing_data() {
    QTest::addColumn<QString>("acao");
    QTest::addColumn<QStringList>("tela");
    // The second client's seeded address and name, as endereco returns them.
    const QStringList bia = {"GOIAS", "TRAVESSA", "LAPA", "CAMPINAS", "MG", "13010-000", "BIA"};
    // The Incluir defaults with an empty postal-code mask and no name.
    const QStringList limpa = {"", "RUA", "", "", "SP", "_____-___", ""};
    QTest::newRow("next client from the find window") << "localizar" << bia;
    QTest::newRow("next client by Procurar") << "procurar" << bia;
    QTest::newRow("next client by Editar") << "editar" << bia;
    QTest::newRow("Incluir clears") << "incluir" << limpa;
    QTest::newRow("Editar cancelled") << "cancelar" << limpa;
    QTest::newRow("client deleted") << "deletar" << limpa;
    // The newly saved client keeps its own typed street and code; the held reply does not
    // overwrite them.
    QTest::newRow("new client saved") << "salvar" << QStringList{"DAS PEDRAS", "RUA", "", "", "SP", "01001-000", "CID"};
  }
  void lateReplyWritesNothing() {
    QFETCH(QString, acao);
    QFETCH(QStringList, tela);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    linhaCliente(QStringLiteral("1111-2222"), QStringLiteral("ANA")).com("cli_ID", 1).insere();
    linhaCliente(QStringLiteral("3333-4444"), QStringLiteral("BIA"))
        .com("cli_ID", 2)
        .com("cli_Tipo", "TRAVESSA")
        .com("cli_Logradouro", "GOIAS")
        .com("cli_Bairro", "LAPA")
        .com("cli_Cidade", "CAMPINAS")
        .com("cli_UF", "MG")
        .com("cli_CEP", "13010-000")
        .insere();
    ServicoCep servico;
    servico.corpo =
        "<webservicecep><resultado_txt>sucesso - cep completo</resultado_txt><uf>rj</uf><cidade>NITEROI</cidade>"
        "<bairro>ICARAI</bairro><tipo_logradouro>Avenida</tipo_logradouro><logradouro>PRAIA</logradouro>"
        "</webservicecep>";
    // Held, so the reply can be released only after the record on screen has changed.
    servico.retem = true;
    FrmCliente* f = abre();
    QVERIFY(f);
    if (acao == QLatin1String("salvar")) {
      QTest::mouseClick(f->btnIncluir, Qt::LeftButton);
      preenche(f, QStringLiteral("55556666"), QStringLiteral("CID"), QStringLiteral("DAS PEDRAS"), QStringLiteral("7"));
      f->campos->mskCEP->setFocus();
      f->campos->mskCEP->home(false);
      QTest::keyClicks(f->campos->mskCEP, QStringLiteral("01001000"));
    } else {
      // ANA shown in the closed fields; her code is looked up.
      escolheNaSelecao(this, WindowName::frmLocalizar_Cliente, 1);
      QTest::mouseClick(f->btnProcurar1, Qt::LeftButton);
      QCOMPARE(f->campos->txtNome->text(), QStringLiteral("ANA"));
    }
    // The spy must exist before the click, or a fast request could go unseen.
    QSignalSpy pedido(&servico, &ServicoCep::pedido);
    QTest::mouseClick(f->btnCep, Qt::LeftButton);
    QVERIFY(pedido.wait(30000));
    QVERIFY(f->consultandoCep());
    // While the reply is held, the form reports a lookup in progress and shows the wait cursor.
    QCOMPARE(f->cursor().shape(), Qt::WaitCursor);

    if (acao == QLatin1String("localizar")) {
      // Reuses the registered find dialog, shown without a queued step, and picks the row whose
      // first column is the second client's key.
      auto* d = qobject_cast<SearchDialog*>(FormRegistry::instance(WindowName::frmLocalizar_Cliente));
      QVERIFY(d);
      d->show();
      QVERIFY(QTest::qWaitForWindowActive(d));
      for (int i = 0; i < d->lstLista->rowCount(); ++i)
        if (d->lstLista->text(i, 0) == QLatin1String("2")) d->lstLista->setCurrentRow(i);
      QTest::keyClick(d->lstLista, Qt::Key_Return);
    } else if (acao == QLatin1String("procurar")) {
      escolheNaSelecao(this, WindowName::frmLocalizar_Cliente, 2);
      QTest::mouseClick(f->btnProcurar1, Qt::LeftButton);
    } else if (acao == QLatin1String("editar")) {
      naSelecao(this, 2);
      QTest::mouseClick(f->btnEditar, Qt::LeftButton);
    } else if (acao == QLatin1String("incluir")) {
      QTest::mouseClick(f->btnIncluir, Qt::LeftButton);
    } else if (acao == QLatin1String("cancelar")) {
      naSelecao(this, -1);
      QTest::mouseClick(f->btnEditar, Qt::LeftButton);
    } else if (acao == QLatin1String("deletar")) {
      naSelecao(this, 1);
      MessageBox::setNextAnswer(MessageBox::Yes);
      QTest::mouseClick(f->btnDeletar, Qt::LeftButton);
    } else if (acao == QLatin1String("salvar")) {
      QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
      // The two seeded rows plus the new one, proving the save went through while the lookup was
      // pending.
      QCOMPARE(clientes(), 3);
    }
    QCOMPARE(endereco(f), tela);
    // The wait cursor is gone as soon as the record changes, even though the reply is still held.
    QCOMPARE(f->cursor().shape(), Qt::ArrowCursor);

    // The held reply goes out only now, after the change.
    servico.libera();
    QTRY_VERIFY(!f->consultandoCep());
    QCOMPARE(endereco(f), tela);
    QCOMPARE(f->cursor().shape(), Qt::ArrowCursor);
    // The dropped reply also raises no not-found box.
    QVERIFY(!textos(MessageBox::takeShown()).contains(QStringLiteral("CEP não Encontrado.")));
  }
};

FRUMENTO_TEST_MAIN(TstCliente)
#include "tst_cliente.moc"
