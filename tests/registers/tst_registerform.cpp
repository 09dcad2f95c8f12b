/*
 * Tests the shared register base through a small register built only for these tests, storing
 * delivery people in TB_Entregador. FrmTeste builds three boxes, describes them to declara as
 * fields and a unique name, and then loads the form. The tests drive it with clicks and keys, and
 * read back the message boxes and the stored rows. The last test opens the category register
 * beside it to show that each window keeps its own mode.
 */
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "core/Dados.h"
#include "pickers/SearchDialog.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "registers/FrmCategoria.h"
#include "registers/RegisterForm.h"
#include "tests/common/Linhas.h"
#include "tests/common/PassoModal.h"
#include "tests/common/TestSupport.h"
#include "ui/Controles.h"

// What the register base offers beyond the category register: several
// required fields in order, typed values stored by kind, a duplicate check
// only while adding that keeps the typed text, and a mode of its own.

namespace {

// A function-local static, so the definition passed by reference to RegisterForm outlives every
// FrmTeste built from it.
const RegisterForm::Definition& definicao() {
  static const RegisterForm::Definition d{
      .name = QStringLiteral("frmTeste"),
      .title = QStringLiteral("Teste"),
      .titleLabel = QStringLiteral("Label3"),
      .sizeTwips = QSize(8520, 4455),
      .table = {QStringLiteral("TB_Entregador"), QStringLiteral("ent_ID"), QString()},
      .texts = {.incluido = QStringLiteral("Entregador cadastrado com sucesso")},
      .focusIncluirAfterInsert = false,
  };
  return d;
}

class FrmTeste : public RegisterForm {
 public:
  // The boxes are created and placed in the grid before declara describes them, and Form_Load runs
  // only after the declaration.
  FrmTeste() : RegisterForm(definicao()) {
    txtNome = caixaTexto(this, "txtNome");
    mskTelefone = caixaTexto(this, "mskTelefone");
    txtData = caixaTexto(this, "txtData");
    grade()->addWidget(txtNome, 0, 0);
    grade()->addWidget(mskTelefone, 1, 0);
    grade()->addWidget(txtData, 2, 0);
    using Tipo = Registro::Tipo;
    // The fields are listed in the order the required checks run: name, then phone. The date has
    // no message, so it is optional. It is declared as Data, so "05/11/2024" is stored as
    // "2024-11-05".
    declara({
        .fields = {{txtNome, QStringLiteral("ent_Nome"), Tipo::Texto, KeyFilter::Family::Upper,
                    QStringLiteral("Informe o nome do Entregador!!!"), 0xC0FFFF},
                   {mskTelefone, QStringLiteral("ent_Telefone"), Tipo::Texto, std::nullopt,
                    QStringLiteral("Informe o telefone!!!")},
                   {txtData, QStringLiteral("ent_data"), Tipo::Data}},
        .uniques = {{txtNome, QStringLiteral("Entregador já esta cadastrado"), true, false}},
        .nameBox = txtNome,
        .focusAdding = mskTelefone,
        .focusEditing = txtNome,
    });
    Form_Load();
  }
  QLineEdit* txtNome;
  QLineEdit* mskTelefone;
  QLineEdit* txtData;
};

// Returns null if the window never becomes active, so each test guards it with QVERIFY.
FrmTeste* abreTeste() {
  auto* f = new FrmTeste;
  f->show();
  return QTest::qWaitForWindowActive(f) ? f : nullptr;
}

}  // namespace

class TstRegisterForm : public QObject {
  Q_OBJECT
 private slots:
  void init() { MessageBox::clear(); }
  void cleanup() {
    descartaPassos(this);
    for (QWidget* w : FormRegistry::openForms()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void requiredFieldsInOrderAndStoredValues() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    // An existing row with key 4 makes the new key 4 plus 1, which is 5.
    linhaEntregador(4, QStringLiteral("ANA"), QString()).insere();
    FrmTeste* f = abreTeste();
    QVERIFY(f);
    QTest::mouseClick(f->btnIncluir, Qt::LeftButton);
    QCOMPARE(f->focusWidget(), f->mskTelefone);
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    // The name is checked before the phone, even though focus started on the phone box.
    QCOMPARE(textos(MessageBox::takeShown()), QStringList{QStringLiteral("Informe o nome do Entregador!!!")});
    QCOMPARE(f->focusWidget(), f->txtNome);
    typeText(f->txtNome, QStringLiteral("josé"));
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    QCOMPARE(textos(MessageBox::takeShown()), QStringList{QStringLiteral("Informe o telefone!!!")});
    QCOMPARE(f->focusWidget(), f->mskTelefone);
    // The phone box keeps the letter in lowercase, while the name is stored in capitals.
    typeText(f->mskTelefone, QStringLiteral("9999-0000 r"));
    typeText(f->txtData, QStringLiteral("05/11/2024"));
    QTest::keyClick(f->txtData, Qt::Key_Return);
    QCOMPARE(textos(MessageBox::takeShown()), QStringList{QStringLiteral("Entregador cadastrado com sucesso")});
    QCOMPARE(f->txtCodigo->text(), QStringLiteral("5"));
    Recordset rs(QStringLiteral("SELECT * FROM TB_Entregador WHERE ent_ID = 5"), {});
    QCOMPARE(rs.text(QStringLiteral("ent_Nome")), QStringLiteral("JOSÉ"));
    QCOMPARE(rs.text(QStringLiteral("ent_Telefone")), QStringLiteral("9999-0000 r"));
    QCOMPARE(rs.text(QStringLiteral("ent_data")), QStringLiteral("2024-11-05"));
    // The focus stays where it was (the box is closed now).
    QVERIFY(f->focusWidget() != f->btnIncluir);
  }

  void duplicateOnlyWhileAddingKeepsTheText() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    linhaEntregador(1, QStringLiteral("ANA"), QString()).insere();
    FrmTeste* f = abreTeste();
    QVERIFY(f);
    QTest::mouseClick(f->btnIncluir, Qt::LeftButton);
    f->txtNome->setFocus();
    typeText(f->txtNome, QStringLiteral("ana"));
    QTest::keyClick(f->txtNome, Qt::Key_Tab);
    QCOMPARE(textos(MessageBox::takeShown()), QStringList{QStringLiteral("Entregador já esta cadastrado")});
    // Unlike the product register, which erases a duplicate, the typed name is kept here, already
    // in capitals.
    QCOMPARE(f->txtNome->text(), QStringLiteral("ANA"));
    QTRY_COMPARE(f->focusWidget(), f->txtNome);
    // Saved anyway: checked again inside the save, nothing written.
    f->mskTelefone->setText(QStringLiteral("1"));
    QTest::keyClick(f->txtNome, Qt::Key_Return);
    QCOMPARE(textos(MessageBox::takeShown()), QStringList{QStringLiteral("Entregador já esta cadastrado")});
    QCOMPARE(ValorUnico(QStringLiteral("SELECT count(*) FROM TB_Entregador")).toInt(), 1);
    QVERIFY(f->txtCodigo->text().isEmpty());
    // The rejected save leaves the form editing, with Salvar and the fields still enabled.
    QVERIFY(f->btnSalvar->isEnabled() && f->fraCodigo->isEnabled());
  }

  // Editar in the category register does not turn another register's next
  // save into an update.
  void eachWindowHasItsMode() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    linhaCategoria(QStringLiteral("PIZZAS")).insere();
    FrmTeste* f = abreTeste();
    QVERIFY(f);
    QTest::mouseClick(f->btnIncluir, Qt::LeftButton);
    auto* cat = qobject_cast<FrmCategoria*>(FormRegistry::instance(WindowName::frmCategoria));
    QVERIFY(cat);
    cat->show();
    naJanela<SearchDialog>(this, WindowName::frmSelecionar_Categoria, [](SearchDialog* d) { fechaPelaImagem(d); });
    QTest::mouseClick(cat->btnEditar, Qt::LeftButton);
    QCOMPARE(cat->intModoCadastro(), qint16(1));
    QCOMPARE(f->intModoCadastro(), qint16(0));
    // The test register is still adding, and varInclusao reads 1. The empty table then gives the
    // saved row key 1.
    QCOMPARE(f->varInclusao(), QVariant(1));
    f->txtNome->setText(QStringLiteral("BIA"));
    f->mskTelefone->setText(QStringLiteral("2"));
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    QCOMPARE(textos(MessageBox::takeShown()), QStringList{QStringLiteral("Entregador cadastrado com sucesso")});
    QCOMPARE(ValorUnico(QStringLiteral("SELECT ent_Nome FROM TB_Entregador WHERE ent_ID = 1")).toString(),
             QStringLiteral("BIA"));
  }
};

FRUMENTO_TEST_MAIN(TstRegisterForm)
#include "tst_registerform.moc"
