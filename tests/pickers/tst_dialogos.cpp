/*
 * Qt Test cases that run the category filter-and-choose dialog in both its find and pick forms
 * against a freshly opened database. Each case starts the program with TestProgram, seeds rows
 * through linhaCategoria and opens the dialog with openSearchDialog. It then drives the dialog
 * with typed keys, key presses and mouse clicks. Last it checks the filter box, the listed rows,
 * the register form left behind and the boxes recorded by MessageBox. The init and cleanup slots
 * run around every case, so recorded boxes and open forms never carry from one case into the next.
 */
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "core/Dados.h"
#include "pickers/SearchDialog.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "tests/common/Linhas.h"
#include "tests/common/OpenSearchDialog.h"
#include "tests/common/PassoModal.h"
#include "tests/common/TestSupport.h"
#include "tests/pickers/LinhaVista.h"
#include "ui/Controles.h"
#include "ui/Formularios.h"

// The find and pick dialog pattern, driven through its category members.
// Each case runs on both dialogs unless it names one; the later dialogs
// add only their own differences.

namespace {

// Renders each row as its first column, a space and its second column, so key 7 and name "100%
// SUCO" become "7 100% SUCO" and the whole list compares against one QStringList.
QStringList linhas(const ListaView* lista) {
  QStringList l;
  for (int i = 0; i < lista->rowCount(); ++i) l << lista->text(i, 0) + u' ' + lista->text(i, 1);
  return l;
}

// Categories 1 PIZZAS, 2 pizzas doces, 3 BEBIDAS, 5 PÃO DE ALHO, 7 100% SUCO,
// 8 D'ÁGUA, 9 PI_A.
void categorias() {
  // Keys are given explicitly and skip 4 and 6, so the listed codes are fixed. The names mix lower
  // case, an accent, a percent sign, an apostrophe and an underscore, one for each filtering row
  // that needs it.
  const QList<QPair<int, QString>> c = {{1, "PIZZAS"},    {2, "pizzas doces"}, {3, "BEBIDAS"}, {5, "PÃO DE ALHO"},
                                        {7, "100% SUCO"}, {8, "D'ÁGUA"},       {9, "PI_A"}};
  for (const auto& [id, nome] : c) linhaCategoria(nome).com("cat_ID", id).insere();
}

}  // namespace

class TstDialogos : public QObject {
  Q_OBJECT
 private slots:
  // Every case reads MessageBox::shown(), so boxes recorded by the previous case must be cleared
  // first.
  void init() { MessageBox::clear(); }
  void cleanup() {
    // Runs in this order: pending steps, then every open form is closed, then deferred deletes are
    // sent. That way widgets scheduled for deletion by a close are destroyed before the next case
    // opens its own.
    descartaPassos(this);
    for (QWidget* w : FormRegistry::openForms()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void filtering_data() {
    QTest::addColumn<WindowName>("dialogo");
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QString>("naCaixa");
    QTest::addColumn<QStringList>("lista");
    const QStringList todas = {"1 PIZZAS",    "2 pizzas doces", "3 BEBIDAS", "5 PÃO DE ALHO",
                               "7 100% SUCO", "8 D'ÁGUA",       "9 PI_A"};
    // These rows run on both dialogs, and each row name is prefixed with the dialog's name so the
    // two runs can be told apart.
    for (WindowName d : {WindowName::frmLocalizar_Categoria, WindowName::frmSelecionar_Categoria}) {
      const QByteArray n(d.latin1().data());
      QTest::newRow(n + ": nothing typed") << d << ""
                                           << "" << todas;
      // The box shows "PI" for a typed "pi", so input is upper-cased as it arrives, yet "2 pizzas
      // doces", stored in lower case, is still listed because matching ignores case.
      QTest::newRow(n + ": pi, either case") << d << "pi"
                                             << "PI" << QStringList{"1 PIZZAS", "2 pizzas doces", "9 PI_A"};
      QTest::newRow(n + ": matches nothing") << d << "XYZ"
                                             << "XYZ" << QStringList{};
    }
    // The find dialog takes accented letters and every sign; the pick dialog
    // refuses them.
    QTest::newRow("find: accented") << WindowName::frmLocalizar_Categoria << "pão"
                                    << "PÃO" << QStringList{"5 PÃO DE ALHO"};
    QTest::newRow("find: percent") << WindowName::frmLocalizar_Categoria << "100%"
                                   << "100%" << QStringList{"7 100% SUCO"};
    QTest::newRow("find: apostrophe") << WindowName::frmLocalizar_Categoria << "d'á"
                                      << "D'Á" << QStringList{"8 D'ÁGUA"};
    // The underscore matches only itself: "PI_" lists "9 PI_A" but not PIZZAS or pizzas doces.
    QTest::newRow("find: underscore is itself") << WindowName::frmLocalizar_Categoria << "PI_"
                                                << "PI_" << QStringList{"9 PI_A"};
    // A lone "%" lists nothing, although "100%" lists the one category holding a percent sign.
    QTest::newRow("find: percent alone") << WindowName::frmLocalizar_Categoria << "%"
                                         << "%" << QStringList{};
    // Of "pã/o" only P and O reach the box; "PO" then matches no category, so the list is empty.
    QTest::newRow("pick: accent and slash dropped") << WindowName::frmSelecionar_Categoria << "pã/o"
                                                    << "PO" << QStringList{};
    // "1'0%" leaves "10", which still matches "7 100% SUCO" because that name begins with 100.
    QTest::newRow("pick: percent and apostrophe dropped") << WindowName::frmSelecionar_Categoria << "1'0%"
                                                          << "10" << QStringList{"7 100% SUCO"};
  }
  void filtering() {
    QFETCH(WindowName, dialogo);
    QFETCH(QString, digitado);
    QFETCH(QString, naCaixa);
    QFETCH(QStringList, lista);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    categorias();
    SearchDialog* d = openSearchDialog(dialogo);
    QVERIFY(d);
    // Focus must start in the filter box, because typeText sends its keys to it and the box is
    // never clicked.
    QCOMPARE(d->focusWidget(), d->txtFiltro);
    typeText(d->txtFiltro, digitado);
    QCOMPARE(d->txtFiltro->text(), naCaixa);
    QCOMPARE(linhas(d->lstLista), lista);
    // After each fill the first row is the selected one.
    QCOMPARE(d->lstLista->currentRow(), lista.isEmpty() ? -1 : 0);
    // Emptying the filter lists every category again.
    d->txtFiltro->clear();
    // Seven is the full set from categorias(); clearing the box refills the list without any key
    // typed.
    QCOMPARE(d->lstLista->rowCount(), 7);
    // No filter shows a box, not even one that lists nothing; the box only comes with Procurar.
    QVERIFY(MessageBox::shown().isEmpty());
  }

  void choosing_data() {
    QTest::addColumn<WindowName>("dialogo");
    QTest::addColumn<bool>("pelaLista");  // Enter in the list, else Enter in the filter (Procurar)
    QTest::newRow("find, Procurar") << WindowName::frmLocalizar_Categoria << false;
    QTest::newRow("find, Enter in the list") << WindowName::frmLocalizar_Categoria << true;
    QTest::newRow("pick, Procurar") << WindowName::frmSelecionar_Categoria << false;
    QTest::newRow("pick, Enter in the list") << WindowName::frmSelecionar_Categoria << true;
  }
  void choosing() {
    QFETCH(WindowName, dialogo);
    QFETCH(bool, pelaLista);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    categorias();
    // Two categories of one name: the chosen row is read again by its key.
    linhaCategoria(QStringLiteral("BEBIDAS")).com("cat_ID", 12).insere();
    // The register must not exist yet, so finding it after the choice shows the choice created and
    // loaded it.
    QVERIFY(!RetornaFormulario(WindowName::frmCategoria));
    QPointer<SearchDialog> d = openSearchDialog(dialogo);
    QVERIFY(d);
    typeText(d->txtFiltro, QStringLiteral("beb"));
    // Both BEBIDAS rows are listed in key order, 3 before 12.
    QCOMPARE(linhas(d->lstLista), (QStringList{"3 BEBIDAS", "12 BEBIDAS"}));
    // Row 1 is key 12; the register later shows 12, not 3, so the loaded row was found by key
    // rather than by the shared name.
    d->lstLista->setCurrentRow(1);
    // A double click only selects.
    QTest::mouseDClick(d->lstLista->viewport(), Qt::LeftButton, {}, LinhaVista{d->lstLista, 1}.retangulo().center());
    // The QPointer goes null if the dialog is destroyed, so this confirms the double click left it
    // alive and shown.
    QVERIFY(d && d->isVisible());
    if (pelaLista) {
      d->lstLista->setFocus();
      QTest::keyClick(d->lstLista, Qt::Key_Return);
    } else {
      QTest::keyClick(d->txtFiltro, Qt::Key_Return);
    }
    // QTRY_VERIFY keeps processing events until the QPointer clears, that is, until the dialog
    // object is destroyed after the choice.
    QTRY_VERIFY(!d);
    // The register is loaded for it (not shown) and holds the chosen row.
    QWidget* registro = RetornaFormulario(WindowName::frmCategoria);
    QVERIFY(registro);
    QCOMPARE(textoDe(controleDe(registro, QStringLiteral("txtCodigo"))), QStringLiteral("12"));
    QCOMPARE(textoDe(controleDe(registro, QStringLiteral("txtCategoria"))), QStringLiteral("BEBIDAS"));
    // After a load the code frame is disabled, so the loaded key cannot be edited.
    QVERIFY(!controleDe(registro, QStringLiteral("fraCodigo"))->isEnabled());
    QVERIFY(MessageBox::shown().isEmpty());
  }

  void nothingToChoose_data() {
    QTest::addColumn<WindowName>("dialogo");
    QTest::addColumn<QString>("filtro");
    QTest::addColumn<bool>("apagada");  // the row was deleted after it was listed
    for (WindowName d : {WindowName::frmLocalizar_Categoria, WindowName::frmSelecionar_Categoria}) {
      const QByteArray n(d.latin1().data());
      QTest::newRow(n + ": empty table") << d << "" << false;
      QTest::newRow(n + ": filter matches nothing") << d << "XYZ" << false;
      QTest::newRow(n + ": deleted meanwhile") << d << "" << true;
    }
  }
  void nothingToChoose() {
    QFETCH(WindowName, dialogo);
    QFETCH(QString, filtro);
    QFETCH(bool, apagada);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    // One PIZZAS row is inserted only when a filter is typed or a deletion follows; the "empty
    // table" rows keep the table empty.
    if (!filtro.isEmpty() || apagada) linhaCategoria(QStringLiteral("PIZZAS")).insere();
    SearchDialog* d = openSearchDialog(dialogo);
    QVERIFY(d);
    typeText(d->txtFiltro, filtro);
    // The row is deleted after it was listed, so the list still shows it while the table has none.
    if (apagada) Executa(QStringLiteral("DELETE FROM TB_Categoria"));
    QTest::mouseClick(d->btnProcurar1, Qt::LeftButton);
    // Once the rows typed for are listed.
    QTRY_VERIFY(!MessageBox::shown().isEmpty());
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, QStringLiteral("Categoria não cadastrada!!!"));
    QCOMPARE(boxes[0].title, QStringLiteral("Categoria"));
    QCOMPARE(boxes[0].style, int(MessageBox::Information));
    QVERIFY(d->isVisible());
    QVERIFY(d->txtFiltro->text().isEmpty());
    QCOMPARE(d->focusWidget(), d->txtFiltro);
    // Expected counts traced: empty table and no filter gives 0; "XYZ" resets to the one stored
    // PIZZAS row, giving 1; the deleted row stays listed, giving 1.
    QCOMPARE(d->lstLista->rowCount(), filtro.isEmpty() || apagada ? (apagada ? 1 : 0) : 1);
    QVERIFY(!RetornaFormulario(WindowName::frmCategoria));
  }

  void escapeDoesNothing_data() {
    QTest::addColumn<WindowName>("dialogo");
    QTest::newRow("find") << WindowName::frmLocalizar_Categoria;
    QTest::newRow("pick") << WindowName::frmSelecionar_Categoria;
  }
  void escapeDoesNothing() {
    QFETCH(WindowName, dialogo);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    SearchDialog* d = openSearchDialog(dialogo);
    QVERIFY(d);
    QTest::keyClick(d->txtFiltro, Qt::Key_Escape);
    QTest::keyClick(d->lstLista, Qt::Key_Escape);
    // Deferred deletes are flushed so that a dialog removed by Escape through deletion would
    // already be gone before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The dialog is still the one registered under its name and is still visible, so neither
    // Escape closed it.
    QVERIFY(RetornaFormulario(dialogo) == d && d->isVisible());
  }

  // The register as Editar or Deletar leaves it, then the pick dialog
  // cancelled by its close picture or its hidden button, reached by Tab and
  // pressed with Space or Enter.
  void cancelling_data() {
    QTest::addColumn<WindowName>("dialogo");
    // Non-zero values are Qt key codes pressed on Command1; only the pick dialog closed by its
    // picture expects Procurar enabled again.
    QTest::addColumn<int>("tecla");  // 0: the close picture
    QTest::addColumn<bool>("procurarHabilitado");
    QTest::newRow("pick, close picture") << WindowName::frmSelecionar_Categoria << 0 << true;
    QTest::newRow("pick, Command1, Space") << WindowName::frmSelecionar_Categoria << int(Qt::Key_Space) << false;
    QTest::newRow("pick, Command1, Enter") << WindowName::frmSelecionar_Categoria << int(Qt::Key_Return) << false;
    QTest::newRow("find, close picture") << WindowName::frmLocalizar_Categoria << 0 << false;
    QTest::newRow("find, Command1, Space") << WindowName::frmLocalizar_Categoria << int(Qt::Key_Space) << false;
    QTest::newRow("find, Command1, Enter") << WindowName::frmLocalizar_Categoria << int(Qt::Key_Return) << false;
  }
  void cancelling() {
    QFETCH(WindowName, dialogo);
    QFETCH(int, tecla);
    QFETCH(bool, procurarHabilitado);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    categorias();
    // The register is fetched before the dialog opens so its buttons and fields can be put in the
    // editing state described above.
    QWidget* registro = FormRegistry::instance(WindowName::frmCategoria);
    QVERIFY(registro);
    auto botao = [registro](const char* n) { return registro->findChild<QPushButton*>(QString::fromLatin1(n)); };
    // Fields open, every button but Salvar and Sair closed, Salvar default.
    for (const char* n : {"btnProcurar1", "btnIncluir", "btnEditar", "btnDeletar"}) botao(n)->setEnabled(false);
    botao("btnSalvar")->setEnabled(true);
    botao("btnSalvar")->setDefault(true);
    controleDe(registro, QStringLiteral("fraCodigo"))->setEnabled(true);
    controleDe(registro, QStringLiteral("txtCategoria"))->setEnabled(true);

    QPointer<SearchDialog> d = openSearchDialog(dialogo);
    QVERIFY(d);
    if (tecla == 0) {
      fechaPelaImagem(d);
    } else {
      // Reached by Tab only: after the filter box, Procurar and the list.
      QCOMPARE(d->focusWidget(), d->txtFiltro);
      // Three Tabs from the filter box pass Procurar and the list and land on Command1; the next
      // line checks that.
      for (int i = 0; i < 3; ++i) QTest::keyClick(d->focusWidget(), Qt::Key_Tab);
      QCOMPARE(d->focusWidget(), d->Command1);
      QTest::keyClick(d->Command1, Qt::Key(tecla));
    }
    QTRY_VERIFY(!d);
    // pick is read from the window name's prefix; only the pick dialog restores the register, and
    // the find dialog leaves it as it was set.
    const bool pick = dialogo.latin1().startsWith(QLatin1String("frmSelecionar"));
    // Procurar comes back only when the pick dialog is closed by its picture; Command1 and the
    // find dialog leave it disabled.
    QCOMPARE(botao("btnProcurar1")->isEnabled(), procurarHabilitado);
    for (const char* n : {"btnIncluir", "btnEditar", "btnDeletar"}) QCOMPARE(botao(n)->isEnabled(), pick);
    QCOMPARE(botao("btnSalvar")->isEnabled(), !pick);
    QVERIFY(botao("btnSair")->isEnabled());
    QCOMPARE(botao("btnIncluir")->isDefault(), pick);
    QCOMPARE(botao("btnSalvar")->isDefault(), !pick);
    // After a pick cancel, focus sits on Incluir, which is also the default button.
    QCOMPARE(registro->focusWidget() == botao("btnIncluir"), pick);
    QCOMPARE(controleDe(registro, QStringLiteral("fraCodigo"))->isEnabled(), !pick);
    QCOMPARE(controleDe(registro, QStringLiteral("txtCategoria"))->isEnabled(), !pick);
    // Nothing was chosen.
    QVERIFY(textoDe(controleDe(registro, QStringLiteral("txtCategoria"))).isEmpty());
    QVERIFY(MessageBox::shown().isEmpty());
  }

  void windows() {
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    // The sizes here are the design sizes, in a unit fifteen times the pixel size.
    const struct {
      WindowName nome;
      const char* titulo;
      const char* moldura;
      QSize tamanho;
    } casos[] = {{WindowName::frmLocalizar_Categoria, "Localizar Categoria", "fraUsuario", QSize(6360, 4440)},
                 {WindowName::frmSelecionar_Categoria, "Selecionar Categoria", "fraCategoria", QSize(6375, 4455)}};
    for (const auto& c : casos) {
      SearchDialog* d = openSearchDialog(c.nome);
      QVERIFY(d);
      QCOMPARE(textoDe(controleDe(d, QStringLiteral("Label7"))), QString::fromUtf8(c.titulo));
      QVERIFY(d->findChild<QGroupBox*>(QString::fromLatin1(c.moldura)));
      QCOMPARE(textoDe(controleDe(d, QStringLiteral("Label1"))), QStringLiteral("Filtro por Categoria"));
      QCOMPARE(d->txtFiltro->objectName(), QStringLiteral("txtCategoria"));
      QCOMPARE(d->txtFiltro->toolTip(), QStringLiteral("Categoria"));
      // Both dialogs give their list the same object name.
      QCOMPARE(d->lstLista->objectName(), QStringLiteral("lstSelecionar_Categoria"));
      QCOMPARE(d->lstLista->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Codigo"));
      QCOMPARE(d->lstLista->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Categoria"));
      QVERIFY(d->btnProcurar1->isDefault());
      QCOMPARE(d->btnProcurar1->text(), QStringLiteral("&Procurar"));
      // Each design size is divided by 15: 6360 by 4440 gives 424 by 296, and 6375 by 4455 gives
      // 425 by 297.
      QCOMPARE(d->size(), QSize(c.tamanho.width() / 15, c.tamanho.height() / 15));
      QVERIFY(d->isWindow());
      // The dialog is closed before the loop opens the other one.
      d->close();
    }
  }
};

FRUMENTO_TEST_MAIN(TstDialogos)
#include "tst_dialogos.moc"
