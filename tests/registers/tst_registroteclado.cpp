// The registers inside the main frame, driven by keyboard alone: wherever a
// save ends, the keyboard stays in the window (Esc closes it), the same
// whether Salvar was pressed by its Alt key or by Enter in a box; and Enter
// in the client's remark saves while Ctrl+Enter starts a new line.

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>

#include "core/Dados.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "registers/FrmCategoria.h"
#include "registers/FrmCliente.h"
#include "registers/RegisterForm.h"
#include "shell/MdiPrincipal.h"
#include "tests/common/Linhas.h"
#include "tests/common/PassoModal.h"
#include "tests/common/TestSupport.h"
#include "tests/registers/RegistroTeste.h"
#include "ui/CamposCliente.h"

namespace {

RegisterForm* registro(WindowName nome) { return qobject_cast<RegisterForm*>(FormRegistry::find(nome)); }

void digita(const QString& texto) {
  QWidget* alvo = QApplication::focusWidget();
  QVERIFY2(alvo, "no control has the keyboard");
  typeText(alvo, texto);
}

QVariant valor(const QString& sql) { return ValorUnico(sql, {}, kCnAuxiliar); }

// A real box takes the activation while it is open, and the window manager
// hands it back to the frame only after the box has returned.
void caixaQueTomaAAtivacao(const MessageBox::Shown&) {
  static QPointer<QWidget> caixa;
  if (!caixa) {
    caixa = new QWidget;
    caixa->setObjectName(QStringLiteral("caixa"));
    caixa->resize(240, 90);
  }
  caixa->show();
  caixa->activateWindow();
  if (!QTest::qWaitForWindowActive(caixa)) qWarning("the box did not take the activation");
  caixa->hide();
}

}  // namespace

class TstRegistroTeclado : public QObject {
  Q_OBJECT

  std::unique_ptr<TestProgram> m_p;

  // Salvar by Alt+S or by Enter in the box being typed in.
  static void salva(bool enter) {
    if (enter)
      tecla(Qt::Key_Return);
    else
      tecla(Qt::Key_S, Qt::AltModifier);
  }

 private slots:
  void init() {
    MessageBox::clear();
    m_p = std::make_unique<TestProgram>();
    QVERIFY(m_p->runMain());
    m_p->openDatabase();
    principal();
  }
  void cleanup() {
    descartaPassos(this);
    for (QWidget* w : FormRegistry::openForms())
      if (w->objectName() != WindowName::MDIPrincipal.latin1()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete MDIPrincipal();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_p.reset();
  }

  // After a save the focus is in the register where Alt+S leaves it,
  // whichever key saved; Esc then closes the window.
  void focusAfterSave_data() {
    QTest::addColumn<QString>("cadastro");
    QTest::newRow("delivery person added") << "entregador";
    QTest::newRow("category edited") << "categoria";
  }
  void focusAfterSave() {
    QFETCH(QString, cadastro);
    linhaCategoria(QStringLiteral("PIZZAS")).com("cat_ID", 1).insere();
    linhaCategoria(QStringLiteral("DOCES")).com("cat_ID", 2).insere();
    MessageBox::setHook(caixaQueTomaAAtivacao);
    const auto semCaixa = qScopeGuard([] { MessageBox::setHook(nullptr); });
    QString foco[2];
    for (int enter = 0; enter < 2; ++enter) {
      const QString vez = enter ? QStringLiteral("Enter") : QStringLiteral("Alt+S");
      const bool entregador = cadastro == QLatin1String("entregador");
      const WindowName nome = entregador ? WindowName::frmEntregador : WindowName::frmCategoria;
      RegisterForm* f = nullptr;
      if (entregador) {
        tecla(Qt::Key_F7);
        f = registro(nome);
        QVERIFY(f);
        tecla(Qt::Key_I, Qt::AltModifier);
        digita(QStringLiteral("3333-444") + QString::number(enter));
        tecla(Qt::Key_Tab);
        QCOMPARE(focado(), QStringLiteral("txtNome"));
        digita(enter ? QStringLiteral("zeca") : QStringLiteral("tito"));
        salva(enter);
        QCOMPARE(textos(MessageBox::takeShown()), QStringList{QStringLiteral("Entregador cadastrado com sucesso")});
      } else {
        tecla(Qt::Key_F5);
        f = registro(nome);
        QVERIFY(f);
        escolheNaSelecao(this, WindowName::frmSelecionar_Categoria, 1 + enter);
        tecla(Qt::Key_E, Qt::AltModifier);
        // Back from the pick dialog: the frame active as a click on it
        // makes it, where the platform gives the activation to no window.
        if (!QApplication::activeWindow()) {
          MDIPrincipal()->activateWindow();
          QVERIFY(QTest::qWaitForWindowActive(MDIPrincipal()));
        }
        QTRY_COMPARE(focado(), QStringLiteral("txtCategoria"));
        digita(QStringLiteral("x"));
        MessageBox::setNextAnswer(MessageBox::Yes);
        salva(enter);
        QCOMPARE(MessageBox::takeShown().size(), 2);
        QCOMPARE(valor(QStringLiteral("SELECT count(*) FROM TB_Categoria WHERE cat_Categoria LIKE '%X'")),
                 QVariant(1 + enter));
      }
      QVERIFY(f->btnIncluir->isEnabled() && !f->btnSalvar->isEnabled());
      // The window manager gives the frame back the activation.
      MDIPrincipal()->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(MDIPrincipal()));
      QWidget* agora = QApplication::focusWidget();
      QVERIFY2(agora && f->isAncestorOf(agora), qPrintable(vez + QStringLiteral(": the register lost the focus")));
      foco[enter] = agora->objectName();
      // The keys work: Esc closes the window.
      tecla(Qt::Key_Escape);
      QTRY_VERIFY2(!registro(nome), qPrintable(vez + QStringLiteral(": Esc did not close the register")));
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QCOMPARE(foco[1], foco[0]);
  }

  // Enter in the client's remark presses Salvar (the default button);
  // Ctrl+Enter starts a new line there.
  void enterInTheRemarkSaves_data() {
    QTest::addColumn<QStringList>("linhas");  // typed, Ctrl+Enter between them
    QTest::addColumn<bool>("teclado");        // the keypad's Enter saves
    QTest::newRow("one line") << QStringList{"portao azul"} << false;
    QTest::newRow("two lines") << QStringList{"linha um", "linha dois"} << false;
    QTest::newRow("two lines, keypad Enter") << QStringList{"linha um", "linha dois"} << true;
  }
  void enterInTheRemarkSaves() {
    QFETCH(QStringList, linhas);
    QFETCH(bool, teclado);
    tecla(Qt::Key_F2);
    auto* f = qobject_cast<FrmCliente*>(registro(WindowName::frmCliente));
    QVERIFY(f);
    tecla(Qt::Key_I, Qt::AltModifier);
    CamposCliente* c = f->campos;
    QCOMPARE(QApplication::focusWidget(), c->mskTelefone);
    digita(QStringLiteral("34567890"));
    for (const auto& [caixa, texto] :
         {std::pair<QLineEdit*, const char*>{c->txtNome, "ana"}, {c->txtLogradouro, "augusta"}, {c->txtNumero, "10"}}) {
      caixa->setFocus();
      digita(QString::fromLatin1(texto));
    }
    c->txtObservacao->setFocus();
    QVERIFY(f->btnSalvar->isDefault());
    for (int i = 0; i < linhas.size(); ++i) {
      if (i > 0) tecla(Qt::Key_Return, Qt::ControlModifier);
      digita(linhas[i]);
    }
    QVERIFY(MessageBox::shown().isEmpty());
    tecla(teclado ? Qt::Key_Enter : Qt::Key_Return, teclado ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(textos(MessageBox::takeShown()), QStringList{QStringLiteral("Cliente cadastrado com sucesso")});
    QCOMPARE(valor(QStringLiteral("SELECT cli_Observacao FROM TB_Cliente")), QVariant(linhas.join(u'\n').toUpper()));
    QCOMPARE(valor(QStringLiteral("SELECT cli_Nome FROM TB_Cliente")), QVariant(QStringLiteral("ANA")));
    QVERIFY(!f->btnSalvar->isEnabled());
  }
};

FRUMENTO_TEST_MAIN(TstRegistroTeclado)
#include "tst_registroteclado.moc"
