#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/Dados.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "registers/RegisterForm.h"
#include "tests/common/PassoModal.h"
#include "tests/common/TestSupport.h"
#include "tests/registers/RegistroTeste.h"
#include "ui/Controles.h"

namespace {

// The register of that name in the program folder, adding a row; nullptr
// when it does not open.
RegisterForm* incluindo(TestProgram& p, WindowName janela) {
  if (!p.runMain()) return nullptr;
  p.openDatabase();
  auto* f = abreRegistro<RegisterForm>(janela);
  if (f) QTest::mouseClick(f->btnIncluir, Qt::LeftButton);
  return f;
}

}  // namespace

// A text pasted from elsewhere or committed by an input method may carry
// control characters (a NUL, an escape): a register's boxes drop them, so
// they are never stored; a box of several lines keeps its line breaks and
// tabs.

class TstTextoControle : public QObject {
  Q_OBJECT
 private slots:
  void init() { MessageBox::clear(); }
  void cleanup() {
    descartaPassos(this);
    for (QWidget* w : FormRegistry::openForms()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Each case is pasted (clipboard and Ctrl+V) and committed by an input
  // method.
  void controlCharactersAreDropped_data() {
    QTest::addColumn<WindowName>("janela");
    QTest::addColumn<QString>("caixa");
    QTest::addColumn<bool>("metodo");
    QTest::addColumn<QString>("colado");
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<QString>("coluna");
    QTest::addColumn<QString>("guardado");
    const QString nul(QChar(0));
    const struct {
      const char* nome;
      WindowName janela;
      const char* caixa;
      QString colado;
      const char* tabela;
      const char* coluna;
      QString guardado;
    } casos[] = {
        {"one line, NUL and escape", WindowName::frmCategoria, "txtCategoria",
         QStringLiteral("PIZ") + nul + QStringLiteral("ZAS\x1b[0M"), "TB_Categoria", "cat_Categoria",
         QStringLiteral("PIZZAS[0M")},
        {"one line, line break and DEL", WindowName::frmCategoria, "txtCategoria", QStringLiteral("DOCES\r\n\x7f"),
         "TB_Categoria", "cat_Categoria", QStringLiteral("DOCES")},
        {"one line, tab and bell", WindowName::frmEntregador, "txtNome", QStringLiteral("JOAO\tDA\x07 SILVA"),
         "TB_Entregador", "ent_Nome", QStringLiteral("JOAODA SILVA")},
        {"telephone, free text", WindowName::frmEntregador, "mskTelefone", QStringLiteral("3456\x1b@-7890\x0c"),
         "TB_Entregador", "ent_Telefone", QStringLiteral("3456@-7890")},
        {"several lines keep their breaks", WindowName::frmEntregador, "txtObservacao",
         QStringLiteral("MOTO\x01\nHONDA") + nul, "TB_Entregador", "ent_Observacao", QStringLiteral("MOTO\nHONDA")},
        {"several lines keep their tabs", WindowName::frmEntregador, "txtObservacao",
         QStringLiteral("CG\t\x1b@160\x1f"), "TB_Entregador", "ent_Observacao", QStringLiteral("CG\t@160")},
    };
    for (const auto& c : casos)
      for (const bool metodo : {false, true})
        QTest::addRow("%s, %s", c.nome, metodo ? "input method" : "pasted")
            << c.janela << c.caixa << metodo << c.colado << c.tabela << c.coluna << c.guardado;
  }
  void controlCharactersAreDropped() {
    QFETCH(WindowName, janela);
    QFETCH(QString, caixa);
    QFETCH(bool, metodo);
    QFETCH(QString, colado);
    QFETCH(QString, tabela);
    QFETCH(QString, coluna);
    QFETCH(QString, guardado);
    TestProgram p;
    RegisterForm* f = incluindo(p, janela);
    QVERIFY(f);
    auto* nome = f->findChild<QLineEdit*>(QStringLiteral("txtNome"));
    if (nome && caixa != QStringLiteral("txtNome")) typeText(nome, QStringLiteral("JOAO"));
    QWidget* alvo = f->findChild<QWidget*>(caixa);
    QVERIFY(alvo);
    (metodo ? commitText : pasteText)(alvo, colado);
    QCOMPARE(textoDe(alvo), guardado);
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    QCOMPARE(MessageBox::takeShown().size(), 1);
    QCOMPARE(ValorUnico(QStringLiteral("SELECT %1 FROM %2").arg(coluna, tabela), {}, kCnAuxiliar).toString(), guardado);
  }

  // The client register's lists take typed text; what reaches them loses
  // its control characters as the boxes' text does.
  void editableListsDropControlCharacters_data() {
    QTest::addColumn<QString>("lista");
    QTest::addColumn<bool>("metodo");
    QTest::addColumn<QString>("colado");
    QTest::addColumn<QString>("texto");
    const struct {
      const char* nome;
      const char* lista;
      QString colado;
      QString texto;
    } casos[] = {
        {"street type", "cboTipo", QStringLiteral("\x1b@TRAVESSA\x07"), QStringLiteral("@TRAVESSA")},
        {"state, two characters once the escape is gone", "cboUF", QStringLiteral("M\x1bG\r\n"), QStringLiteral("MG")},
    };
    for (const auto& c : casos)
      for (const bool metodo : {false, true})
        QTest::addRow("%s, %s", c.nome, metodo ? "input method" : "pasted") << c.lista << metodo << c.colado << c.texto;
  }
  void editableListsDropControlCharacters() {
    QFETCH(QString, lista);
    QFETCH(bool, metodo);
    QFETCH(QString, colado);
    QFETCH(QString, texto);
    TestProgram p;
    RegisterForm* f = incluindo(p, WindowName::frmCliente);
    QVERIFY(f);
    auto* c = f->findChild<QComboBox*>(lista);
    QVERIFY(c && c->isEditable() && c->isEnabled());
    c->clearEditText();
    (metodo ? commitText : pasteText)(c, colado);
    QCOMPARE(c->currentText(), texto);
  }

  // No box of a register takes them, whatever its limit (one without a
  // limit of its own included).
  void everyBoxOfARegister_data() {
    QTest::addColumn<WindowName>("janela");
    QTest::addColumn<bool>("metodo");
    for (WindowName janela : {WindowName::frmCategoria, WindowName::frmCliente, WindowName::frmEntregador,
                              WindowName::frmProduto, WindowName::frmUsuario})
      for (const bool metodo : {false, true})
        QTest::addRow("%s, %s", janela.latin1().data(), metodo ? "input method" : "pasted") << janela << metodo;
  }
  void everyBoxOfARegister() {
    QFETCH(WindowName, janela);
    QFETCH(bool, metodo);
    TestProgram p;
    RegisterForm* f = incluindo(p, janela);
    QVERIFY(f);
    // Digits pass every key filter, and two fit every box (the state's).
    const QString texto = QStringLiteral("1\x1b\x07\t\r\n") + u'2' + QChar(0x7f);
    int caixas = 0;
    for (QLineEdit* e : f->findChildren<QLineEdit*>()) {
      // A mask takes only its own characters.
      if (!e->isEnabledTo(f) || e->isReadOnly() || !e->inputMask().isEmpty()) continue;
      e->clear();
      (metodo ? commitText : pasteText)(e, texto);
      const QString nome = e->objectName().isEmpty() ? e->parentWidget()->objectName() : e->objectName();
      QVERIFY2(e->text() == QStringLiteral("12"), qPrintable(nome + ": " + e->text().toUtf8().toHex()));
      ++caixas;
    }
    QVERIFY(caixas > 0);
    MessageBox::clear();
  }
};

FRUMENTO_TEST_MAIN(TstTextoControle)
#include "tst_textocontrole.moc"
