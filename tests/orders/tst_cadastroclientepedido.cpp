/*
 * Drives the client registration window of the order screen through Qt Test. Each test starts the
 * program, builds a bare form named frmPedido that carries the order's client boxes, opens the
 * registration window through the form registry, and then types, clicks or closes the window as an
 * operator would. Results are read back from three places: the boxes recorded by MessageBox,
 * TB_Cliente on the auxiliary connection, and the texts left in the frmPedido boxes. The tests
 * cover opening, saving and copying the client into the order, required fields, duplicate
 * telephones, closing without saving, letter case and control characters.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/CadastroCliente.h"
#include "core/Dados.h"
#include "core/Globals.h"
#include "core/Texto.h"
#include "orders/FrmCad_Cli_Ped.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "tests/common/TestSupport.h"
#include "ui/Controles.h"
#include "ui/Formularios.h"

namespace {

// Object names of the client boxes that frmPedido carries, in the order textos() reports them.
// Only txtObservacao becomes a multi-line box; every other name becomes a single-line edit.
const QStringList kCaixasPedido = {"mskTelefone", "txtNome",        "txtTipo",      "txtLogradouro",
                                   "txtNumero",   "txtComplemento", "txtBairro",    "txtCidade",
                                   "txtUF",       "txtCep",         "txtObservacao"};

// Stands for the order window: a loaded window named frmPedido with its
// client boxes.
class PedidoFicticio : public Form {
 public:
  // Creates one child per name, then writes the given telephone into mskTelefone. The opening test
  // expects that telephone, 93456-7890, to appear in the registration window's own telephone box.
  explicit PedidoFicticio(const QString& telefone) : Form(QStringLiteral("frmPedido")) {
    for (const QString& n : kCaixasPedido) {
      // txtObservacao must be a QPlainTextEdit because textos() reads it with toPlainText. The
      // other names must be QLineEdits because caixa() searches only for that type.
      QWidget* w = n == QStringLiteral("txtObservacao") ? static_cast<QWidget*>(new QPlainTextEdit(this))
                                                        : static_cast<QWidget*>(new QLineEdit(this));
      w->setObjectName(n);
    }
    // This works because mskTelefone was just created as a QLineEdit. An empty telephone leaves
    // the box empty, which the stored-telephone test relies on.
    caixa("mskTelefone")->setText(telefone);
  }
  // findChild for QLineEdit returns null for txtObservacao and for any name that is not in the
  // list.
  QLineEdit* caixa(const QString& n) { return findChild<QLineEdit*>(n); }
  // Takes a snapshot of every box in kCaixasPedido order. Tests compare a snapshot taken before an
  // action with one taken after it to show the order was left untouched, or compare it with the
  // expected upper-cased client texts after a save.
  QStringList textos() {
    QStringList t;
    for (const QString& n : kCaixasPedido)
      t << (n == QStringLiteral("txtObservacao") ? findChild<QPlainTextEdit*>(n)->toPlainText() : caixa(n)->text());
    return t;
  }
};

// Takes the window from the registry, shows it and waits until it is the active window, because
// the focus checks and the typed keys need an active window. It returns null when the registry has
// no FrmCad_Cli_Ped or activation times out, so every caller QVERIFYs the result.
FrmCad_Cli_Ped* abreCadastro() {
  auto* cad = qobject_cast<FrmCad_Cli_Ped*>(FormRegistry::instance(WindowName::frmCad_Cli_Ped));
  if (!cad) return nullptr;
  cad->show();
  if (!QTest::qWaitForWindowActive(cad)) return nullptr;
  return cad;
}

// Types into a box as the operator does: focus, keys, then Tab away.
void digita(QWidget* caixa, const QString& texto) {
  // Focus is set first so that the box's own leave handling runs on it, as the telephone check in
  // storedTelephoneIsRefusedOnLeavingTheBox needs.
  caixa->setFocus();
  typeText(caixa, texto);
}

// Fills the name, street and number, which requiredFields shows are required besides the
// telephone. This way a save in the other tests fails only for the reason under test.
void preencheEndereco(FrmCad_Cli_Ped* cad) {
  digita(cad->txtNome, QStringLiteral("ana"));
  digita(cad->txtLogradouro, QStringLiteral("das flores"));
  digita(cad->txtNumero, QStringLiteral("10"));
}

// The where text is pasted into the SQL, while p carries any bound values. The default 1=1 counts
// every client.
int clientes(const QString& where = QStringLiteral("1=1"), const QVariantList& p = {}) {
  return ValorUnico(QStringLiteral("SELECT count(*) FROM TB_Cliente WHERE ") + where, p, kCnAuxiliar).toInt();
}

}  // namespace

class TstCadastroClientePedido : public QObject {
  Q_OBJECT
 private slots:
  // Qt runs init before every test function and every data row, so boxes left over from an earlier
  // row never reach shown() or takeShown().
  void init() { MessageBox::clear(); }

  // Setting 16 holds the configured state. Lower-case rj still selects RJ, while an empty value or
  // an unknown state falls back to SP.
  void opensWithItsListsAndTheOrdersTelephone_data() {
    QTest::addColumn<QString>("ufConfigurada");
    QTest::addColumn<QString>("uf");
    QTest::newRow("configured state") << "rj"
                                      << "RJ";
    QTest::newRow("none configured") << ""
                                     << "SP";
    QTest::newRow("no such state") << "XX"
                                   << "SP";
  }
  void opensWithItsListsAndTheOrdersTelephone() {
    QFETCH(QString, ufConfigurada);
    QFETCH(QString, uf);
    // The row's state is passed as setting 16 before the program's main runs.
    TestProgram p({{"16", ufConfigurada}});
    QVERIFY(p.runMain());
    // The frmPedido form is created before the registration window opens, because the window's
    // telephone is expected to come from this form's mskTelefone.
    auto* pedido = new PedidoFicticio(QStringLiteral("93456-7890"));
    FrmCad_Cli_Ped* cad = abreCadastro();
    QVERIFY(cad);
    // RetornaFormulario and frmCad_Cli_Ped() must both return the window that the registry opened.
    QCOMPARE(RetornaFormulario(WindowName::frmCad_Cli_Ped), cad);
    QCOMPARE(frmCad_Cli_Ped(), cad);

    QCOMPARE(cad->mskTelefone->text(), QStringLiteral("93456-7890"));
    // There are 43 street types. FAVELA must sit right after ESTRADA and right before FAZENDA,
    // which pins the order of these three neighbours.
    QCOMPARE(cad->cboTipo->count(), 43);
    QCOMPARE(cad->cboTipo->findText(QStringLiteral("FAVELA")), cad->cboTipo->findText(QStringLiteral("ESTRADA")) + 1);
    QCOMPARE(cad->cboTipo->itemText(cad->cboTipo->findText(QStringLiteral("FAVELA")) + 1), QStringLiteral("FAZENDA"));
    QCOMPARE(cad->cboTipo->currentText(), QStringLiteral("RUA"));
    QCOMPARE(cad->cboUF->count(), 27);
    QCOMPARE(cad->cboUF->currentText(), uf);
    QVERIFY(!cad->cboTipo->isEditable() && !cad->cboUF->isEditable());
    QVERIFY(cad->txtRG->isHidden());
    QVERIFY(cad->txtCodigo->isReadOnly());
    // Focus starts on the postal-code button, and one Tab moves it to txtNome.
    QCOMPARE(cad->focusWidget(), cad->btnCep);
    QTest::keyClick(cad->btnCep, Qt::Key_Tab);
    QCOMPARE(cad->focusWidget(), cad->txtNome);
    QVERIFY(cad->btnSalvar->isDefault());
    QVERIFY(MessageBox::shown().isEmpty());
    cad->unload();
    pedido->unload();
  }

  // maiorCodigo is the highest cli_ID in the table before saving, and the new client expects
  // maiorCodigo + 1. A birth date typed as DDMMYYYY is stored as ISO text. An impossible date (31
  // February) or a partial date stores a null. The CEP gains a hyphen after its fifth digit.
  void savingStoresTheClientAndFillsTheOrder_data() {
    QTest::addColumn<int>("maiorCodigo");  // 0: empty table
    QTest::addColumn<QString>("nascimento");
    QTest::addColumn<QVariant>("dataGravada");
    QTest::addColumn<QString>("cep");
    QTest::addColumn<QString>("cepGravado");
    // This is a null QVariant of string type. The column loop below compares it by nullness and by
    // text.
    const QVariant nulo(QMetaType::fromType<QString>());
    QTest::newRow("empty table, birth date") << 0 << "25121980" << QVariant("1980-12-25") << "01310100"
                                             << "01310-100";
    QTest::newRow("after code 56, nothing more") << 56 << "" << nulo << ""
                                                 << "";
    QTest::newRow("impossible date") << 3 << "31021980" << nulo << "13010000"
                                     << "13010-000";
    QTest::newRow("partial date") << 0 << "2512" << nulo << "13010000"
                                  << "13010-000";
  }
  void savingStoresTheClientAndFillsTheOrder() {
    QFETCH(int, maiorCodigo);
    QFETCH(QString, nascimento);
    QFETCH(QVariant, dataGravada);
    QFETCH(QString, cep);
    QFETCH(QString, cepGravado);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    // With maiorCodigo 0 nothing is inserted. Otherwise rows 1 and maiorCodigo are inserted, and
    // INSERT OR IGNORE keeps a single row 1 when maiorCodigo is also 1. Each telephone is its own
    // id as text, so none of them clashes with 3456-7890.
    for (int id : {1, maiorCodigo})
      if (maiorCodigo)
        Executa("INSERT OR IGNORE INTO TB_Cliente (cli_ID, cli_Telefone) VALUES (?, ?)", {id, QString::number(id)});

    auto* pedido = new PedidoFicticio(QStringLiteral("3456-7890"));
    FrmCad_Cli_Ped* cad = abreCadastro();
    QVERIFY(cad);
    // Lower-case input with accents and an apostrophe. The stored row expects it upper-cased with
    // the accents and the apostrophe kept.
    digita(cad->txtNome, QString::fromUtf8("josé d'ávila"));
    cad->cboTipo->setFocus();
    // Typing AVE into the closed, non-editable combo uses keyboard search, which selects AVENIDA.
    QTest::keyClicks(cad->cboTipo, QStringLiteral("AVE"));
    digita(cad->txtLogradouro, QStringLiteral("das oliveiras"));
    digita(cad->txtNumero, QStringLiteral("120b"));
    digita(cad->txtComplemento, QStringLiteral("apto 3"));
    digita(cad->txtBairro, QString::fromUtf8("conceição"));
    digita(cad->txtCidade, QStringLiteral("campinas"));
    cad->cboUF->setFocus();
    QTest::keyClicks(cad->cboUF, QStringLiteral("MG"));
    digita(cad->mskCEP, cep);
    digita(cad->mskData_Nasc, nascimento);
    digita(cad->txtEmail, QStringLiteral("Ana@Exemplo.COM"));
    digita(cad->txtObservacao, QString::fromUtf8("portão azul"));
    QTest::mouseClick(cad->btnSalvar, Qt::LeftButton);

    // Saving must show exactly one information box titled Aviso. QTRY_COMPARE then keeps running
    // the event loop until the window has left the registry.
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, QStringLiteral("Cliente cadastrado com sucesso"));
    QCOMPARE(boxes[0].title, QStringLiteral("Aviso"));
    QCOMPARE(boxes[0].style, int(MessageBox::Information));
    QTRY_COMPARE(RetornaFormulario(WindowName::frmCad_Cli_Ped), nullptr);

    // The new code is one above the highest existing code: 0 gives 1, 56 gives 57, and 3 gives 4.
    const int codigo = maiorCodigo + 1;
    QSqlQuery q(cnAuxiliar());
    // SELECT * returns columns in table order, and the loop below matches them position by
    // position against esperado.
    QVERIFY(q.exec(QStringLiteral("SELECT * FROM TB_Cliente WHERE cli_ID = %1").arg(codigo)));
    QVERIFY(q.next());
    const QVariantList esperado = {codigo,
                                   "3456-7890",
                                   QString::fromUtf8("JOSÉ D'ÁVILA"),
                                   "",
                                   "AVENIDA",
                                   "DAS OLIVEIRAS",
                                   "120B",
                                   "APTO 3",
                                   QString::fromUtf8("CONCEIÇÃO"),
                                   "CAMPINAS",
                                   "MG",
                                   cepGravado,
                                   dataGravada,
                                   "ana@exemplo.com",
                                   QString::fromUtf8("PORTÃO AZUL"),
                                   QVariant(QMetaType::fromType<QString>())};
    // Each column must agree both on nullness and on text, so a null string and an empty string
    // are told apart.
    for (int i = 0; i < esperado.size(); ++i) {
      const QVariant v = q.value(i);
      QVERIFY2(v.isNull() == esperado[i].isNull() && v.toString() == esperado[i].toString(),
               qPrintable(q.record().fieldName(i) + " = " + v.toString()));
    }
    // The expected count is 1 for an empty table, 2 when maiorCodigo is 1 (row 1 plus the new
    // row), and 3 otherwise (rows 1 and maiorCodigo plus the new row).
    QCOMPARE(clientes(), maiorCodigo ? (maiorCodigo == 1 ? 2 : 3) : 1);

    // After the save, the frmPedido boxes hold the client's texts in kCaixasPedido order,
    // upper-cased like the stored row and with the formatted CEP.
    QCOMPARE(pedido->textos(), (QStringList{"3456-7890", QString::fromUtf8("JOSÉ D'ÁVILA"), "AVENIDA", "DAS OLIVEIRAS",
                                            "120B", "APTO 3", QString::fromUtf8("CONCEIÇÃO"), "CAMPINAS", "MG",
                                            cepGravado, QString::fromUtf8("PORTÃO AZUL")}));
    // The order window's lookup now finds the client by its telephone box.
    AbreConexao();
    // FormataTelefone is applied to the box text before the lookup, and exactly one row, the new
    // code, must match it.
    rsDados.Open(QStringLiteral("SELECT * FROM TB_Cliente WHERE cli_Telefone = ?"),
                 {FormataTelefone(pedido->caixa(QStringLiteral("mskTelefone"))->text())});
    QCOMPARE(rsDados.RecordCount(), 1);
    QCOMPARE(rsDados.value(QStringLiteral("cli_ID")).toInt(), codigo);
    FechaRecordset();
    pedido->unload();
  }

  // The rows show the order of the checks: telephone, then name, street and number. Boxes holding
  // only spaces count as empty. When name and number are both empty, only the name is reported.
  // foco names the box that must have focus after the warning.
  void requiredFields_data() {
    QTest::addColumn<QString>("telefone");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("logradouro");
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("aviso");
    QTest::addColumn<QString>("foco");
    QTest::newRow("nothing") << ""
                             << ""
                             << ""
                             << ""
                             << "Informe o telefone do cliente!!!"
                             << "mskTelefone";
    QTest::newRow("name and number empty") << "3333-4444"
                                           << ""
                                           << "rua"
                                           << ""
                                           << "Informe o nome do cliente!!!"
                                           << "txtNome";
    QTest::newRow("blank name") << "3333-4444"
                                << "  "
                                << "rua"
                                << "1"
                                << "Informe o nome do cliente!!!"
                                << "txtNome";
    QTest::newRow("blank telephone") << " "
                                     << "ana"
                                     << "rua"
                                     << "1"
                                     << "Informe o telefone do cliente!!!"
                                     << "mskTelefone";
    QTest::newRow("no street") << "3333-4444"
                               << "ana"
                               << ""
                               << "1"
                               << "Informe o logradouro!!!"
                               << "txtLogradouro";
    QTest::newRow("blank number") << "3333-4444"
                                  << "ana"
                                  << "rua"
                                  << " "
                                  << "Informe o numero da residencia!!!"
                                  << "txtNumero";
  }
  void requiredFields() {
    QFETCH(QString, telefone);
    QFETCH(QString, nome);
    QFETCH(QString, logradouro);
    QFETCH(QString, numero);
    QFETCH(QString, aviso);
    QFETCH(QString, foco);
    TestProgram p;
    QVERIFY(p.runMain());
    auto* pedido = new PedidoFicticio(telefone);
    FrmCad_Cli_Ped* cad = abreCadastro();
    QVERIFY(cad);
    digita(cad->txtNome, nome);
    digita(cad->txtLogradouro, logradouro);
    digita(cad->txtNumero, numero);
    // This snapshot is taken before the click. A refused save must leave the frmPedido boxes, the
    // table and the open window unchanged.
    const QStringList antes = pedido->textos();
    QTest::mouseClick(cad->btnSalvar, Qt::LeftButton);
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, aviso);
    QCOMPARE(boxes[0].title, QStringLiteral("Aviso"));
    QCOMPARE(cad->focusWidget()->objectName(), foco);
    QCOMPARE(RetornaFormulario(WindowName::frmCad_Cli_Ped), cad);
    QCOMPARE(clientes(), 0);
    QCOMPARE(pedido->textos(), antes);
    cad->unload();
    pedido->unload();
  }

  // 3333-4444 is already stored, and 33334444 is refused as well, so the check compares the
  // formatted number. A refused number leaves the box empty. A number that is not stored stays:
  // 3333 4445 is reformatted to 3333-4445, and one with an area code is kept as typed.
  void storedTelephoneIsRefusedOnLeavingTheBox_data() {
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<bool>("recusado");
    QTest::addColumn<QString>("fica");
    QTest::newRow("as stored") << "3333-4444" << true << "";
    QTest::newRow("digits only") << "33334444" << true << "";
    QTest::newRow("another number") << "3333 4445" << false << "3333-4445";
    QTest::newRow("with area code") << "(11) 3333-4444" << false << "(11) 3333-4444";
  }
  void storedTelephoneIsRefusedOnLeavingTheBox() {
    QFETCH(QString, digitado);
    QFETCH(bool, recusado);
    QFETCH(QString, fica);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    Executa("INSERT INTO TB_Cliente (cli_ID, cli_Telefone, cli_Nome) VALUES (1, '3333-4444', 'BIA')");
    // A register window left in edit mode: this window keeps its own mode.
    varInclusao = 0;
    // The window's accessors must then report inclusion 1 and mode 0, while the globals stay at 0
    // and 1.
    intModoCadastro = 1;
    auto* pedido = new PedidoFicticio(QString());
    FrmCad_Cli_Ped* cad = abreCadastro();
    QVERIFY(cad);
    QCOMPARE(varInclusao.toInt(), 0);
    QCOMPARE(intModoCadastro, qint16(1));
    QCOMPARE(cad->varInclusao().toInt(), 1);
    QCOMPARE(cad->intModoCadastro(), qint16(0));

    digita(cad->mskTelefone, digitado);
    // Tab must take focus away from the box, which runs the check. After a refusal, focus is
    // handed back to mskTelefone, and QTRY waits for that.
    QTest::keyClick(cad->mskTelefone, Qt::Key_Tab);
    QVERIFY(cad->focusWidget() != cad->mskTelefone);
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), recusado ? 1 : 0);
    QCOMPARE(cad->mskTelefone->text(), fica);
    if (recusado) {
      QCOMPARE(boxes[0].text, QStringLiteral("Cliente já esta cadastrado"));
      QCOMPARE(boxes[0].title, QStringLiteral("Aviso"));
      QCOMPARE(boxes[0].style, int(MessageBox::Information));
      QTRY_COMPARE(cad->focusWidget(), cad->mskTelefone);
      // After a refusal the cleared telephone makes a save ask for the telephone, so the count
      // stays at 1.
      preencheEndereco(cad);
      QTest::mouseClick(cad->btnSalvar, Qt::LeftButton);
      QCOMPARE(MessageBox::takeShown().value(0).text, QStringLiteral("Informe o telefone do cliente!!!"));
    }
    QCOMPARE(clientes(), 1);
    QCOMPARE(varInclusao.toInt(), 0);
    QCOMPARE(intModoCadastro, qint16(1));
    cad->unload();
    pedido->unload();
    // These globals outlive the test, so they are reset here to keep later tests out of edit mode.
    varInclusao = QVariant();
    intModoCadastro = 0;
  }

  // Typing nothing and tabbing out of the telephone box raises no box. A second connection then
  // stores 3333-9999 as client 500 before the save. The save must find it, empty the telephone
  // box, refocus it, keep the window open and store nothing.
  void telephoneStoredMeanwhileIsRefusedOnSaving() {
    TestProgram p;
    QVERIFY(p.runMain());
    auto* pedido = new PedidoFicticio(QStringLiteral("3333-9999"));
    FrmCad_Cli_Ped* cad = abreCadastro();
    QVERIFY(cad);
    digita(cad->mskTelefone, QString());
    QTest::keyClick(cad->mskTelefone, Qt::Key_Tab);
    QVERIFY(MessageBox::takeShown().isEmpty());
    preencheEndereco(cad);
    {
      // Another counter stores the same telephone before this one saves.
      QSqlDatabase outro = openSqlite(QStringLiteral("outroBalcao"), p.databaseFile());
      QVERIFY(QSqlQuery(outro).exec(
          "INSERT INTO TB_Cliente (cli_ID, cli_Telefone, cli_Nome) VALUES (500, '3333-9999', 'X')"));
      outro.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("outroBalcao"));
    const QStringList antes = pedido->textos();
    QTest::mouseClick(cad->btnSalvar, Qt::LeftButton);
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, QStringLiteral("Cliente já esta cadastrado"));
    QCOMPARE(cad->mskTelefone->text(), QString());
    QTRY_COMPARE(cad->focusWidget(), cad->mskTelefone);
    QCOMPARE(RetornaFormulario(WindowName::frmCad_Cli_Ped), cad);
    QCOMPARE(clientes(), 1);
    QCOMPARE(clientes(QStringLiteral("cli_Telefone = '3333-9999' AND cli_ID = 500")), 1);
    QCOMPARE(pedido->textos(), antes);
    cad->unload();
    pedido->unload();
  }

  // Calls insereCliente without the window. A stored telephone gives TelefoneDuplicado, a new
  // telephone gives Incluido, and a cli_ID that is already taken throws AppError.
  void insertKnowsTheUniqueTelephone() {
    TestProgram p;
    p.openDatabase();
    Executa("INSERT INTO TB_Cliente (cli_ID, cli_Telefone) VALUES (1, '3333-1111')");
    ClienteNovo c;
    c.telefone = QStringLiteral("3333-1111");
    QCOMPARE(insereCliente(2, c), Inclusao::TelefoneDuplicado);
    // The same telephone with other letter case is the same text to the table.
    c.telefone = QStringLiteral("ramal a");
    QCOMPARE(insereCliente(2, c), Inclusao::Incluido);
    c.telefone = QStringLiteral("RAMAL A");
    // Code 3 is free, so only the telephone clashes.
    QCOMPARE(insereCliente(3, c), Inclusao::TelefoneDuplicado);
    // A code already taken is no telephone problem.
    c.telefone = QStringLiteral("3333-2222");
    QVERIFY_THROWS_EXCEPTION(AppError, insereCliente(1, c));
    // Rows 1 and 2 remain. The refused call and the throwing call added nothing.
    QCOMPARE(clientes(), 2);
  }

  void closingStoresNothing_data() {
    QTest::addColumn<int>("como");
    QTest::newRow("Esc") << 0;
    QTest::newRow("Sair") << 1;
    QTest::newRow("close picture") << 2;
  }
  void closingStoresNothing() {
    QFETCH(int, como);
    TestProgram p;
    QVERIFY(p.runMain());
    auto* pedido = new PedidoFicticio(QStringLiteral("3333-7777"));
    FrmCad_Cli_Ped* cad = abreCadastro();
    QVERIFY(cad);
    preencheEndereco(cad);
    const QStringList antes = pedido->textos();
    if (como == 0) QTest::keyClick(cad->txtNumero, Qt::Key_Escape);
    if (como == 1) QTest::mouseClick(cad->btnSair, Qt::LeftButton);
    if (como == 2) {
      // The close picture appears only after the mouse is over imgClose_Over. The test therefore
      // hovers first and waits until imgClose is visible before clicking it.
      QTest::mouseMove(cad->imgClose_Over, QPoint(5, 5));
      QTRY_VERIFY(cad->imgClose->isVisible());
      QTest::mouseClick(cad->imgClose, Qt::LeftButton);
    }
    QTRY_COMPARE(RetornaFormulario(WindowName::frmCad_Cli_Ped), nullptr);
    p.openDatabase();
    QCOMPARE(clientes(), 0);
    QCOMPARE(pedido->textos(), antes);
    QVERIFY(MessageBox::shown().isEmpty());
    pedido->unload();
  }

  // City text is upper-cased, and the e-mail is lower-cased with its accents kept. The remark
  // keeps its first 144 characters, upper-cased, so 150 typed x letters end as 144 X letters.
  void typedLettersAndTheRemarkLimit() {
    TestProgram p;
    QVERIFY(p.runMain());
    FrmCad_Cli_Ped* cad = abreCadastro();
    QVERIFY(cad);
    digita(cad->txtCidade, QString::fromUtf8("são joão"));
    digita(cad->txtEmail, QString::fromUtf8("JOÃO@X.COM"));
    digita(cad->txtObservacao, QString(150, u'x'));
    QCOMPARE(cad->txtCidade->text(), QString::fromUtf8("SÃO JOÃO"));
    QCOMPARE(cad->txtEmail->text(), QString::fromUtf8("joão@x.com"));
    QCOMPARE(cad->txtObservacao->toPlainText(), QString(144, u'X'));
    cad->unload();
  }

  // Text pasted or committed by an input method loses its control
  // characters before it is stored and copied to the order; the remark
  // keeps its line breaks and tabs.
  void controlCharactersNeverReachTheClient_data() {
    QTest::addColumn<QString>("caixa");
    QTest::addColumn<QString>("coluna");
    QTest::addColumn<bool>("metodo");
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<QString>("guardado");
    // Each case runs twice, once pasted and once committed by an input method. Single-line boxes
    // lose ESC, BEL, DEL, tab, CR and LF. The remark keeps LF and tab but loses ESC and form feed.
    const struct {
      const char* nome;
      const char* caixa;
      const char* coluna;
      QString entrada;
      QString guardado;
    } casos[] = {
        {"name", "txtNome", "cli_Nome", QStringLiteral("ANA\x1b@ SOUZA\x07"), QStringLiteral("ANA@ SOUZA")},
        {"street, line break and tab", "txtLogradouro", "cli_Logradouro", QStringLiteral("DAS\tFLORES\r\n"),
         QStringLiteral("DASFLORES")},
        {"e-mail", "txtEmail", "cli_Email", QStringLiteral("ana\x1b@x\x7f.com"), QStringLiteral("ana@x.com")},
        {"remark of several lines", "txtObservacao", "cli_Observacao",
         QStringLiteral("PORTAO\tAZUL\x1b@\nFUNDOS\x1b\x0c"), QStringLiteral("PORTAO\tAZUL@\nFUNDOS")},
    };
    for (const auto& c : casos)
      for (const bool metodo : {false, true})
        QTest::addRow("%s, %s", c.nome, metodo ? "input method" : "pasted")
            << c.caixa << c.coluna << metodo << c.entrada << c.guardado;
  }
  void controlCharactersNeverReachTheClient() {
    QFETCH(QString, caixa);
    QFETCH(QString, coluna);
    QFETCH(bool, metodo);
    QFETCH(QString, entrada);
    QFETCH(QString, guardado);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    auto* pedido = new PedidoFicticio(QStringLiteral("3456-7890"));
    FrmCad_Cli_Ped* cad = abreCadastro();
    QVERIFY(cad);
    preencheEndereco(cad);
    QWidget* alvo = cad->findChild<QWidget*>(caixa);
    QVERIFY(alvo);
    // The single-line boxes are cleared first because preencheEndereco has already typed into name
    // and street. The remark starts out empty.
    if (auto* e = qobject_cast<QLineEdit*>(alvo)) e->clear();
    (metodo ? commitText : pasteText)(alvo, entrada);
    QCOMPARE(textoDe(alvo), guardado);
    QTest::mouseClick(cad->btnSalvar, Qt::LeftButton);
    QCOMPARE(MessageBox::takeShown().size(), 1);
    QTRY_COMPARE(RetornaFormulario(WindowName::frmCad_Cli_Ped), nullptr);
    // The column name from the row is pasted into the SQL. Only one client exists, so the single
    // value is that client's value.
    QCOMPARE(ValorUnico(QStringLiteral("SELECT %1 FROM TB_Cliente").arg(coluna), {}, kCnAuxiliar).toString(), guardado);
    // The order copy is checked only when frmPedido has a box with that name, and txtEmail is not
    // in kCaixasPedido.
    if (QWidget* naOrdem = controleDe(pedido, caixa)) QCOMPARE(textoDe(naOrdem), guardado);
    pedido->unload();
  }
};

FRUMENTO_TEST_MAIN(TstCadastroClientePedido)
#include "tst_cadastroclientepedido.moc"
