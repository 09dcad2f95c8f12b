#include <QClipboard>
#include <QGuiApplication>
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

// A text pasted from elsewhere may carry control characters (a NUL, an
// escape): a register's boxes drop them, so they are never stored; a box of
// several lines keeps its line breaks.

class TstTextoControle : public QObject {
  Q_OBJECT
 private slots:
  void init() { MessageBox::clear(); }
  void cleanup() {
    descartaPassos(this);
    for (QWidget* w : FormRegistry::openForms()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void pastedControlCharactersAreDropped_data() {
    QTest::addColumn<QString>("janela");
    QTest::addColumn<QString>("caixa");
    QTest::addColumn<QString>("colado");
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<QString>("coluna");
    QTest::addColumn<QString>("guardado");
    const QString nul(QChar(0));
    QTest::newRow("one line, NUL and escape")
        << "frmCategoria"
        << "txtCategoria" << QStringLiteral("PIZ") + nul + QStringLiteral("ZAS\x1b[0M") << "TB_Categoria"
        << "cat_Categoria"
        << "PIZZAS[0M";
    QTest::newRow("one line, line break and DEL") << "frmCategoria"
                                                  << "txtCategoria" << QStringLiteral("DOCES\r\n\x7f") << "TB_Categoria"
                                                  << "cat_Categoria"
                                                  << "DOCES";
    QTest::newRow("several lines keep their breaks")
        << "frmEntregador"
        << "txtObservacao" << QStringLiteral("MOTO\x01\nHONDA") + nul << "TB_Entregador"
        << "ent_Observacao"
        << "MOTO\nHONDA";
  }
  void pastedControlCharactersAreDropped() {
    QFETCH(QString, janela);
    QFETCH(QString, caixa);
    QFETCH(QString, colado);
    QFETCH(QString, tabela);
    QFETCH(QString, coluna);
    QFETCH(QString, guardado);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    auto* f = abreRegistro<RegisterForm>(janela);
    QVERIFY(f);
    QTest::mouseClick(f->btnIncluir, Qt::LeftButton);
    if (auto* nome = f->findChild<QLineEdit*>(QStringLiteral("txtNome"))) typeText(nome, QStringLiteral("JOAO"));
    QWidget* alvo = f->findChild<QWidget*>(caixa);
    QVERIFY(alvo);
    alvo->setFocus();
    QGuiApplication::clipboard()->setText(colado);
    QTest::keyClick(alvo, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(textoDe(alvo), guardado);
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    QCOMPARE(MessageBox::takeShown().size(), 1);
    QCOMPARE(ValorUnico(QStringLiteral("SELECT %1 FROM %2").arg(coluna, tabela), {}, kCnAuxiliar).toString(), guardado);
  }
};

FRUMENTO_TEST_MAIN(TstTextoControle)
#include "tst_textocontrole.moc"
