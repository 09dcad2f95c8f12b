// A key that opens a window, modal or not, followed at 20 ms per key by the
// keys that window takes first, under a real window manager held up (SIGSTOP)
// as the window maps: for a while the keyboard stays with the window behind,
// and every key typed after the one that opened the window must still reach
// it, in the order typed. The keys come from xdotool, as a keyboard sends
// them; the scenario runs as a child process on the display that the test
// runner starts with a window manager on it, with one program start for all
// the rows.

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>
#include <optional>

#include "core/Dados.h"
#include "core/Globals.h"
#include "orders/FrmPedido.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "shell/MdiPrincipal.h"
#include "tests/common/TestSupport.h"
#include "tests/common/Xdotool.h"
#include "tests/orders/Paradas.h"
#include "tests/orders/PedidoTeclado.h"
#include "tests/orders/TecladoX.h"

namespace {

// How long the window manager stands still as the window maps.
constexpr double kParadaGerenciador = 0.6;

// The keys at 20 ms each, as xdotool names them; done once they were all
// sent.
bool tecla20(const QStringList& teclas) {
  Xdotool x(20);
  x.keys(teclas);
  x.start();
  if (!QTest::qWaitFor([&] { return !x.running(); }, 60000)) return false;
  if (!x.ok()) qWarning("xdotool: %s", qPrintable(x.errors()));
  return x.ok();
}

// The window manager held up once, as the window of that name maps (a
// window of its own; one inside the frame maps nothing).
class ParadaAoMapear : public QObject {
 public:
  ParadaAoMapear(Parada& parada, QString nome) : m_parada(parada), m_nome(std::move(nome)) {
    qApp->installEventFilter(this);
  }
  bool parou() const { return m_parou; }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (m_parou || e->type() != QEvent::Show) return false;
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || !w->isWindow() || w->objectName() != m_nome) return false;
    m_parou = true;
    m_parada.para(kParadaGerenciador);
    return false;
  }

 private:
  Parada& m_parada;
  QString m_nome;
  bool m_parou = false;
};

QWidget* aberta(const QString& nome) {
  for (QWidget* j : FormRegistry::openForms())
    if (j->objectName() == nome) return j;
  return nullptr;
}

// The text of the control that has the keyboard inside the window.
QString textoFocado(QWidget* janela) {
  QWidget* f = janela ? janela->focusWidget() : nullptr;
  if (auto* e = qobject_cast<QLineEdit*>(f)) return e->text();
  if (auto* p = qobject_cast<QPlainTextEdit*>(f)) return p->toPlainText();
  if (auto* c = qobject_cast<QComboBox*>(f)) return c->currentText();
  return f ? QStringLiteral("(%1)").arg(f->objectName()) : QStringLiteral("(nothing focused)");
}

QStringList itensGuardados() {
  AbreConexao();
  QSqlQuery q(cnBanco());
  QStringList out;
  if (!q.exec(QStringLiteral("SELECT ite_Nome, ite_Quantidade, ite_Total FROM TB_Item WHERE ite_Ono = (SELECT "
                             "max(ped_Ono) FROM TB_Pedido) ORDER BY rowid")))
    return {q.lastError().text()};
  while (q.next())
    out << QStringLiteral("%1 %2 %3")
               .arg(q.value(0).toString(), q.value(1).toString(), QString::number(q.value(2).toDouble(), 'f', 2));
  return out;
}

int pedidosGuardados() {
  AbreConexao();
  return ValorUnico(QStringLiteral("SELECT count(*) FROM TB_Pedido")).toInt();
}

}  // namespace

class TeclaAbreJanelaScenario : public QObject {
  Q_OBJECT

  std::unique_ptr<TestProgram> m_p;

  // The order window with the client found and the keyboard on "&Novo";
  // with the item, a CALABRESA at R$ 47,90 already in the grid.
  static FrmPedido* pedidoDaAna(bool comItem) {
    QStringList teclas{"F3"};
    for (QChar c : QStringLiteral("34567890")) teclas << QString(c);
    teclas << "Return";
    if (comItem) teclas << QStringList{"Return", "c", "a", "l", "Return", "Return"};
    if (!tecla20(teclas)) return nullptr;
    auto* w = qobject_cast<FrmPedido*>(FormRegistry::find(WindowName::frmPedido));
    if (!w) return nullptr;
    const bool pronto = QTest::qWaitFor(
        [&] {
          return focado() == QLatin1String("btnNovo") && w->txtNome->text() == QLatin1String("ANA PAULA") &&
                 (!comItem || (w->fgdPedido->item(0, 2) && w->fgdPedido->item(0, 2)->text() == "CALABRESA")) &&
                 !QApplication::activeModalWidget();
        },
        teclado::kEsperaGerenciador);
    return pronto ? w : nullptr;
  }

  // Every window but the frame closed, boxes first, the newest first.
  static void fechaTudo() {
    for (int i = 0; i < 20 && QApplication::activeModalWidget(); ++i) {
      QApplication::activeModalWidget()->close();
      QCoreApplication::processEvents();
    }
    QList<QWidget*> abertas = FormRegistry::openForms();
    for (auto it = abertas.crbegin(); it != abertas.crend(); ++it)
      if ((*it)->objectName() != QLatin1String("MDIPrincipal")) (*it)->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

 private slots:
  void initTestCase() {
    m_p = teclado::programa();
    QVERIFY(m_p);
    // The boxes are the real ones, answered by the keys.
    MessageBox::setScripted(false);
    strImpressora = QStringLiteral("CUPOM");
    AbreConexao();
    QSqlQuery q(cnBanco());
    QVERIFY(q.exec(QStringLiteral("UPDATE TB_Produto SET pro_Preco = 47.9 WHERE pro_Produto = 'CALABRESA'")));
  }
  void init() {
    principal();
    QTRY_VERIFY_WITH_TIMEOUT(MDIPrincipal()->isActiveWindow(), teclado::kEsperaGerenciador);
  }
  void cleanup() {
    fechaTudo();
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), teclado::kEsperaGerenciador);
  }
  void cleanupTestCase() { teclado::encerraComCaixasReais(this, m_p); }

  // The key that opens the window and the keys after it, in one go at 20 ms
  // per key; then what the window holds in the control with the keyboard
  // (or, for the discount, the order window's item boxes it wrote).
  void keysAfterTheKeyThatOpensAWindowReachIt_data() {
    QTest::addColumn<QString>("antes");  // the state the row starts from
    QTest::addColumn<QStringList>("teclas");
    QTest::addColumn<QString>("janela");
    QTest::addColumn<QString>("esperado");
    const QStringList cliente{"1", "1", "1", "1", "2", "2", "2", "2", "Return", "Return"};
    // Tab goes from the value box to the detail, "Adicionar" and the
    // percentage last.
    QTest::newRow("discount, Space, percentage three Tabs on")
        << "desconto" << QStringList{"space", "Tab", "Tab", "Tab", "1", "0", "Return"} << "frmDesconto"
        << "% Desconto|R$ -4,79";
    QTest::newRow("discount, Return, value") << "desconto" << QStringList{"Return", "3", "5", "Return"} << "frmDesconto"
                                             << "Desconto|R$ -35,00";
    QTest::newRow("message, Space") << "mensagem" << QStringList{"space", "x", "y", "z"} << "frmMensagem"
                                    << "XYZ";
    QTest::newRow("flavour picker, Return on Novo")
        << "pedido" << QStringList{"Return", "c", "a", "l"} << "frmSelecionar_Sabor"
        << "CAL";
    QTest::newRow("payment, Alt+P") << "pedido" << QStringList{"alt+p", "2", "0", "0"} << "frmPagamento"
                                    << "200";
    QTest::newRow("client registration, Return on Sim")
        << "telefone" << cliente + QStringList{"Tab", "b", "i", "a"} << "frmCad_Cli_Ped"
        << "BIA";
    QTest::newRow("postal-code lookup, Space on Cep")
        << "telefone" << cliente + QStringList{"space", "0", "1", "3", "1", "0", "1", "0", "0"} << "frmCep_Ped_Cad_Cli"
        << "01310-100";
    QTest::newRow("price list, F12") << "" << QStringList{"F12", "p", "i", "z"} << "frmTabela_Preco"
                                     << "PIZZAS";
    QTest::newRow("client find, menu") << "" << QStringList{"alt+o", "c", "3", "4", "5", "6"} << "frmLocalizar_Cliente"
                                       << "3456";
    QTest::newRow("category find, menu") << "" << QStringList{"alt+o", "a", "b", "e", "b"} << "frmLocalizar_Categoria"
                                         << "BEB";
    QTest::newRow("delivery-person find, menu")
        << "" << QStringList{"alt+o", "e", "j", "o", "a", "o"} << "frmLocalizar_Entregador"
        << "joao";
    QTest::newRow("order search, Ctrl+F3")
        << "" << QStringList{"ctrl+F3", "Home", "1", "0", "0", "3", "2", "0", "2", "6"} << "frmLocalizar_Pedido"
        << "10/03/2026";
    QTest::newRow("product find, Procurar in its register")
        << "produto" << QStringList{"alt+p", "c", "a", "l"} << "frmLocalizar_Produto"
        << "CAL";
  }
  void keysAfterTheKeyThatOpensAWindowReachIt() {
    QFETCH(QString, antes);
    QFETCH(QStringList, teclas);
    QFETCH(QString, janela);
    QFETCH(QString, esperado);
    const qint64 wm = qEnvironmentVariableIntValue("FRUMENTO_TEST_WM_PID");
    QVERIFY2(wm > 0, "FRUMENTO_TEST_WM_PID is not set");

    FrmPedido* w = nullptr;
    if (antes == QLatin1String("desconto") || antes == QLatin1String("pedido") || antes == QLatin1String("mensagem")) {
      w = pedidoDaAna(antes == QLatin1String("desconto"));
      QVERIFY(w);
      // Tabbed to the button.
      if (antes == QLatin1String("desconto")) w->btnDesconto->setFocus(Qt::TabFocusReason);
      if (antes == QLatin1String("mensagem")) w->btnMensagem->setFocus(Qt::TabFocusReason);
    } else if (antes == QLatin1String("telefone")) {
      QVERIFY(tecla20({"F3"}));
      QTRY_COMPARE_WITH_TIMEOUT(focado(), QStringLiteral("mskTelefone"), teclado::kEsperaGerenciador);
    } else if (antes == QLatin1String("produto")) {
      QVERIFY(tecla20({"F4"}));
      QTRY_VERIFY_WITH_TIMEOUT(
          FormRegistry::find(WindowName::frmProduto) &&
              FormRegistry::find(WindowName::frmProduto)->isAncestorOf(QApplication::focusWidget()),
          teclado::kEsperaGerenciador);
    }
    const bool desconto = janela == QLatin1String("frmDesconto");
    const int pedidosAntes = pedidosGuardados();

    // Read from whatever loop runs then (a modal window's own), once the
    // window holds what was typed or the time is up; the window is then
    // closed, with every box it left.
    Parada parada(wm);
    QVERIFY(parada.pronta());
    ParadaAoMapear aoMapear(parada, janela);
    QDeadlineTimer prazo(30000);
    std::optional<QString> visto;
    bool propria = desconto;  // a window of its own, which the window manager maps
    QObject dono;
    const auto contem = [&] {
      if (desconto)
        return !FormRegistry::find(WindowName::frmDesconto) && !w->txtProduto->text().isEmpty()
                   ? w->txtProduto->text() + u'|' + w->txtPreco->text()
                   : QString();
      QWidget* j = aberta(janela);
      QWidget* f = QApplication::focusWidget();
      return j && f && (j == f || j->isAncestorOf(f)) ? textoFocado(j) : QString();
    };
    // Once read, the boxes it leaves are closed one after the other.
    bool fechando = false;
    QTimer fechador;
    QObject::connect(&fechador, &QTimer::timeout, [&fechando] {
      if (QWidget* m = QApplication::activeModalWidget(); m && fechando) m->close();
    });
    fechador.start(50);
    quando(
        &dono, [&] { return contem() == esperado || prazo.hasExpired(); },
        [&] {
          QWidget* j = desconto ? nullptr : aberta(janela);
          if (desconto)
            visto = contem().isEmpty() ? QStringLiteral("(discount not written) ") + estadoDaTela() : contem();
          else
            visto = j ? textoFocado(j) + QStringLiteral(" (active: %1)").arg(estadoDaTela())
                      : QStringLiteral("(not open) ") + estadoDaTela();
          if (contem() == esperado) visto = esperado;
          if (j && j->isWindow()) propria = true;
          if (j && !desconto) j->close();
          fechando = true;
        });
    QVERIFY(tecla20(teclas));
    QTRY_VERIFY_WITH_TIMEOUT(visto.has_value(), 60000);
    QCOMPARE(*visto, esperado);
    QVERIFY2(!propria || aoMapear.parou(), "the window manager was not held up as the window mapped");
    if (!desconto) return;
    fechador.stop();

    // The order as keyed: the discount added, then paid, finalised, no
    // ticket, the kitchen text's box closed.
    QTRY_COMPARE_WITH_TIMEOUT(focado(), QStringLiteral("btnAdicionar"), teclado::kEsperaGerenciador);
    Caixas caixas;
    QVERIFY(tecla20({"Return"}));
    QTRY_VERIFY_WITH_TIMEOUT(
        w->fgdPedido->item(1, 2) && w->fgdPedido->item(1, 2)->text() == esperado.section(u'|', 0, 0),
        teclado::kEsperaGerenciador);
    QVERIFY(tecla20({"alt+p", "2", "0", "0", "Return"}));
    QVERIFY2(QTest::qWaitFor([&] { return w->txtFormaPagamento->text() == QLatin1String("DINHEIRO"); },
                             teclado::kEsperaGerenciador),
             qPrintable(estadoDaTela() + QStringLiteral("; boxes: ") + caixas.textos.join(u'|')));
    QVERIFY(tecla20({"alt+f", "Return", "Return", "Tab", "Return", "Return"}));
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                   return pedidosGuardados() == pedidosAntes + 1 && !QApplication::activeModalWidget() &&
                          w->mskTelefone->text().isEmpty();
                 },
                 teclado::kEsperaGerenciador),
             qPrintable(estadoDaTela() + QStringLiteral("; boxes: ") + caixas.textos.join(u'|')));
    const QString valor = esperado.section(u'|', 1).remove(QStringLiteral("R$ ")).replace(u',', u'.');
    QCOMPARE(itensGuardados(), (QStringList{QStringLiteral("CALABRESA 1 47.90"),
                                            esperado.section(u'|', 0, 0) + QStringLiteral(" 1 ") + valor}));
  }

 private:
  static QString estadoDaTela() {
    QWidget* a = QApplication::activeWindow();
    QWidget* m = QApplication::activeModalWidget();
    auto* caixa = qobject_cast<QMessageBox*>(m);
    return QStringLiteral("active %1, modal %2, focus %3")
        .arg(a ? a->objectName() : QStringLiteral("none"),
             caixa ? caixa->text() : (m ? m->objectName() : QStringLiteral("none")), focado());
  }
};

class TstTeclaAbreJanelaWm : public QObject {
  Q_OBJECT
 private slots:
  void scenarioUnderAWindowManager() {
    QByteArray saida;
    QVERIFY2(runWmScenario(saida), saida.constData());
    // Every row ran there, none skipped.
    QCOMPARE(saida.count("PASS   : TeclaAbreJanelaScenario::keysAfterTheKeyThatOpensAWindowReachIt("), 13);
  }
};

FRUMENTO_WM_TEST_MAIN(TeclaAbreJanelaScenario, TstTeclaAbreJanelaWm)

#include "tst_teclaabrejanela_wm.moc"
