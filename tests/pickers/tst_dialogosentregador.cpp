/*
 * Qt Test cases for the delivery-person find and pick dialogs. equipe() seeds four people, two of
 * them named JOSÉ and one with a null telephone and date. Each case opens a dialog, filters or
 * selects a row, and checks the rows listed, the box for an unmatched name, or the register's
 * fields after a choice or a cancel. init and cleanup clear recorded boxes and close every form
 * around each case.
 */
#include <QGroupBox>
#include <QLabel>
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

// The delivery-person find and pick dialogs.

namespace {

// The two dialogs that every data function iterates over.
const WindowName kDialogos[] = {WindowName::frmLocalizar_Entregador, WindowName::frmSelecionar_Entregador};

// Joins key, name and telephone with '|'. Key 3 renders as "3|Joana|", so a null telephone is an
// empty third column.
QStringList linhas(const ListaView* l) {
  QStringList out;
  for (int i = 0; i < l->rowCount(); ++i) {
    const LinhaVista it{l, i};
    out << QStringList{it.text(0), it.text(1), it.text(2)}.join(u'|');
  }
  return out;
}

void equipe() {
  // This stored date reaches the register as "29/02/2024" in the choosing rows.
  linhaEntregador(1, QStringLiteral("JOSÉ"), QStringLiteral("1111-1111")).com("ent_Data", "2024-02-29").insere();
  linhaEntregador(2, QStringLiteral("ANA"), QStringLiteral("2222-2222")).insere();
  // The telephone is a null QVariant of QString type, not an empty string, so the null path is the
  // one exercised.
  linhaEntregador(3, QStringLiteral("Joana"), QString())
      .com("ent_Telefone", QVariant(QMetaType::fromType<QString>()))
      .insere();
  // The second JOSÉ differs by key, date and remark, so choosing can tell which of the two was
  // loaded.
  linhaEntregador(4, QStringLiteral("JOSÉ"), QStringLiteral("4444-4444"))
      .com("ent_Data", "2025-07-01")
      .com("ent_Observacao", "NOITE")
      .insere();
}

}  // namespace

class TstDialogosEntregador : public QObject {
  Q_OBJECT
 private slots:
  void init() { MessageBox::clear(); }
  void cleanup() {
    descartaPassos(this);
    for (QWidget* w : FormRegistry::openForms()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void filtering_data() {
    QTest::addColumn<WindowName>("dialogo");
    for (WindowName d : kDialogos) QTest::newRow(d.latin1().data()) << d;
  }
  void filtering() {
    QFETCH(WindowName, dialogo);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    equipe();
    SearchDialog* d = openSearchDialog(dialogo);
    QVERIFY(d);
    // Here the filter box, its label and its frame all belong to the name field.
    QCOMPARE(d->txtFiltro->objectName(), QStringLiteral("txtNome"));
    QCOMPARE(textoDe(controleDe(d, QStringLiteral("Label1"))), QStringLiteral("Filtro por Nome"));
    QVERIFY(d->findChild<QGroupBox*>(QStringLiteral("fraNome")));
    QCOMPARE(linhas(d->lstLista), (QStringList{"1|JOSÉ|1111-1111", "2|ANA|2222-2222", "3|Joana|", "4|JOSÉ|4444-4444"}));
    // Typed as it comes, compared in either case.
    typeText(d->txtFiltro, QStringLiteral("jo"));
    // Unlike the category box, this one keeps the case it was typed in.
    QCOMPARE(d->txtFiltro->text(), QStringLiteral("jo"));
    QCOMPARE(linhas(d->lstLista), (QStringList{"1|JOSÉ|1111-1111", "3|Joana|", "4|JOSÉ|4444-4444"}));
    // A name that matches nobody: the box, then every row again.
    typeText(d->txtFiltro, QStringLiteral("x"));
    QVERIFY(linhas(d->lstLista).isEmpty());
    // Procurar with nothing listed shows the box, empties the filter, returns focus to it and
    // lists all four rows again.
    QTest::mouseClick(d->btnProcurar1, Qt::LeftButton);
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(textos(boxes), QStringList{QStringLiteral("Entregador não cadastrado!!!")});
    // The box title differs from the category dialogs' title.
    QCOMPARE(boxes[0].title, QStringLiteral("Frumento"));
    QVERIFY(d->txtFiltro->text().isEmpty());
    QCOMPARE(d->focusWidget(), d->txtFiltro);
    QCOMPARE(d->lstLista->rowCount(), 4);
  }

  // Two of one name: the chosen row is read again by its key.
  void choosing_data() {
    QTest::addColumn<WindowName>("dialogo");
    QTest::addColumn<int>("linha");
    QTest::addColumn<QStringList>("campos");  // code, name, telephone, date, remark
    for (WindowName d : kDialogos) {
      QTest::newRow(QByteArray(d.latin1().data()) + ": first JOSÉ")
          << d << 0 << QStringList{"1", "JOSÉ", "1111-1111", "29/02/2024", ""};
      QTest::newRow(QByteArray(d.latin1().data()) + ": second JOSÉ")
          << d << 3 << QStringList{"4", "JOSÉ", "4444-4444", "01/07/2025", "NOITE"};
      // A null telephone and a null date load as empty text.
      QTest::newRow(QByteArray(d.latin1().data()) + ": Null telephone and date")
          << d << 2 << QStringList{"3", "Joana", "", "", ""};
    }
  }
  void choosing() {
    QFETCH(WindowName, dialogo);
    QFETCH(int, linha);
    QFETCH(QStringList, campos);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    equipe();
    QPointer<SearchDialog> d = openSearchDialog(dialogo);
    QVERIFY(d);
    // The row is chosen by index, and Enter is pressed in the focused list.
    d->lstLista->setCurrentRow(linha);
    d->lstLista->setFocus();
    QTest::keyClick(d->lstLista, Qt::Key_Return);
    QTRY_VERIFY(!d);
    QWidget* registro = RetornaFormulario(WindowName::frmEntregador);
    QVERIFY(registro);
    QStringList lidos;
    // The controls are read in the order of the campos column.
    for (const char* n : {"txtCodigo", "txtNome", "mskTelefone", "lblData", "txtObservacao"})
      lidos << textoDe(controleDe(registro, QString::fromLatin1(n)));
    QCOMPARE(lidos, campos);
    // The code frame is disabled once a row is loaded.
    QVERIFY(!controleDe(registro, QStringLiteral("fraCodigo"))->isEnabled());
    QVERIFY(MessageBox::shown().isEmpty());
  }

  void cancelling_data() {
    QTest::addColumn<bool>("pelaImagem");
    QTest::newRow("close picture") << true;
    QTest::newRow("Command1") << false;
  }
  void cancelling() {
    QFETCH(bool, pelaImagem);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    equipe();
    // The register is set to an editing state: fields enabled, search and navigation buttons
    // disabled.
    QWidget* registro = FormRegistry::instance(WindowName::frmEntregador);
    const QStringList campos = {"fraCodigo", "fraData", "fraTelefone", "txtNome", "txtObservacao"};
    for (const QString& c : campos) controleDe(registro, c)->setEnabled(true);
    for (const char* n : {"btnProcurar1", "btnIncluir", "btnEditar", "btnDeletar"})
      registro->findChild<QPushButton*>(QString::fromLatin1(n))->setEnabled(false);
    // Only the pick dialog is cancelled here.
    QPointer<SearchDialog> d = openSearchDialog(WindowName::frmSelecionar_Entregador);
    QVERIFY(d);
    if (pelaImagem) {
      fechaPelaImagem(d);
    } else {
      // Command1 gets focus directly here rather than by Tab.
      d->Command1->setFocus();
      QTest::keyClick(d->Command1, Qt::Key_Space);
    }
    QTRY_VERIFY(!d);
    // Every field is disabled again whichever way the dialog closed.
    for (const QString& c : campos) QVERIFY2(!controleDe(registro, c)->isEnabled(), qPrintable(c));
    // Procurar is re-enabled only when the dialog is closed by its picture.
    QCOMPARE(registro->findChild<QPushButton*>(QStringLiteral("btnProcurar1"))->isEnabled(), pelaImagem);
    QVERIFY(registro->findChild<QPushButton*>(QStringLiteral("btnIncluir"))->isDefault());
    QVERIFY(!registro->findChild<QPushButton*>(QStringLiteral("btnSalvar"))->isEnabled());
  }
};

FRUMENTO_TEST_MAIN(TstDialogosEntregador)
#include "tst_dialogosentregador.moc"
