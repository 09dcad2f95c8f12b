// Orders typed through the X server at 20 ms per key under a real window
// manager, with the real message boxes: no key typed while a window or box
// opens or closes is lost, and a call that opens the order window by itself
// takes none of the keys typed into another window. The keys come from
// xdotool, as a keyboard sends them; the scenario runs as a child process
// on the display that the test runner starts with a window manager on it
// (FRUMENTO_TEST_WM_DISPLAY, the window manager's process in
// FRUMENTO_TEST_WM_PID). Where a key must land at a given time after a box
// appears, the X server itself times it (XTEST's delay), and the times
// compared are the server's own.

#include <termios.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QCursor>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlQuery>
#include <QTableWidget>
#include <QWindow>
#include <atomic>
#include <functional>
#include <optional>
#include <thread>

#include "core/Configuracao.h"
#include "core/Dados.h"
#include "core/Globals.h"
#include "orders/FrmPedido.h"
#include "platform/Clock.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "platform/OffGuiThread.h"
#include "platform/PrintWait.h"
#include "platform/TicketPrinter.h"
#include "platform/TypeAhead.h"
#include "shell/MdiPrincipal.h"
#include "tests/common/Linhas.h"
#include "tests/common/TestSupport.h"
#include "tests/common/Xdotool.h"
#include "tests/orders/Paradas.h"
#include "tests/orders/PedidoTeclado.h"
#include "tests/orders/Pty.h"
#include "tests/orders/TecladoX.h"

namespace {

using teclado::kTaxa;
const QString kPerguntaTaxa = QStringLiteral("Deseja adicionar a última TAXA DE ENTREGA deste cliente  ?");

// One order as the operator keys it after answering the fee question.
struct Pedido {
  QStringList buscas;      // one search text per flavour
  QString produto;         // the item text the pickers make of them
  QString quantidade;      // "" keeps the 1 the picker writes
  QList<bool> impressoes;  // the answers to the print questions
};

double numero(const QVariant& v) { return v.toDouble(); }

// The key symbols of a text of small letters and blanks.
QList<xcb_keysym_t> simbolos(const QString& texto) {
  QList<xcb_keysym_t> out;
  for (QChar c : texto) out << xcb_keysym_t(c.unicode());
  return out;
}
constexpr xcb_keysym_t kReturn = 0xff0d;

// Runs the action once, with the server's time, when a box with the text
// is first on the screen.
class AoAparecer : public QObject {
 public:
  AoAparecer(QString texto, std::function<void()> acao) : m_texto(std::move(texto)), m_acao(std::move(acao)) {
    qApp->installEventFilter(this);
  }
  bool feito = false;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (feito || e->type() != QEvent::Expose) return false;
    auto* janela = qobject_cast<QWindow*>(o);
    if (!janela || !janela->isExposed()) return false;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* b = qobject_cast<QMessageBox*>(w);
      if (!b || b->windowHandle() != janela || b->text() != m_texto) continue;
      feito = true;
      m_acao();
    }
    return false;
  }

 private:
  QString m_texto;
  std::function<void()> m_acao;
};

bool perguntaDaTaxa() { return caixaAtiva() && caixaAtiva()->text() == kPerguntaTaxa; }

}  // namespace

class DigitacaoScenario : public QObject {
  Q_OBJECT

  std::unique_ptr<TestProgram> m_p;

  // A new client in the client register, its telephone typed and the text
  // given in its name, which has the keyboard.
  static void clienteNovo(const QString& antes, QLineEdit*& nome) {
    QVERIFY(principal()->isActiveWindow());
    Xdotool abre(20);
    abre.keys({"F2", "alt+i"}).text("33332222").keys({"Tab"}).text(antes);
    abre.start();
    QTRY_VERIFY_WITH_TIMEOUT(!abre.running(), 20000);
    QVERIFY2(abre.ok(), qPrintable(abre.errors()));
    QWidget* cliente = FormRegistry::find(WindowName::frmCliente);
    QVERIFY(cliente);
    nome = cliente->findChild<QLineEdit*>(QStringLiteral("txtNome"));
    QVERIFY(nome);
    QTRY_VERIFY_WITH_TIMEOUT(nome->hasFocus(), teclado::kEsperaGerenciador);
    QTRY_COMPARE_WITH_TIMEOUT(nome->text(), antes.toUpper(), 20000);
  }

 private slots:
  void init() {
    // The boxes are the real ones: the keys answer them. Each call asks for
    // the fee of an earlier order again.
    m_p = teclado::programaComCaixasReais();
    QVERIFY(m_p);
  }
  void cleanup() { teclado::encerraComCaixasReais(this, m_p); }

  // Orders in a row, each typed in one go at 20 ms per key from the fee
  // question to the last box of the finalisation; in the second row the
  // program is held up (0.1 to 1.9 s) as each window or box opens or
  // closes, longer than the keyboard's pause, while the keys go on; in the
  // third the window manager is held up (0.2 to 1.2 s) as each window or box
  // closes, so that for a while no window has the keyboard.
  void ordersTypedAheadAreStoredAsKeyed_data() {
    QTest::addColumn<int>("quantos");
    QTest::addColumn<QList<double>>("trechos");
    QTest::addColumn<bool>("gerenciador");
    QTest::newRow("ten orders") << 10 << QList<double>{} << false;
    QTest::newRow("program held up") << 5 << QList<double>{0.1, 0.6, 1.2, 0.3, 1.9} << false;
    QTest::newRow("window manager held up") << 5 << QList<double>{0.4, 1.2, 0.2, 0.8} << true;
  }
  void ordersTypedAheadAreStoredAsKeyed() {
    QFETCH(int, quantos);
    QFETCH(QList<double>, trechos);
    QFETCH(bool, gerenciador);
    const qint64 wm = qEnvironmentVariableIntValue("FRUMENTO_TEST_WM_PID");
    if (gerenciador) QVERIFY2(wm > 0, "FRUMENTO_TEST_WM_PID is not set");
    Parada parada(gerenciador ? wm : QCoreApplication::applicationPid());
    QVERIFY(parada.pronta());
    const QList<Pedido> pedidos = {
        {{"cal"}, "CALABRESA", "", {false}},         {{"cal", "mus"}, "CALABRESA / MUSSARELA", "2", {true, false}},
        {{"port"}, "PORTUGUESA", "3", {true, true}}, {{"mus", "port"}, "MUSSARELA / PORTUGUESA", "", {true, false}},
        {{"suco"}, "SUCO DE UVA", "4", {false}},
    };
    const QMap<QString, double> precos = {{"CALABRESA", 30.0},
                                          {"CALABRESA / MUSSARELA", 30.0},
                                          {"PORTUGUESA", 32.5},
                                          {"MUSSARELA / PORTUGUESA", 32.5},
                                          {"SUCO DE UVA", 12.0}};
    MdiPrincipal* frame = principal();
    QVERIFY(frame->isActiveWindow());
    // With the pointer over a window of the program, the X server hands it
    // the keys while no window has the keyboard: on the window manager's
    // title bar they go nowhere.
    const auto ponteiro = [](QPoint p) {
      return QProcess::execute(QStringLiteral("xdotool"),
                               {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
    };
    const QPoint ondeEstava = QCursor::pos();
    if (gerenciador) QCOMPARE(ponteiro({200, 2}), 0);
    const auto volta = qScopeGuard([&] {
      if (gerenciador) ponteiro(ondeEstava);
    });
    const QString cupom = ProgramFolder() + QStringLiteral("/Cupom.txt");
    for (int n = 0; n < quantos && !QTest::currentTestFailed(); ++n) {
      const Pedido& p = pedidos[n % pedidos.size()];
      const int ono = n + 2;
      QFile::remove(cupom);
      QGuiApplication::clipboard()->clear();
      // The call comes after the operator's pause.
      QTRY_VERIFY_WITH_TIMEOUT(!TypeAhead::typing(), 10000);
      Xdotool x(20);
      x.keys({"Return", "Return"});
      for (int k = 0; k < p.buscas.size(); ++k) {
        x.text(p.buscas[k]);
        x.keys(k + 1 < p.buscas.size() ? QStringList{"Tab", "Tab", "space"} : QStringList{"Return"});
      }
      x.text(p.quantidade).keys({"Return", "alt+p"}).text("200").keys({"Return", "alt+f", "Return", "Return"});
      for (bool sim : p.impressoes) x.keys(sim ? QStringList{"Return"} : QStringList{"Tab", "Return"});
      x.keys({"Return"});  // the kitchen text's box
      Desbloqueio desbloqueio(60000);
      Caixas caixas;
      ParadasNasJanelas paradas(parada, trechos, gerenciador);
      // The operator answers the question once it has been on the screen
      // long enough to be read, then types the whole order without waiting
      // for any window.
      bool comecou = false;
      quando(
          this, [] { return perguntaDaTaxa() && !TypeAhead::keepingTyping(); },
          [&] {
            comecou = true;
            x.start();
          });
      MDIPrincipal()->tonaviBoxX1_OnCallerNumber(QStringLiteral("A1134567890C"));
      QTRY_VERIFY_WITH_TIMEOUT(comecou && !x.running(), 60000);
      QVERIFY2(x.ok(), qPrintable(x.errors()));
      QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 40000);
      QVERIFY2(
          desbloqueio.fechadas.isEmpty(),
          qPrintable(QStringLiteral("order %1, left waiting: %2").arg(n + 1).arg(desbloqueio.fechadas.join(u'|'))));
      // The windows close the connection as they unload.
      const auto guardados = [] {
        AbreConexao();
        return ValorUnico("SELECT group_concat(ped_Ono, ' ') FROM TB_Pedido").toString();
      };
      const bool guardado = QTest::qWaitFor([&] { return guardados().endsWith(u' ' + QString::number(ono)); }, 20000);
      QVERIFY2(
          guardado,
          qPrintable(
              QStringLiteral("order %1, stored %2, boxes: %3").arg(n + 1).arg(guardados(), caixas.textos.join(u'|'))));
      auto* w = qobject_cast<FrmPedido*>(FormRegistry::find(WindowName::frmPedido));
      QVERIFY(w);
      // Cleared for the next call once the last box was answered.
      QTRY_COMPARE_WITH_TIMEOUT(w->mskTelefone->text(), QString(), teclado::kEsperaGerenciador);

      const int q = p.quantidade.isEmpty() ? 1 : p.quantidade.toInt();
      const double total = 7.0 + q * precos[p.produto];
      AbreConexao();
      QSqlQuery itens(cnBanco());
      QVERIFY(itens.exec(QStringLiteral("SELECT ite_cat, ite_Nome, ite_Quantidade, ite_Preco, ite_Total FROM TB_Item "
                                        "WHERE ite_Ono = %1 ORDER BY rowid")
                             .arg(ono)));
      QList<QStringList> linhas;
      while (itens.next())
        linhas << QStringList{itens.value(0).toString(), itens.value(1).toString(), itens.value(2).toString(),
                              QString::number(numero(itens.value(3))), QString::number(numero(itens.value(4)))};
      const QString categoria = p.produto == QLatin1String("SUCO DE UVA") ? "BEBIDAS" : "PIZZAS";
      const double preco = precos[p.produto];
      QCOMPARE(linhas, (QList<QStringList>{{"TAXA DE ENTREGA", kTaxa, "1", "7", "7"},
                                           {categoria, p.produto, QString::number(q), QString::number(preco),
                                            QString::number(q * preco)}}));
      QSqlQuery pedido(cnBanco());
      QVERIFY(pedido.exec(QStringLiteral("SELECT ped_Forma_Pagamento, ped_Valor_Pago, ped_Troco, ped_Total, "
                                         "ped_cli_Nome FROM TB_Pedido WHERE ped_Ono = %1")
                              .arg(ono)));
      QVERIFY(pedido.next());
      QCOMPARE(pedido.value(0).toString(), QStringLiteral("DINHEIRO"));
      QCOMPARE(numero(pedido.value(1)), 200.0);
      QCOMPARE(numero(pedido.value(2)), 200.0 - total);
      QCOMPARE(numero(pedido.value(3)), total);
      QCOMPARE(pedido.value(4).toString(), QStringLiteral("ANA PAULA"));

      // The ticket only when "Sim" was keyed to the print question.
      QCOMPARE(QFile::exists(cupom), p.impressoes.first());
      if (p.impressoes.first()) {
        QFile f(cupom);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY2(bytes.contains(p.produto.toLatin1()), bytes.constData());
        QVERIFY2(bytes.contains(kTaxa.toLatin1()) || bytes.contains(kTaxa.toLocal8Bit()), bytes.constData());
      }
      const QString qtd = QStringLiteral("QTD.....:");
      const QString cozinha = QGuiApplication::clipboard()->text();
      QVERIFY2(cozinha.contains(qtd + "1\r\nPRODUTO.: " + kTaxa + "\r\n"), qPrintable(cozinha));
      QVERIFY2(cozinha.contains(qtd + QString::number(q) + "\r\nPRODUTO.: " + p.produto + "\r\n"), qPrintable(cozinha));
    }
  }

  // A call comes while the operator types a new client's name into the
  // client register: the keys of that name neither answer the fee question
  // nor press a button of the order window; they stay in the name. In the
  // second row the program is held up right after the call and again as the
  // question opens, each time longer than the keyboard's pause, while the
  // name goes on being typed.
  void callTakesNoKeysTypedIntoAnotherWindow_data() {
    QTest::addColumn<double>("depoisDaChamada");
    QTest::addColumn<QList<double>>("trechos");
    QTest::newRow("plain") << 0.0 << QList<double>{};
    QTest::newRow("program held up") << 1.5 << QList<double>{1.2};
  }
  void callTakesNoKeysTypedIntoAnotherWindow() {
    QFETCH(double, depoisDaChamada);
    QFETCH(QList<double>, trechos);
    Parada parada;
    QVERIFY(parada.pronta());
    QLineEdit* nome = nullptr;
    clienteNovo(QString(), nome);
    if (QTest::currentTestFailed()) return;

    Desbloqueio desbloqueio(40000);
    Xdotool digita(150);
    digita.text(QStringLiteral("pedro henrique da costa"));
    digita.start();
    QTRY_VERIFY_WITH_TIMEOUT(nome->text().startsWith(QLatin1String("PEDRO H")), 20000);
    // What the window shows while the question waits, once the typing is
    // over; then, after the operator's pause, a key answers it.
    QString nomeNaPergunta;
    int linhasNaPergunta = -1;
    bool seletor = true;
    Xdotool responde(20);
    responde.keys({"Return"});
    quando(
        this, [&] { return !digita.running() && perguntaDaTaxa() && !TypeAhead::keepingTyping(); },
        [&] {
          nomeNaPergunta = nome->text();
          auto* pedido = qobject_cast<FrmPedido*>(FormRegistry::find(WindowName::frmPedido));
          linhasNaPergunta = pedido && pedido->fgdPedido->item(0, 2) && !pedido->fgdPedido->item(0, 2)->text().isEmpty()
                                 ? pedido->fgdPedido->rowCount()
                                 : 0;
          seletor = FormRegistry::find(WindowName::frmSelecionar_Sabor);
          responde.start();
        });
    std::optional<ParadasNasJanelas> paradas;
    if (depoisDaChamada > 0) {
      paradas.emplace(parada, trechos);
      MDIPrincipal()->tonaviBoxX1_OnCallerNumber(QStringLiteral("A1134567890C"));
      parada.para(depoisDaChamada);
    } else {
      MDIPrincipal()->tonaviBoxX1_OnCallerNumber(QStringLiteral("A1134567890C"));
    }
    auto* pedido = qobject_cast<FrmPedido*>(FormRegistry::find(WindowName::frmPedido));
    QVERIFY(pedido);
    QTRY_VERIFY_WITH_TIMEOUT(!digita.running() && !QApplication::activeModalWidget(), 40000);
    QVERIFY2(digita.ok(), qPrintable(digita.errors()));
    QVERIFY2(desbloqueio.fechadas.isEmpty(), qPrintable(desbloqueio.fechadas.join(u'|')));
    // The question came and waited for an answer: no blank of the name
    // answered it, none opened the flavour picker.
    QCOMPARE(nomeNaPergunta, QStringLiteral("PEDRO HENRIQUE DA COSTA"));
    QCOMPARE(linhasNaPergunta, 0);
    QVERIFY(!seletor);
    QTRY_VERIFY_WITH_TIMEOUT(!responde.running(), 20000);
    QCOMPARE(pedido->fgdPedido->item(0, 2)->text(), kTaxa);
    QCOMPARE(nome->text(), QStringLiteral("PEDRO HENRIQUE DA COSTA"));
  }

  // A call brings the order window and the fee question while the operator,
  // after a pause, goes on with a name in the client register: the keys
  // typed in the question's first second on the screen, and the typing that
  // goes on from them, reach the name; none answers the question, presses a
  // button of the order window or opens the picker. The first key comes 0.3
  // or 0.6 s after the question is on the screen, by the server's clock, and
  // the next every 100 ms. Enter reaches the register, whose save then asks
  // for the street.
  void boxThatCameAnswersNoKeyInItsFirstSecond_data() {
    QTest::addColumn<QString>("antes");   // in the name before the pause
    QTest::addColumn<QString>("teclas");  // after the question came; "\n" is Enter
    QTest::addColumn<int>("depoisMs");
    QTest::addColumn<QString>("nome");
    for (int ms : {300, 600}) {
      QTest::addRow("s %d ms", ms) << ""
                                   << "sergio nunes" << ms << "SERGIO NUNES";
      QTest::addRow("n %d ms", ms) << ""
                                   << "nunes" << ms << "NUNES";
      QTest::addRow("blank %d ms", ms) << "sergio"
                                       << " nunes" << ms << "SERGIO NUNES";
      QTest::addRow("Enter %d ms", ms) << "sergio nunes"
                                       << "\n"
                                       << ms << "SERGIO NUNES";
    }
  }
  void boxThatCameAnswersNoKeyInItsFirstSecond() {
    QFETCH(QString, antes);
    QFETCH(QString, teclas);
    QFETCH(int, depoisMs);
    QFETCH(QString, nome);
    const bool enter = teclas == QLatin1String("\n");
    const QList<xcb_keysym_t> simbolosTeclas = enter ? QList<xcb_keysym_t>{kReturn} : simbolos(teclas);
    ClienteX teclado;
    QVERIFY(teclado.ok());
    QLineEdit* txtNome = nullptr;
    clienteNovo(antes, txtNome);
    if (QTest::currentTestFailed()) return;
    // The operator's pause.
    QTRY_VERIFY_WITH_TIMEOUT(!TypeAhead::typing(), 10000);

    Desbloqueio desbloqueio(60000);
    PrimeiraTecla primeira;
    xcb_timestamp_t apareceu = 0;
    AoAparecer aparece(kPerguntaTaxa, [&] {
      apareceu = teclado.agora();
      teclado.digita(depoisMs, simbolosTeclas, 100);
    });
    // The register's own box, when Enter reached it.
    bool registroPediu = false;
    if (enter)
      quando(
          this,
          [] {
            auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            return b && b->text() == QLatin1String("Informe o logradouro!!!");
          },
          [&] {
            registroPediu = true;
            QApplication::activeModalWidget()->close();
          });
    // What the windows show once every key was typed and the keyboard
    // rested, with the question, if still open, waiting.
    bool visto = false;
    bool perguntaAberta = false;
    int linhas = -1;
    bool seletor = true;
    QString nomeVisto;
    quando(
        this,
        [&] {
          return primeira.teclas == simbolosTeclas.size() && (!enter || registroPediu) && !TypeAhead::keepingTyping() &&
                 txtNome->text() == nome;
        },
        [&] {
          visto = true;
          auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
          perguntaAberta = b && b->text() == kPerguntaTaxa;
          auto* pedido = qobject_cast<FrmPedido*>(FormRegistry::find(WindowName::frmPedido));
          linhas = pedido && pedido->fgdPedido->item(0, 2) && !pedido->fgdPedido->item(0, 2)->text().isEmpty()
                       ? pedido->fgdPedido->rowCount()
                       : 0;
          seletor = FormRegistry::find(WindowName::frmSelecionar_Sabor);
          nomeVisto = txtNome->text();
          if (perguntaAberta) b->close();
        });
    MDIPrincipal()->tonaviBoxX1_OnCallerNumber(QStringLiteral("A1134567890C"));
    QTRY_VERIFY_WITH_TIMEOUT(visto || !desbloqueio.fechadas.isEmpty(), 60000);
    QVERIFY(aparece.feito);
    QVERIFY(primeira.hora.has_value());
    // The server typed the first key in the question's first second.
    const int depois = int(int32_t(*primeira.hora - apareceu));
    QVERIFY2(depois >= depoisMs && depois < TypeAhead::kPauseMs, qPrintable(QString::number(depois)));
    QVERIFY2(
        visto,
        qPrintable(
            QStringLiteral("name \"%1\", left waiting: %2").arg(txtNome->text(), desbloqueio.fechadas.join(u'|'))));
    QVERIFY(perguntaAberta);
    QCOMPARE(linhas, 0);
    QVERIFY(!seletor);
    QCOMPARE(nomeVisto, nome);
    QCOMPARE(registroPediu, enter);
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 20000);
    QCOMPARE(txtNome->text(), nome);
  }

  // A key closes a box whose handler then blocks (a device that does not
  // answer, a disk that hangs) or waits for something outside the program (a
  // ticket to a printer that takes no bytes, work off the screen's thread),
  // with keys for the next box typed ahead: the keyboard the program took
  // for those keys goes back to the desktop within a second of the
  // handler's start, by the server's clock. The keys typed ahead answer the box that follows
  // the handler, and those typed at the program while it waited the box
  // after.
  void keyboardFreeWhileAHandlerBlocks_data() {
    QTest::addColumn<QString>("espera");
    QTest::newRow("blocked") << "blocked";
    QTest::newRow("stalled printer") << "stalled printer";
    QTest::newRow("off the screen") << "off the screen";
  }
  void keyboardFreeWhileAHandlerBlocks() {
    QFETCH(QString, espera);
    constexpr xcb_keysym_t kTab = 0xff09;
    ClienteX teclado;
    ClienteX outro;
    QVERIFY(teclado.ok() && outro.ok());
    Parada parada;
    QVERIFY(parada.pronta());
    MdiPrincipal* frame = principal();
    QVERIFY(frame->isActiveWindow());
    // A printer on a terminal whose output is stopped, as one offline.
    Pty impressora;
    const int terminal = ::open(QFile::encodeName(impressora.device()).constData(), O_RDWR | O_NOCTTY);
    QVERIFY(terminal >= 0);
    const auto fecha = qScopeGuard([terminal] { ::close(terminal); });
    QCOMPARE(::tcflow(terminal, TCOOFF), 0);
    TicketPrinter::setDeviceTimeout(20000);
    const auto prazo = qScopeGuard([] { TicketPrinter::setDeviceTimeout(10000); });
    const QByteArray cupom = QByteArrayLiteral("CUPOM DE TESTE\r\n").repeated(20);

    // Return for the box, then Tab Return for the next, all typed while the
    // program is held up: it reads them together.
    const QString texto = QStringLiteral("Enter fecha esta caixa");
    AoAparecer aparece(texto, [&] {
      teclado.digita(50, {kReturn, kTab, kReturn}, 40);
      parada.para(0.5);
    });
    // Once it has had the keyboard, the other client types Return at the
    // program, through the server; the handler may end once it is typed.
    std::atomic<xcb_timestamp_t> pegou{0};
    QSemaphore digitada;
    std::atomic<bool> parar{false};
    std::thread tenta;
    const auto junta = qScopeGuard([&] {
      parar = true;
      if (tenta.joinable()) tenta.join();
    });
    Desbloqueio desbloqueio(60000);
    bool fechou = false;
    TicketPrinter::Result impressao;
    QList<int> respostas;
    xcb_timestamp_t comeco = 0;
    QTimer::singleShot(0, this, [&] {
      MessageBox::show(texto, MessageBox::OkOnly, QStringLiteral("Aviso"));
      comeco = teclado.agora();
      tenta = std::thread([&] {
        // As another program would, trying again each time the server has
        // answered the last try (a round trip of its own, not a sleep).
        while (!parar) {
          const xcb_timestamp_t t = outro.pegaTeclado();
          if (!t) {
            outro.agora();
            continue;
          }
          pegou = t;
          outro.digita(50, {kReturn}, 100);
          outro.agora();
          if (espera == QLatin1String("stalled printer")) ::tcflow(terminal, TCOON);
          digitada.release();
          return;
        }
      });
      if (espera == QLatin1String("blocked")) {
        digitada.tryAcquire(1, 20000);
      } else if (espera == QLatin1String("stalled printer")) {
        impressao = PrintWait::print(impressora.device(), cupom, ProgramFolder());
      } else {
        runOffGuiThread([&] { digitada.tryAcquire(1, 20000); });
      }
      for (const QString& pergunta :
           {QStringLiteral("Deseja imprimir o cupom novamente?"), QStringLiteral("Confirma finalização do pedido?")})
        respostas << MessageBox::show(pergunta, MessageBox::YesNo | MessageBox::Information, QStringLiteral("Aviso"));
      fechou = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(fechou, 90000);
    QVERIFY2(desbloqueio.fechadas.isEmpty(), qPrintable(desbloqueio.fechadas.join(u'|')));
    QVERIFY(aparece.feito);
    QVERIFY2(pegou != 0, "no other client got the keyboard while the handler waited");
    const int ms = int(int32_t(pegou - comeco));
    QVERIFY2(ms < 1000, qPrintable(QStringLiteral("the keyboard came back %1 ms after the handler began").arg(ms)));
    QCOMPARE(respostas, (QList<int>{MessageBox::No, MessageBox::Yes}));
    if (espera == QLatin1String("stalled printer")) {
      QVERIFY2(impressao.ok(), qPrintable(impressao.message));
      QCOMPARE(impressora.read(), cupom);
    }
  }
};

class TstDigitacaoRapidaWm : public QObject {
  Q_OBJECT
 private slots:
  void scenarioUnderAWindowManager() {
    QByteArray saida;
    QVERIFY2(runWmScenario(saida), saida.constData());
    for (const char* linha :
         {"ordersTypedAheadAreStoredAsKeyed(ten orders)", "ordersTypedAheadAreStoredAsKeyed(program held up)",
          "ordersTypedAheadAreStoredAsKeyed(window manager held up)", "callTakesNoKeysTypedIntoAnotherWindow(plain)",
          "callTakesNoKeysTypedIntoAnotherWindow(program held up)", "boxThatCameAnswersNoKeyInItsFirstSecond(s 300 ms)",
          "boxThatCameAnswersNoKeyInItsFirstSecond(n 300 ms)", "boxThatCameAnswersNoKeyInItsFirstSecond(blank 300 ms)",
          "boxThatCameAnswersNoKeyInItsFirstSecond(Enter 300 ms)", "boxThatCameAnswersNoKeyInItsFirstSecond(s 600 ms)",
          "boxThatCameAnswersNoKeyInItsFirstSecond(n 600 ms)", "boxThatCameAnswersNoKeyInItsFirstSecond(blank 600 ms)",
          "boxThatCameAnswersNoKeyInItsFirstSecond(Enter 600 ms)", "keyboardFreeWhileAHandlerBlocks(blocked)",
          "keyboardFreeWhileAHandlerBlocks(stalled printer)", "keyboardFreeWhileAHandlerBlocks(off the screen)"})
      QVERIFY2(saida.contains(QByteArray("PASS   : DigitacaoScenario::") + linha), linha);
  }
};

FRUMENTO_WM_TEST_MAIN(DigitacaoScenario, TstDigitacaoRapidaWm)

#include "tst_digitacaorapida_wm.moc"
