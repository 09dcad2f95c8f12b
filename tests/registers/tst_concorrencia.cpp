#include <sqlite3.h>

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <functional>

#include "core/Dados.h"
#include "core/Globals.h"
#include "core/Registro.h"
#include "core/Senha.h"
#include "core/SqliteFunctions.h"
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
  WindowName janela;
  QString selecao;
  WindowName localizar;  // the find dialog that loads a row into the register
  QString tabela;
  QString chave;
  std::function<void()> cria;       // the row keyed 4, with what it needs
  std::function<void()> criaOutra;  // the row keyed 5
  QString caixaNossa;               // the box this counter edits
  QString textoNosso;
  QString colunaNossa;
  QString colunaOutro;  // the column the other counter changes
  QString valorOutro;
  QString caixaOutro;  // the box that shows it
  QString alterado;    // what a save that went through says
  // What a delete of a row gone meanwhile says (some registers check that
  // themselves, in their own words).
  QString excluidaAntes = Registro::kAvisoNaoExiste;
};
Q_DECLARE_METATYPE(Registro_)

namespace {

QList<Registro_> registros() {
  return {
      {.janela = WindowName::frmCategoria,
       .selecao = WindowName::frmSelecionar_Categoria,
       .localizar = WindowName::frmLocalizar_Categoria,
       .tabela = "TB_Categoria",
       .chave = "cat_ID",
       .cria = [] { linhaCategoria(QStringLiteral("PIZZAS")).com("cat_ID", 4).insere(); },
       .criaOutra = [] { linhaCategoria(QStringLiteral("SALGADOS")).com("cat_ID", 5).insere(); },
       .caixaNossa = "txtCategoria",
       .textoNosso = "BEBIDAS",
       .colunaNossa = "cat_Categoria",
       .colunaOutro = "cat_Categoria",
       .valorOutro = "DOCES",
       .caixaOutro = "txtCategoria",
       .alterado = "Categoria alterada com sucesso!!!"},
      {.janela = WindowName::frmCliente,
       .selecao = WindowName::frmSelecionar_Cliente,
       .localizar = WindowName::frmLocalizar_Cliente,
       .tabela = "TB_Cliente",
       .chave = "cli_ID",
       .cria = [] { linhaCliente(QStringLiteral("1111-2222"), QStringLiteral("ANA")).com("cli_ID", 4).insere(); },
       .criaOutra = [] { linhaCliente(QStringLiteral("3333-4444"), QStringLiteral("BETO")).com("cli_ID", 5).insere(); },
       .caixaNossa = "txtBairro",
       .textoNosso = "VILA NOVA",
       .colunaNossa = "cli_Bairro",
       .colunaOutro = "cli_Complemento",
       .valorOutro = "FUNDOS",
       .caixaOutro = "txtComplemento",
       .alterado = "Cadastro do cliente alterado com sucesso"},
      {.janela = WindowName::frmProduto,
       .selecao = WindowName::frmSelecionar_Produto,
       .localizar = WindowName::frmLocalizar_Produto,
       .tabela = "TB_Produto",
       .chave = "pro_ID",
       .cria =
           [] {
             linhaCategoria(QStringLiteral("PIZZAS")).com("cat_ID", 1).insere();
             linhaProduto(QStringLiteral("PIZZAS"), QStringLiteral("CALABRESA"), 30).com("pro_ID", 4).insere();
           },
       .criaOutra =
           [] {
             linhaCategoria(QStringLiteral("BEBIDAS")).com("cat_ID", 2).insere();
             linhaProduto(QStringLiteral("BEBIDAS"), QStringLiteral("SUCO"), 8).com("pro_ID", 5).insere();
           },
       .caixaNossa = "txtFornecedor",
       .textoNosso = "ACME",
       .colunaNossa = "pro_Fornecedor",
       .colunaOutro = "pro_Descricao",
       .valorOutro = "NOVA RECEITA",
       .caixaOutro = "txtDescricao",
       .alterado = "Produto alterado com sucesso!!!",
       .excluidaAntes = "Produto não cadastrado!!!"},
      {.janela = WindowName::frmEntregador,
       .selecao = WindowName::frmSelecionar_Entregador,
       .localizar = WindowName::frmLocalizar_Entregador,
       .tabela = "TB_Entregador",
       .chave = "ent_ID",
       .cria = [] { linhaEntregador(4, QStringLiteral("JOAO"), QStringLiteral("9999-0000")).insere(); },
       .criaOutra = [] { linhaEntregador(5, QStringLiteral("PEDRO"), QStringLiteral("8888-0000")).insere(); },
       .caixaNossa = "txtNome",
       .textoNosso = "CARLOS",
       .colunaNossa = "ent_Nome",
       .colunaOutro = "ent_Observacao",
       .valorOutro = "MOTO",
       .caixaOutro = "txtObservacao",
       .alterado = "Cadastro do Entregador alterado com sucesso",
       .excluidaAntes = "Entregador não cadastrado!!!"},
      {.janela = WindowName::frmUsuario,
       .selecao = WindowName::frmSelecionar_Usuario,
       .localizar = WindowName::frmLocalizar_Usuario,
       .tabela = "TB_Usuario",
       .chave = "usu_ID",
       .cria =
           [] {
             linhaUsuario(4, QStringLiteral("ANA"), QStringLiteral("ANA LIMA"), 1)
                 .com("usu_Senha", Senha::hash(QStringLiteral("S1")))
                 .insere();
             intUsuarioLogadoId = 4;
           },
       .criaOutra =
           [] {
             linhaUsuario(5, QStringLiteral("BIA"), QStringLiteral("BIA COSTA"), 3)
                 .com("usu_Senha", Senha::hash(QStringLiteral("S5")))
                 .insere();
           },
       .caixaNossa = "txtSenha",
       .textoNosso = "S2",
       .colunaNossa = "usu_Senha",
       .colunaOutro = "usu_Nome",
       .valorOutro = "ANA SOUZA",
       .caixaOutro = "txtNome",
       .alterado = "Usuário alterado com sucesso!!!"},
  };
}

QVariant coluna(const Registro_& r, const QString& nome, int chave = 4) {
  return ValorUnico(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(nome, r.tabela, r.chave), {chave},
                    kCnAuxiliar);
}

// The other counter's save or delete; returns its output.
QString outroBalcao(const QString& banco, const Registro_& r, const QStringList& acao) {
  QProcess p;
  p.start(QStringLiteral(REGISTRO_WORKER), QStringList{banco, r.tabela, r.chave, QStringLiteral("4")} + acao);
  if (!processEnds(p)) return QStringLiteral("timeout");
  return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

// Runs once, when the window's connection has finished reading one row of
// the table by its key (the statement is over and holds no lock).
struct DepoisDaLeitura {
  QString tabela;
  std::function<void()> acao;
  bool feito = false;
  static int anota(unsigned, void* ctx, void* p, void*) {
    auto* d = static_cast<DepoisDaLeitura*>(ctx);
    const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(p)));
    // The driver may have named the placeholder.
    const QRegularExpression porChave(QStringLiteral("^SELECT \\* FROM %1 WHERE \\w+ = (\\?|:\\w+)$").arg(d->tabela));
    if (d->feito || !porChave.match(sql).hasMatch()) return 0;
    d->feito = true;
    d->acao();
    return 0;
  }
};

// Types our change into the register's box (and the confirmation the user
// register asks for with a password).
void digitaNossa(RegisterForm* f, const Registro_& r) {
  auto* nossa = f->findChild<QWidget*>(r.caixaNossa);
  defineTexto(nossa, QString());
  typeText(nossa, r.textoNosso);
  if (auto* confirmacao = f->findChild<QLineEdit*>(QStringLiteral("txtConfirmacao")))
    typeText(confirmacao, r.textoNosso);
}

// Our value as stored: a password only as its hash.
bool guardouNossa(const Registro_& r, int chave) {
  const QVariant v = coluna(r, r.colunaNossa, chave);
  if (r.colunaNossa == QLatin1String("usu_Senha")) return Senha::confere(r.textoNosso, v.toString());
  return v.toString() == r.textoNosso;
}

// One row of cases per register.
void casoPorRegistro() {
  QTest::addColumn<Registro_>("r");
  for (const Registro_& r : registros()) QTest::newRow(r.janela.latin1().data()) << r;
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

  void saveAfterAnotherCounterChangedTheRow_data() { casoPorRegistro(); }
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
    digitaNossa(f, r);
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
    digitaNossa(f, r);
    MessageBox::setNextAnswer(MessageBox::Yes);
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    const QStringList depois = textos(MessageBox::takeShown());
    QCOMPARE(depois.size(), 2);
    QVERIFY2(depois[1] != Registro::kAvisoAlterado, qPrintable(depois[1]));
    if (r.colunaNossa != r.colunaOutro) QCOMPARE(coluna(r, r.colunaOutro).toString(), r.valorOutro);
    QVERIFY(coluna(r, r.colunaNossa) != nossaAntes);
    if (r.colunaNossa == r.colunaOutro) QCOMPARE(coluna(r, r.colunaNossa).toString(), r.textoNosso);
  }

  void anotherCounterSavesRightAfterTheRowWasRead_data() { casoPorRegistro(); }
  // Counter B saves the moment the pick dialog has read the row for A's
  // screen, before anything else reads it. A's save compares with what its
  // screen was filled from, so it writes nothing and shows B's change.
  void anotherCounterSavesRightAfterTheRowWasRead() {
    QFETCH(Registro_, r);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    r.cria();
    auto* f = abreRegistro<RegisterForm>(r.janela);
    QVERIFY(f);
    const QVariant nossaAntes = coluna(r, r.colunaNossa);
    QString saida;
    DepoisDaLeitura outro{
        r.tabela, [&] {
          saida = outroBalcao(p.databaseFile(), r, {QStringLiteral("altera"), r.colunaOutro, r.valorOutro});
        }};
    sqlite3* db = sqliteHandle(cnBanco());
    sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, &DepoisDaLeitura::anota, &outro);
    auto desliga = qScopeGuard([db] { sqlite3_trace_v2(db, 0, nullptr, nullptr); });
    escolheNaSelecao(this, r.selecao, 4);
    QTest::mouseClick(f->btnEditar, Qt::LeftButton);
    desliga.dismiss();
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    QCOMPARE(saida, QStringLiteral("ok 1"));
    QCOMPARE(f->txtCodigo->text(), QStringLiteral("4"));
    QVERIFY(textoDe(f->findChild<QWidget*>(r.caixaOutro)) != r.valorOutro);

    digitaNossa(f, r);
    MessageBox::takeShown();
    MessageBox::setNextAnswer(MessageBox::Yes);
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    const QStringList boxes = textos(MessageBox::takeShown());
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[1], Registro::kAvisoAlterado);
    QCOMPARE(coluna(r, r.colunaOutro).toString(), r.valorOutro);
    if (r.colunaNossa != r.colunaOutro) QCOMPARE(coluna(r, r.colunaNossa), nossaAntes);
    QCOMPARE(textoDe(f->findChild<QWidget*>(r.caixaOutro)), r.valorOutro);
  }

  void rowLoadedByTheFindDialogIsComparedWithItsOwnRead_data() { casoPorRegistro(); }
  // While row 4 is open for editing, the find dialog (opened beside the
  // register, as the menu opens it) loads row 5 into it. The save of row 5,
  // which nobody else changed, goes through with our change.
  void rowLoadedByTheFindDialogIsComparedWithItsOwnRead() {
    QFETCH(Registro_, r);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    r.cria();
    r.criaOutra();
    RegisterForm* f = editaLinha4(r);
    QVERIFY(f);
    const QVariant quatroAntes = coluna(r, r.colunaNossa);
    QVERIFY(FormRegistry::show(r.localizar, false));
    auto* d = qobject_cast<SearchDialog*>(FormRegistry::find(r.localizar));
    QVERIFY(d && d->isVisible() && !d->isModal());
    int quinta = -1;
    for (int i = 0; i < d->lstLista->rowCount(); ++i)
      if (d->lstLista->text(i, 0) == QStringLiteral("5")) quinta = i;
    QVERIFY(quinta >= 0);
    d->lstLista->setCurrentRow(quinta);
    QTest::mouseClick(d->btnProcurar1, Qt::LeftButton);
    QCOMPARE(f->txtCodigo->text(), QStringLiteral("5"));
    QVERIFY(f->btnSalvar->isEnabled());

    digitaNossa(f, r);
    MessageBox::takeShown();
    MessageBox::setNextAnswer(MessageBox::Yes);
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    const QStringList boxes = textos(MessageBox::takeShown());
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[1], r.alterado);
    QVERIFY(guardouNossa(r, 5));
    QCOMPARE(coluna(r, r.colunaNossa), quatroAntes);
  }

  void saveOrDeleteOfARowAnotherCounterDeleted_data() {
    QTest::addColumn<Registro_>("r");
    QTest::addColumn<bool>("porDeletar");
    for (const Registro_& r : registros()) {
      if (r.janela == WindowName::frmUsuario) continue;  // a user in use is never deleted
      QTest::newRow(qPrintable(r.janela.toString() + QStringLiteral(", save"))) << r << false;
      QTest::newRow(qPrintable(r.janela.toString() + QStringLiteral(", delete"))) << r << true;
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
