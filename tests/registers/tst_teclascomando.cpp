/*
 * Checks that keys pressed with Alt, Ctrl or the system key leave a register, pick, order or
 * message box unchanged unless they produce a character. Each data row names the window, the box's
 * object name, a key script and the text expected. The test function starts the program and opens
 * that window, by clicking Incluir, by showing the pick dialog, or by pressing F3 (and Alt+M) on
 * the main window. It then focuses the box, replays the script through digitaRoteiro, compares the
 * box's text and requires that no message box appeared.
 */
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/Globals.h"
#include "orders/FrmMensagem.h"
#include "orders/FrmPedido.h"
#include "pickers/SearchDialog.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "registers/RegisterForm.h"
#include "tests/common/Linhas.h"
#include "tests/common/PassoModal.h"
#include "tests/common/TestSupport.h"
#include "tests/registers/RegistroTeste.h"
#include "ui/Controles.h"

// A key held with Alt, Ctrl or the system key never types into a box,
// whether a button takes it, a disabled button would, or nothing does; a
// character that does enter (AltGr, which some keyboards report as
// Ctrl+Alt) keeps the box's case rule.

namespace {

// Which window a row opens. Categoria and Cliente share the register path, and Pedido and Mensagem
// share the order path.
enum class Onde { Categoria, Cliente, Selecao, Pedido, Mensagem };

// Keys as typed to the control with the focus. "{A-e}" is Alt+E, "{C-a}"
// Ctrl+A, "{M-x}" the system key with X, "{CA-é}" Ctrl+Alt giving "é";
// every other character is a plain key.
void digitaRoteiro(const QString& roteiro) {
  // Walks the script one character at a time. A braced chord moves i onto its own closing brace,
  // so each chord becomes exactly one key event.
  for (qsizetype i = 0; i < roteiro.size(); ++i) {
    // Keys go to whatever holds the focus at each step, so a key that moved the focus would send
    // the rest of the script elsewhere.
    QWidget* alvo = QApplication::focusWidget();
    QVERIFY2(alvo, "no control has the keyboard");
    if (roteiro[i] != u'{') {
      typeText(alvo, QString(roteiro[i]));
      continue;
    }
    // The first dash after the brace ends the modifier letters. In "{CA-é}" it sits three
    // characters after the brace, so the modifiers are "CA".
    const qsizetype traco = roteiro.indexOf(u'-', i);
    Qt::KeyboardModifiers mods;
    for (QChar m : roteiro.mid(i + 1, traco - i - 1))
      mods |= m == u'A' ? Qt::AltModifier : m == u'C' ? Qt::ControlModifier : Qt::MetaModifier;
    const QChar c = roteiro[traco + 1];
    // An ASCII letter maps to its Qt::Key code: 'e' gives Qt::Key_A + 4, which is Qt::Key_E. Any
    // other character uses its upper-case code point, so '5' gives Qt::Key_5 and 'é' the code of
    // 'É', while the event's text keeps the character as written.
    const int key =
        c.isLetter() && c.unicode() < 128 ? Qt::Key_A + (c.toLower().unicode() - u'a') : c.toUpper().unicode();
    QTest::sendKeyEvent(QTest::Click, alvo, Qt::Key(key), QString(c), mods);
    // traco + 2 is the closing brace; the loop's ++i then steps past it to the next key.
    i = traco + 2;  // the closing brace
  }
}

}  // namespace

// Needed before Onde can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Onde)

class TstTeclasComando : public QObject {
  Q_OBJECT
 private slots:
  void init() { MessageBox::clear(); }
  // Every form but the main window is closed and its deferred deletion run before the main window
  // itself is deleted; the second flush runs any deletion posted since.
  void cleanup() {
    descartaPassos(this);
    for (QWidget* w : FormRegistry::openForms())
      if (w->objectName() != QLatin1String("MDIPrincipal")) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete FormRegistry::find(WindowName::MDIPrincipal);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void commandKeysTypeNothing_data() {
    QTest::addColumn<Onde>("onde");
    QTest::addColumn<QString>("caixa");
    QTest::addColumn<QString>("roteiro");
    QTest::addColumn<QString>("texto");
    // Z, Y, J, K and Q are nobody's key; E, D and P are those of Editar,
    // Deletar and Procurar, disabled while adding.
    QTest::newRow("category: disabled buttons and no button") << Onde::Categoria << "txtCategoria"
                                                              << "novo{A-z}{A-y}w{A-e}{A-d}{A-p}{A-k}"
                                                              << "NOVOW";
    // The plain letters come out upper-cased by the name box, and the two Alt chords add nothing.
    QTest::newRow("client name") << Onde::Cliente << "txtNome"
                                 << "joao{A-e}{A-p}"
                                 << "JOAO";
    // txtRG keeps letters as typed, so "rg" survives in lower case.
    QTest::newRow("client identity card, no case rule") << Onde::Cliente << "txtRG"
                                                        << "rg{A-d}"
                                                        << "rg";
    QTest::newRow("client name, system key and Ctrl+Alt with a letter") << Onde::Cliente << "txtNome"
                                                                        << "ana{M-x}{CA-q}{CA-5}"
                                                                        << "ANA";
    // é is a non-ASCII letter sent as Ctrl+Alt with text "é", and the name box's rule turns it
    // into "É".
    QTest::newRow("client name, AltGr letter is upper-cased") << Onde::Cliente << "txtNome"
                                                              << "jos{CA-é}"
                                                              << "JOSÉ";
    // The e-mail box lowers the case: the typed "ANA" and "X.COM" come out lower-case around the
    // "@" that Ctrl+Alt produced.
    QTest::newRow("client e-mail, AltGr sign") << Onde::Cliente << "txtEmail"
                                               << "ANA{CA-@}X.COM"
                                               << "ana@x.com";
    // Ctrl+A selects "abc", so the plain "d" replaces the selection and the box reads "D".
    QTest::newRow("client name, Ctrl+A still selects all") << Onde::Cliente << "txtNome"
                                                           << "abc{C-a}d"
                                                           << "D";
    // Both typed a's come out upper-case, and the Alt chords around them neither type nor trigger
    // anything.
    QTest::newRow("pick filter") << Onde::Selecao << ""
                                 << "{A-u}a{A-u}a{A-c}"
                                 << "AA";
    // Only the eight digits reach the telephone box; none of the Alt letters does.
    QTest::newRow("order telephone") << Onde::Pedido << "mskTelefone"
                                     << "3456{A-z}{A-j}7890{A-y}"
                                     << "34567890";
    QTest::newRow("order message, AltGr letter is upper-cased") << Onde::Mensagem << "txtMensagem"
                                                                << "p{CA-ã}o{A-z}{A-k}"
                                                                << "PÃO";
  }
  void commandKeysTypeNothing() {
    QFETCH(Onde, onde);
    QFETCH(QString, caixa);
    QFETCH(QString, roteiro);
    QFETCH(QString, texto);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    QWidget* janela = nullptr;
    switch (onde) {
      case Onde::Categoria:
      case Onde::Cliente: {
        auto* f =
            abreRegistro<RegisterForm>(onde == Onde::Categoria ? WindowName::frmCategoria : WindowName::frmCliente);
        QVERIFY(f);
        // Incluir puts the register into adding, and an enabled Salvar confirms that state was
        // reached.
        QTest::mouseClick(f->btnIncluir, Qt::LeftButton);
        QVERIFY(f->btnSalvar->isEnabled());
        janela = f;
        break;
      }
      case Onde::Selecao: {
        // A category row is stored before the pick dialog is created.
        linhaCategoria(QStringLiteral("AA")).insere();
        auto* d = qobject_cast<SearchDialog*>(FormRegistry::instance(WindowName::frmSelecionar_Categoria));
        QVERIFY(d);
        d->show();
        QVERIFY(QTest::qWaitForWindowActive(d));
        janela = d;
        break;
      }
      case Onde::Pedido:
      case Onde::Mensagem:
        // A logged-in name is set before principal() opens the main window, from which F3 must
        // open the order window.
        strUsuarioLogado = QStringLiteral("MARIA SOUZA");
        principal();
        tecla(Qt::Key_F3);
        janela = FormRegistry::find(WindowName::frmPedido);
        QVERIFY(janela);
        if (onde == Onde::Mensagem) {
          // Alt+M on the order window must bring up the message window, whose box then becomes the
          // target.
          tecla(Qt::Key_M, Qt::AltModifier);
          janela = FormRegistry::find(WindowName::frmMensagem);
          QVERIFY(janela);
        }
        break;
    }
    QWidget* alvo =
        onde == Onde::Selecao ? static_cast<SearchDialog*>(janela)->txtFiltro : janela->findChild<QWidget*>(caixa);
    QVERIFY(alvo);
    alvo->setFocus();
    // digitaRoteiro sends every key to the focus widget, so the test stops here unless the target
    // really holds the focus.
    QCOMPARE(QApplication::focusWidget(), alvo);
    digitaRoteiro(roteiro);
    QCOMPARE(textoDe(alvo), texto);
    // A command key that reached a button showing a message would leave a recorded box here.
    QVERIFY(MessageBox::takeShown().isEmpty());
  }
};

FRUMENTO_TEST_MAIN(TstTeclasComando)
#include "tst_teclascomando.moc"
