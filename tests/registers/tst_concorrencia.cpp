#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <functional>

#include "core/Dados.h"
#include "core/Globals.h"
#include "core/Registro.h"
#include "core/Senha.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "registers/RegisterForm.h"
#include "tests/common/Linhas.h"
#include "tests/common/PassoModal.h"
#include "tests/common/TestSupport.h"
#include "tests/registers/RegistroTeste.h"
#include "ui/Controles.h"

// Two counters on one database: the other one is a process of its own that
// saves or deletes a row while this counter's register has it open.

struct Registro_ {
  QString janela;
  QString selecao;
  QString tabela;
  QString chave;
  std::function<void()> cria;  // the row keyed 4, with what it needs
  QString caixaNossa;          // the box this counter edits
  QString textoNosso;
  QString colunaNossa;
  QString colunaOutro;  // the column the other counter changes
  QString valorOutro;
  QString caixaOutro;  // the box that shows it
  // What a delete of a row gone meanwhile says (some registers check that
  // themselves, in their own words).
  QString excluidaAntes = Registro::kAvisoNaoExiste;
};
Q_DECLARE_METATYPE(Registro_)

namespace {

QList<Registro_> registros() {
  return {
      {"frmCategoria", "frmSelecionar_Categoria", "TB_Categoria", "cat_ID",
       [] { linhaCategoria(QStringLiteral("PIZZAS")).com("cat_ID", 4).insere(); }, "txtCategoria", "BEBIDAS",
       "cat_Categoria", "cat_Categoria", "DOCES", "txtCategoria"},
      {"frmCliente", "frmSelecionar_Cliente", "TB_Cliente", "cli_ID",
       [] { linhaCliente(QStringLiteral("1111-2222"), QStringLiteral("ANA")).com("cli_ID", 4).insere(); }, "txtBairro",
       "VILA NOVA", "cli_Bairro", "cli_Complemento", "FUNDOS", "txtComplemento"},
      {"frmProduto", "frmSelecionar_Produto", "TB_Produto", "pro_ID",
       [] {
         linhaCategoria(QStringLiteral("PIZZAS")).com("cat_ID", 1).insere();
         linhaProduto(QStringLiteral("PIZZAS"), QStringLiteral("CALABRESA"), 30).com("pro_ID", 4).insere();
       },
       "txtFornecedor", "ACME", "pro_Fornecedor", "pro_Descricao", "NOVA RECEITA", "txtDescricao",
       "Produto não cadastrado!!!"},
      {"frmEntregador", "frmSelecionar_Entregador", "TB_Entregador", "ent_ID",
       [] { linhaEntregador(4, QStringLiteral("JOAO"), QStringLiteral("9999-0000")).insere(); }, "txtNome", "CARLOS",
       "ent_Nome", "ent_Observacao", "MOTO", "txtObservacao", "Entregador não cadastrado!!!"},
      {"frmUsuario", "frmSelecionar_Usuario", "TB_Usuario", "usu_ID",
       [] {
         linhaUsuario(4, QStringLiteral("ANA"), QStringLiteral("ANA LIMA"), 1)
             .com("usu_Senha", Senha::hash(QStringLiteral("S1")))
             .insere();
         intUsuarioLogadoId = 4;
       },
       "txtSenha", "S2", "usu_Senha", "usu_Nome", "ANA SOUZA", "txtNome"},
  };
}

QVariant coluna(const Registro_& r, const QString& nome) {
  return ValorUnico(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 4").arg(nome, r.tabela, r.chave), {}, kCnAuxiliar);
}

// The other counter's save or delete; returns its output.
QString outroBalcao(const QString& banco, const Registro_& r, const QStringList& acao) {
  QProcess p;
  p.start(QStringLiteral(REGISTRO_WORKER), QStringList{banco, r.tabela, r.chave, QStringLiteral("4")} + acao);
  if (!p.waitForFinished(30000)) return QStringLiteral("timeout");
  return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

QString g_banco;
Registro_ g_registro;
void excluiNaPergunta(const MessageBox::Shown& s) {
  if (s.text.startsWith(QStringLiteral("Deseja deletar")))
    QCOMPARE(outroBalcao(g_banco, g_registro, {QStringLiteral("exclui")}), QStringLiteral("ok 1"));
}

}  // namespace

class TstConcorrencia : public QObject {
  Q_OBJECT

  // Opens the register and chooses the row keyed 4 for editing.
  RegisterForm* editaLinha4(const Registro_& r) {
    auto* f = abreRegistro<RegisterForm>(r.janela);
    if (!f) return nullptr;
    escolheNaSelecao(this, r.selecao, 4);
    QTest::mouseClick(f->btnEditar, Qt::LeftButton);
    return f->txtCodigo->text() == QStringLiteral("4") ? f : nullptr;
  }

 private slots:
  void init() { MessageBox::clear(); }
  void cleanup() {
    MessageBox::setHook(nullptr);
    descartaPassos(this);
    for (QWidget* w : FormRegistry::openForms()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void saveAfterAnotherCounterChangedTheRow_data() {
    QTest::addColumn<Registro_>("r");
    for (const Registro_& r : registros()) QTest::newRow(qPrintable(r.janela)) << r;
  }
  // Counter B saves a change while counter A has the row open; A's save
  // then writes nothing and shows the row as B left it.
  void saveAfterAnotherCounterChangedTheRow() {
    QFETCH(Registro_, r);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    r.cria();
    RegisterForm* f = editaLinha4(r);
    QVERIFY(f);
    const QVariant nossaAntes = coluna(r, r.colunaNossa);
    auto* nossa = f->findChild<QWidget*>(r.caixaNossa);
    QVERIFY(nossa && nossa->isEnabled());
    defineTexto(nossa, QString());
    typeText(nossa, r.textoNosso);
    if (auto* confirmacao = f->findChild<QLineEdit*>(QStringLiteral("txtConfirmacao")))
      typeText(confirmacao, r.textoNosso);
    MessageBox::takeShown();

    QCOMPARE(outroBalcao(p.databaseFile(), r, {QStringLiteral("altera"), r.colunaOutro, r.valorOutro}),
             QStringLiteral("ok 1"));
    MessageBox::setNextAnswer(MessageBox::Yes);
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    const QStringList boxes = textos(MessageBox::takeShown());
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[1], Registro::kAvisoAlterado);
    QCOMPARE(coluna(r, r.colunaOutro).toString(), r.valorOutro);
    if (r.colunaNossa != r.colunaOutro) QCOMPARE(coluna(r, r.colunaNossa), nossaAntes);
    QCOMPARE(textoDe(f->findChild<QWidget*>(r.caixaOutro)), r.valorOutro);
    QVERIFY(f->btnSalvar->isEnabled());

    // Typed again over the current values, the save goes through.
    defineTexto(nossa, QString());
    typeText(nossa, r.textoNosso);
    if (auto* confirmacao = f->findChild<QLineEdit*>(QStringLiteral("txtConfirmacao")))
      typeText(confirmacao, r.textoNosso);
    MessageBox::setNextAnswer(MessageBox::Yes);
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    const QStringList depois = textos(MessageBox::takeShown());
    QCOMPARE(depois.size(), 2);
    QVERIFY2(depois[1] != Registro::kAvisoAlterado, qPrintable(depois[1]));
    if (r.colunaNossa != r.colunaOutro) QCOMPARE(coluna(r, r.colunaOutro).toString(), r.valorOutro);
    QVERIFY(coluna(r, r.colunaNossa) != nossaAntes);
    if (r.colunaNossa == r.colunaOutro) QCOMPARE(coluna(r, r.colunaNossa).toString(), r.textoNosso);
  }

  void saveOrDeleteOfARowAnotherCounterDeleted_data() {
    QTest::addColumn<Registro_>("r");
    QTest::addColumn<bool>("porDeletar");
    for (const Registro_& r : registros()) {
      if (r.janela == QStringLiteral("frmUsuario")) continue;  // a user in use is never deleted
      QTest::newRow(qPrintable(r.janela + QStringLiteral(", save"))) << r << false;
      QTest::newRow(qPrintable(r.janela + QStringLiteral(", delete"))) << r << true;
    }
  }
  void saveOrDeleteOfARowAnotherCounterDeleted() {
    QFETCH(Registro_, r);
    QFETCH(bool, porDeletar);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    r.cria();
    auto* f = abreRegistro<RegisterForm>(r.janela);
    QVERIFY(f);
    if (porDeletar) {
      g_banco = p.databaseFile();
      g_registro = r;
      MessageBox::setHook(excluiNaPergunta);
      escolheNaSelecao(this, r.selecao, 4);
      MessageBox::setNextAnswer(MessageBox::Yes);
      QTest::mouseClick(f->btnDeletar, Qt::LeftButton);
    } else {
      QVERIFY(editaLinha4(r));
      QCOMPARE(outroBalcao(p.databaseFile(), r, {QStringLiteral("exclui")}), QStringLiteral("ok 1"));
      MessageBox::takeShown();
      MessageBox::setNextAnswer(MessageBox::Yes);
      QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    }
    const QStringList boxes = textos(MessageBox::takeShown());
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[1], porDeletar ? r.excluidaAntes : Registro::kAvisoNaoExiste);
    QVERIFY(!coluna(r, r.chave).isValid());
    if (!porDeletar || r.excluidaAntes == Registro::kAvisoNaoExiste) QVERIFY(f->txtCodigo->text().isEmpty());
    QVERIFY(!f->btnSalvar->isEnabled());
  }
};

FRUMENTO_TEST_MAIN(TstConcorrencia)
#include "tst_concorrencia.moc"
