// The find dialogs under a real window manager, driven by X events: opened
// from the main window's menu they stay in front of it (transient for it)
// when the operator goes back to the main window's menu, opens a modal
// window there and closes it; the keyboard then goes back to the finder in
// front, not to the main window behind it, and a key typed reaches it.
// The scenario runs as a child process on the display that the test runner
// starts with a window manager on it (FRUMENTO_TEST_WM_DISPLAY).

#include <xcb/xcb.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QWindow>

#include "core/Globals.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "shell/FrmAutenticacao.h"
#include "shell/MdiPrincipal.h"
#include "tests/common/PassoModal.h"
#include "tests/common/TestSupport.h"
#include "tests/shell/JanelaWm.h"
#include "tests/shell/LoginTeste.h"
#include "ui/Formularios.h"

namespace {
constexpr int kEspera = 30000;

using JanelaWm::clica;
using JanelaWm::xdotool;

xcb_connection_t* conexao() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

QList<quint32> propriedade(xcb_window_t janela, const char* nome) {
  xcb_connection_t* c = conexao();
  QList<quint32> out;
  xcb_intern_atom_reply_t* atomo =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, quint16(qstrlen(nome)), nome), nullptr);
  if (!atomo) return out;
  if (auto* r =
          xcb_get_property_reply(c, xcb_get_property(c, 0, janela, atomo->atom, XCB_ATOM_WINDOW, 0, 4096), nullptr)) {
    const auto* v = static_cast<const quint32*>(xcb_get_property_value(r));
    for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i) out << v[i];
    free(r);
  }
  free(atomo);
  return out;
}

// The window manager's stacking order of the client windows, bottom first.
QList<quint32> pilha() {
  return propriedade(xcb_setup_roots_iterator(xcb_get_setup(conexao())).data->root, "_NET_CLIENT_LIST_STACKING");
}

// The client window with the X server's keyboard focus, 0 when none of ours.
quint32 comOTeclado() {
  xcb_connection_t* c = conexao();
  quint32 foco = 0;
  if (auto* r = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)) {
    foco = r->focus;
    free(r);
  }
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowHandle() && quint32(w->winId()) == foco) return foco;
  return 0;
}

// The window manager's active window (_NET_ACTIVE_WINDOW).
quint32 ativa() {
  return propriedade(xcb_setup_roots_iterator(xcb_get_setup(conexao())).data->root, "_NET_ACTIVE_WINDOW").value(0);
}

QWidget* aberta(const QString& nome) {
  for (QWidget* w : FormRegistry::openForms())
    if (w->objectName() == nome) return w;
  return nullptr;
}

// Where each window stands in the stacking order, for the failure message.
QString ordem(const QList<QPair<QString, quint32>>& janelas) {
  const QList<quint32> p = pilha();
  QStringList out;
  for (const auto& [nome, id] : janelas) out << QStringLiteral("%1 at %2").arg(nome).arg(p.indexOf(id));
  return out.join(QStringLiteral(", "));
}
}  // namespace

// Runs on the window manager's display.
class WmScenario : public QObject {
  Q_OBJECT
 private slots:
  void cleanup() {
    descartaPassos(this);
    LoginTeste::descarregaJanelas();
  }

  void findDialogStaysInFrontOfTheMainWindow_data() {
    QTest::addColumn<QString>("menuBusca");  // the Consulta item that opens the find dialog
    QTest::addColumn<QString>("busca");
    QTest::addColumn<QString>("menuModal");  // the top-level menu, then the item, of a modal window
    QTest::addColumn<QString>("itemModal");
    QTest::addColumn<QString>("modal");
    QTest::addColumn<QString>("fecha");  // how it is closed: "Escape", or "btnFechar" clicked
    QTest::newRow("client finder, then Informações") << "mnuCon_Cli"
                                                     << "frmLocalizar_Cliente"
                                                     << "mnuAju"
                                                     << "mnuAju_Inf"
                                                     << "frmInformacoes"
                                                     << "Escape";
    QTest::newRow("category finder, then Informações") << "mnuCon_Cat"
                                                       << "frmLocalizar_Categoria"
                                                       << "mnuAju"
                                                       << "mnuAju_Inf"
                                                       << "frmInformacoes"
                                                       << "Escape";
    QTest::newRow("client finder, then Backup OnLine, Fechar") << "mnuCon_Cli"
                                                               << "frmLocalizar_Cliente"
                                                               << "mnuUti"
                                                               << "mnuBackupOnLine"
                                                               << "frmSincroniza"
                                                               << "btnFechar";
  }
  void findDialogStaysInFrontOfTheMainWindow() {
    QFETCH(QString, menuBusca);
    QFETCH(QString, busca);
    QFETCH(QString, menuModal);
    QFETCH(QString, itemModal);
    QFETCH(QString, modal);
    QFETCH(QString, fecha);
    MessageBox::clear();
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    // The online copy fails at once, before any server, and offers Fechar.
    strIdEmpresa = QStringLiteral("X");
    MdiPrincipal* w = JanelaWm::entraComoAna(kEspera);
    QVERIFY(w);
    const auto principal = quint32(w->winId());

    QVERIFY(JanelaWm::escolheNoMenu(w, QStringLiteral("mnuCon"), menuBusca, kEspera));
    QTRY_VERIFY_WITH_TIMEOUT(aberta(busca) && aberta(busca)->isActiveWindow(), kEspera);
    QWidget* localizar = aberta(busca);
    const auto idLocalizar = quint32(localizar->winId());

    // Back to the main window's menu, a modal window, and it is closed.
    bool viuModal = false;
    naJanela<QWidget>(this, modal, [&viuModal, fecha](QWidget* m) {
      viuModal = true;
      // Placed and given the keyboard by the window manager first: a click
      // aimed before it moved the window lands beside it.
      const QPointer<QWidget> janela(m);
      const auto fechada = [&janela] { return !janela || !janela->isVisible(); };
      const bool ativa = QTest::qWaitForWindowActive(m, kEspera);
      if (fecha == QLatin1String("Escape")) {
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
      } else if (auto* botao = m->findChild<QWidget*>(fecha);
                 botao && ativa && QTest::qWaitFor([botao] { return botao->isVisible(); }, kEspera)) {
        JanelaWm::clicaNo(botao);
      }
      // A window left open would hold the scenario in its loop: it fails
      // here instead.
      if (!QTest::qWaitFor(fechada, kEspera) && janela) {
        janela->close();
        QFAIL(qPrintable(QStringLiteral("%1 did not close the window (active: %2)").arg(fecha).arg(ativa)));
      }
    });
    QVERIFY(JanelaWm::escolheNoMenu(w, menuModal, itemModal, kEspera));
    QTRY_VERIFY_WITH_TIMEOUT(viuModal && !aberta(modal), kEspera);

    // The finder is still in front of the main window, and the keyboard
    // and the window manager's active window are the finder's.
    const QList<QPair<QString, quint32>> janelas{{QStringLiteral("MDIPrincipal"), principal}, {busca, idLocalizar}};
    QTRY_VERIFY2_WITH_TIMEOUT(
        comOTeclado() == idLocalizar && ativa() == idLocalizar,
        qPrintable(QStringLiteral("keyboard on %1, active %2; ").arg(comOTeclado()).arg(ativa()) + ordem(janelas)),
        kEspera);
    QVERIFY2(pilha().indexOf(idLocalizar) > pilha().indexOf(principal), qPrintable(ordem(janelas)));
    // Kept there by the window manager: the finder is transient for it.
    QCOMPARE(propriedade(idLocalizar, "WM_TRANSIENT_FOR"), QList<quint32>{principal});
    // A key typed now reaches the finder.
    struct Teclas : QObject {
      QWidget* janela = nullptr;
      int n = 0;
      bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && o->isWidgetType() && static_cast<QWidget*>(o)->window() == janela) ++n;
        return false;
      }
    } teclas;
    teclas.janela = localizar;
    qApp->installEventFilter(&teclas);
    xdotool({QStringLiteral("key"), QStringLiteral("a")});
    QTRY_VERIFY2_WITH_TIMEOUT(teclas.n > 0, "the key typed did not reach the finder", kEspera);
    qApp->removeEventFilter(&teclas);
    QCOMPARE(textos(MessageBox::takeShown()), QStringList());
  }
};

class TstDialogosNaFrenteWm : public QObject {
  Q_OBJECT
 private slots:
  void scenarioUnderAWindowManager() {
    QByteArray saida;
    QVERIFY2(runWmScenario(saida), saida.constData());
    QCOMPARE(saida.count("PASS   : WmScenario::findDialogStaysInFrontOfTheMainWindow("), 3);
  }
};

FRUMENTO_WM_TEST_MAIN(WmScenario, TstDialogosNaFrenteWm)
#include "tst_dialogosnafrente_wm.moc"
