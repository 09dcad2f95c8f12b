// Keys that press a button, typed at an operator's pace under a real window
// manager with the real message boxes: a box's letter ("s", "n"), an access
// key (Alt+S, Alt+P, Alt+F) and Space on a button act before the next key is
// read, and the keys typed after them go to what follows; an access key
// whose button is disabled never reaches the main window's menus. The keys
// come from the X server itself (XTEST), each at its time by the server's
// clock; the scenario runs as a child process on the display that the test
// runner starts with a window manager on it.

#include <xcb/xcb.h>

#include <QClipboard>
#include <QLineEdit>
#include <QMutex>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTableWidget>
#include <atomic>
#include <thread>

#include "core/Dados.h"
#include "core/Globals.h"
#include "orders/FrmPedido.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "registers/FrmCliente.h"
#include "registers/RegisterForm.h"
#include "shell/MdiPrincipal.h"
#include "tests/common/Linhas.h"
#include "tests/common/TestSupport.h"
#include "tests/orders/PedidoTeclado.h"
#include "tests/orders/Pty.h"
#include "tests/orders/TecladoX.h"
#include "ui/CamposCliente.h"

namespace {

using teclado::kTaxa;
const QString kPerguntaTaxa = QStringLiteral("Deseja adicionar a última TAXA DE ENTREGA deste cliente  ?");
const QString kPerguntaCupom = QStringLiteral("Deseja imprimir o cupom ?");
const QString kPerguntaNovamente = QStringLiteral("Deseja imprimir o cupom novamente?");
const QString kMensagemGerada = QStringLiteral("Mensagem Gerada com Sucesso.");

constexpr xcb_keysym_t kReturn = 0xff0d, kTab = 0xff09, kEspaco = 0x20, kAlt = 0xffe9, kShift = 0xffe1, kEsc = 0xff1b,
                       kF2 = 0xffbf, kF3 = 0xffc0, kF4 = 0xffc1, kF6 = 0xffc3, kF7 = 0xffc4;

// Keys struck one after the other, each `passo` ms after the one before
// and let go 8 ms after it went down; a key held stays down until after
// the next one went down, as fast fingers roll from key to key.
class Toques {
 public:
  explicit Toques(int passo) : m_passo(passo) {}
  Toques& tecla(xcb_keysym_t k) { return toque({k}, 8); }
  Toques& segura(xcb_keysym_t k) { return toque({k}, m_passo + 10); }
  // Held down ms (the keyboard repeats it meanwhile); the next key comes
  // `passo` after it came up.
  Toques& seguraPor(xcb_keysym_t k, int ms) {
    toque({k}, ms);
    m_t += ms;
    return *this;
  }
  Toques& alt(char letra) { return toque({kAlt, xcb_keysym_t(letra)}, 8); }
  // Alt+letter as xdotool's "alt+s" types it: Alt comes up before the
  // letter.
  Toques& altSoltoAntes(char letra) { return toque({kAlt, xcb_keysym_t(letra)}, 8, false); }
  Toques& texto(const QString& t) {
    for (QChar c : t) tecla(xcb_keysym_t(c.unicode()));
    return *this;
  }
  const QList<ClienteX::Toque>& lista() const { return m_lista; }
  // Keys that went down.
  qsizetype descidas() const {
    return std::count_if(m_lista.cbegin(), m_lista.cend(), [](const ClienteX::Toque& t) { return t.desce; });
  }

 private:
  // Modifiers down first and, unless told otherwise, up last.
  Toques& toque(const QList<xcb_keysym_t>& teclas, int solta, bool modificadorPorUltimo = true) {
    const int t = m_t;
    m_t += m_passo;
    for (qsizetype i = 0; i < teclas.size(); ++i) {
      m_lista.append({t + int(i), true, teclas[i]});
      m_lista.append({t + solta + int(modificadorPorUltimo ? teclas.size() - 1 - i : i), false, teclas[i]});
    }
    return *this;
  }

  int m_passo;
  int m_t = 0;
  QList<ClienteX::Toque> m_lista;
};

// How the operator answers a question: its letter ("s", "n"), Enter on
// "Sim", Tab and Enter on "Não", Tab and Space on "Não" held until the
// next key went down, or Space or Enter on "Sim" held 1.5 s, past the
// keyboard's repeat delay.
const QString kEspacoSegurado = QStringLiteral("Space held 1.5 s");
const QString kEnterSegurado = QStringLiteral("Enter held 1.5 s");
constexpr int kSeguradoMs = 1500;

void responde(Toques& t, const QString& resposta) {
  if (resposta == QLatin1String("s") || resposta == QLatin1String("n"))
    t.texto(resposta);
  else if (resposta == QLatin1String("Enter"))
    t.tecla(kReturn);
  else if (resposta == QLatin1String("Tab Enter"))
    t.tecla(kTab).tecla(kReturn);
  else if (resposta == kEspacoSegurado)
    t.seguraPor(kEspaco, kSeguradoMs);
  else if (resposta == kEnterSegurado)
    t.seguraPor(kReturn, kSeguradoMs);
  else
    t.tecla(kTab).segura(kEspaco);
}

bool sim(const QString& resposta) {
  return resposta == QLatin1String("s") || resposta == QLatin1String("Enter") || resposta == kEspacoSegurado ||
         resposta == kEnterSegurado;
}

bool caixaCom(const QString& texto) { return caixaAtiva() && caixaAtiva()->text() == texto; }

// A receipt printer on a serial port, read as it prints.
class ImpressoraPty {
 public:
  ImpressoraPty() {
    // Kept open, so that the port never hangs up between two tickets.
    m_escravo = ::open(QFile::encodeName(m_pty.device()).constData(), O_RDWR | O_NOCTTY);
    m_leitor = std::thread([this] {
      while (!m_parar) {
        const QByteArray b = m_pty.read();
        QMutexLocker l(&m_mutex);
        m_bytes += b;
      }
    });
  }
  ~ImpressoraPty() {
    m_parar = true;
    m_leitor.join();
    if (m_escravo >= 0) ::close(m_escravo);
  }
  bool ok() const { return m_escravo >= 0; }
  QString dispositivo() const { return m_pty.device(); }
  QByteArray impresso() {
    QMutexLocker l(&m_mutex);
    return m_bytes;
  }

 private:
  Pty m_pty;
  int m_escravo = -1;
  std::atomic<bool> m_parar{false};
  QMutex m_mutex;
  QByteArray m_bytes;
  std::thread m_leitor;
};

QString digitos(QString texto) { return texto.remove(QRegularExpression(QStringLiteral("\\D"))); }

// The presses of a key that reach the program's controls, typed without
// Alt or Ctrl: the control the first reached, what was in front then (the
// question on the screen, else "none"), and the times the window system
// gave them, each once.
class Pressoes : public QObject {
 public:
  explicit Pressoes(int tecla) : m_tecla(tecla) { qApp->installEventFilter(this); }
  QPointer<QObject> primeira;
  QString naFrente = QStringLiteral("(not read)");
  QSet<quint64> quando;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::KeyPress || !o->isWidgetType()) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() != m_tecla || (k->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)))
      return false;
    if (quando.isEmpty()) {
      primeira = o;
      naFrente = caixaAtiva() ? caixaAtiva()->text() : QStringLiteral("none");
    }
    quando.insert(k->timestamp());
    return false;
  }

 private:
  int m_tecla;
};

// What a row types with and watches: the keyboard; an owner of the waits it
// sets up, which end with the row; the boxes and menus shown; and, after the
// time given, the closing of what keys lost left waiting.
struct Bancada {
  explicit Bancada(int prazoMs) : desbloqueio(prazoMs) {}
  ClienteX x;
  QObject dono;
  Caixas caixas;
  Desbloqueio desbloqueio;
};

// What the program shows, for a failure's message.
QString estado(const Caixas& caixas) {
  QStringList janelas;
  for (QWidget* j : FormRegistry::openForms()) janelas << j->objectName();
  QString modal = QStringLiteral("none");
  if (QWidget* m = QApplication::activeModalWidget())
    modal = qobject_cast<QMessageBox*>(m) ? qobject_cast<QMessageBox*>(m)->text() : m->objectName();
  QStringList grade;
  if (auto* w = qobject_cast<FrmPedido*>(FormRegistry::find(WindowName::frmPedido)))
    for (int r = 0; r < w->fgdPedido->rowCount(); ++r)
      grade << (w->fgdPedido->item(r, 2) ? w->fgdPedido->item(r, 2)->text() : QString());
  QString foco = focado();
  if (auto* le = qobject_cast<QLineEdit*>(QApplication::focusWidget())) foco += QStringLiteral("=") + le->text();
  return QStringLiteral("boxes: %1; menus: %2; windows: %3; modal: %4; focus: %5; items: %6")
      .arg(caixas.textos.join(u'|'), caixas.menus.join(u'|'), janelas.join(u' '), modal, foco, grade.join(u'|'));
}

}  // namespace

class TeclaBotaoScenario : public QObject {
  Q_OBJECT

  std::unique_ptr<TestProgram> m_p;

  // F3, the telephone and Enter: the order window asks the fee question.
  static Toques inicioDaAna() { return Toques(20).tecla(kF3).texto(QStringLiteral("34567890")).tecla(kReturn); }

  // inicioDaAna(), then, once the question has the keyboard, the keys given.
  static void pedidoDaAna(QObject* dono, ClienteX& x, const Toques& depois) {
    quando(
        dono, [] { return caixaCom(kPerguntaTaxa); }, [&x, depois] { x.toca(0, depois.lista()); });
    x.toca(0, inicioDaAna().lista());
  }

  // F2, Alt+I, the telephone, Tab and the name in the client register;
  // street and number given. Returns the register.
  static FrmCliente* clienteNovo(ClienteX& x) {
    const Toques abre = Toques(20).tecla(kF2).alt('i').texto(QStringLiteral("33332222")).tecla(kTab).texto("bia");
    PrimeiraTecla lidas;
    x.toca(0, abre.lista());
    if (!QTest::qWaitFor([&] { return lidas.teclas == abre.descidas(); }, 30000)) return nullptr;
    auto* f = qobject_cast<FrmCliente*>(FormRegistry::find(WindowName::frmCliente));
    if (!f || !QTest::qWaitFor([f] { return f->campos->txtNome->text() == QLatin1String("BIA"); }, 30000))
      return nullptr;
    f->campos->txtLogradouro->setText(QStringLiteral("AUGUSTA"));
    f->campos->txtNumero->setText(QStringLiteral("7"));
    return f;
  }

  // The register opened by its key, a record added (Alt+I, the boxes
  // filled, Alt+S) and the box that says so closed by Enter: Salvar is
  // disabled and the frame has the keyboard back.
  static void salvaNoCadastro(ClienteX& x, const Caixas& caixas, const QString& janela) {
    struct Cadastro {
      xcb_keysym_t tecla;
      WindowName nome;
      QList<std::pair<const char*, const char*>> campos;
    };
    const QMap<QString, Cadastro> cadastros{
        {"entregador", {kF7, WindowName::frmEntregador, {{"mskTelefone", "3333-4444"}, {"txtNome", "TITO"}}}},
        {"usuario",
         {kF6,
          WindowName::frmUsuario,
          {{"txtNome", "SEBASTIAO"}, {"txtUsuario", "SEBA"}, {"txtSenha", "X1"}, {"txtConfirmacao", "X1"}}}},
        {"produto", {kF4, WindowName::frmProduto, {{"txtProduto", "ESFIHA"}, {"txtPreco", "5,00"}}}},
        {"cliente",
         {kF2,
          WindowName::frmCliente,
          {{"mskTelefone", "3333-2222"}, {"txtNome", "BIA"}, {"txtLogradouro", "AUGUSTA"}, {"txtNumero", "7"}}}},
    };
    QVERIFY(cadastros.contains(janela));
    const Cadastro& c = cadastros[janela];
    // The operator may open the user register.
    const int operador = intUsuarioLogadoId;
    const auto devolve = qScopeGuard([operador] { intUsuarioLogadoId = operador; });
    if (c.nome == WindowName::frmUsuario) {
      linhaUsuario(1, QStringLiteral("MARIA"), strUsuarioLogado, 1).insere();
      intUsuarioLogadoId = 1;
    }
    x.toca(0, Toques(20).tecla(c.tecla).alt('i').lista());
    RegisterForm* f = nullptr;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                   f = qobject_cast<RegisterForm*>(FormRegistry::find(c.nome));
                   return f && f->btnSalvar->isEnabled() && principal()->isActiveWindow() && x.baixas().isEmpty();
                 },
                 teclado::kEsperaGerenciador),
             qPrintable(estado(caixas)));
    for (const auto& [nome, valor] : c.campos) {
      auto* caixa = f->findChild<QLineEdit*>(QString::fromLatin1(nome));
      QVERIFY2(caixa, nome);
      caixa->setText(QString::fromLatin1(valor));
    }
    salvaPorTeclas(x, caixas, f, teclado::kEsperaGerenciador);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(caixas.textos.size(), 1);
  }

  // Alt+S and Enter on the box that says so: every key read, Salvar
  // disabled, no box left and the frame active.
  static void salvaPorTeclas(ClienteX& x, const Caixas& caixas, RegisterForm* f, int espera) {
    PrimeiraTecla lidas;
    const Toques salva = Toques(20).alt('s').tecla(kReturn);
    x.toca(0, salva.lista());
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                   return lidas.teclas == salva.descidas() && !f->btnSalvar->isEnabled() &&
                          !QApplication::activeModalWidget() && principal()->isActiveWindow();
                 },
                 espera),
             qPrintable(estado(caixas)));
  }

  // Rows in the client register ("cliente") and in another window.
  static void noCadastroEEm(const char* linhaDoCadastro, const char* linhaDaOutra, const char* outra) {
    QTest::addColumn<QString>("janela");
    QTest::newRow(linhaDoCadastro) << "cliente";
    QTest::newRow(linhaDaOutra) << outra;
  }

  // A row's start: the keyboard ready and, in the rows in the client
  // register, a new client typed in it, which it returns (else null); a
  // failure here fails the row.
  static FrmCliente* comeca(ClienteX& x) {
    QFETCH(QString, janela);
    FrmCliente* f = nullptr;
    [&] {
      QVERIFY(x.ok());
      if (janela != QLatin1String("cliente")) return;
      f = clienteNovo(x);
      QVERIFY(f);
    }();
    return f;
  }

 private slots:
  void init() {
    // The boxes are the real ones: the keys answer them. The order asks for
    // the fee of an earlier one again.
    m_p = teclado::programaComCaixasReais();
    QVERIFY(m_p);
    QVERIFY(principal()->isActiveWindow());
  }
  void cleanup() {
    teclado::encerraComCaixasReais(this, m_p);
    // The row's keys all came up: none is left held for the next row.
    ClienteX x;
    QVERIFY(x.ok());
    QStringList baixas;
    for (xcb_keycode_t k : x.baixas()) baixas << QString::number(k);
    QVERIFY2(baixas.isEmpty(), qPrintable(QStringLiteral("keys held on the display (codes): ") + baixas.join(u' ')));
  }

  // A whole order typed in one go from the fee question on, each key
  // `passo` ms after the one before: the answer under test by its letter
  // (or by Tab and a Space still held when the next key comes), the other
  // questions by Enter ("Sim") or Tab Enter ("Não"). On the way Alt+P is
  // followed by the amount paid and Alt+F by the Enter that confirms.
  // Space or Enter held on the print question's "Sim" press it once: its
  // repeats answer neither the print-again question, which the next keys
  // answer "Não", nor the kitchen box.
  void answerTakenBeforeTheNextKey_data() {
    QTest::addColumn<QString>("pergunta");
    QTest::addColumn<QString>("resposta");
    QTest::addColumn<int>("passo");
    const QStringList perguntas{"taxa", "cupom", "novamente"};
    for (int passo : {20, 60})
      for (const QString& p : perguntas)
        for (const char* r : {"s", "n"})
          QTest::addRow("%s, %s, next key %d ms", qPrintable(p), r, passo) << p << r << passo;
    for (const QString& p : perguntas)
      QTest::addRow("%s, Tab Space, next key 20 ms", qPrintable(p)) << p << "espaço" << 20;
    for (const QString& r : {kEspacoSegurado, kEnterSegurado})
      QTest::addRow("cupom, %s, next key 20 ms", qPrintable(r)) << "cupom" << r << 20;
  }
  void answerTakenBeforeTheNextKey() {
    QFETCH(QString, pergunta);
    QFETCH(QString, resposta);
    QFETCH(int, passo);
    const QString taxa = pergunta == QLatin1String("taxa") ? resposta : QStringLiteral("Enter");
    const QString cupom = pergunta == QLatin1String("cupom")       ? resposta
                          : pergunta == QLatin1String("novamente") ? QStringLiteral("Enter")
                                                                   : QStringLiteral("Tab Enter");
    const QString novamente = pergunta == QLatin1String("novamente") ? resposta : QStringLiteral("Tab Enter");
    const bool comTaxa = sim(taxa);
    const int impressoes = sim(cupom) ? (sim(novamente) ? 2 : 1) : 0;

    // The waits set up here end with the test.
    Bancada b(90000);
    auto& [x, dono, caixas, desbloqueio] = b;
    QVERIFY(x.ok());
    ImpressoraPty impressora;
    QVERIFY(impressora.ok());
    strImpressora = impressora.dispositivo();
    QGuiApplication::clipboard()->clear();

    Toques resto(passo);
    responde(resto, taxa);
    resto.tecla(kReturn).texto(QStringLiteral("cal")).tecla(kReturn).tecla(kReturn);
    resto.alt('p').texto(QStringLiteral("200")).tecla(kReturn).alt('f').tecla(kReturn).tecla(kReturn);
    // A key held is held at the question on the screen, as an operator
    // holds it there, then Shift, which answers nothing: what is in front
    // as Shift comes is what the held key left. The other keys follow.
    const bool segurada = resposta == kEspacoSegurado || resposta == kEnterSegurado;
    Toques segura(passo);
    Toques& ate = segurada ? segura : resto;
    responde(ate, cupom);
    if (segurada) segura.tecla(kShift);
    if (sim(cupom)) responde(ate, novamente);
    ate.tecla(kReturn);

    Pressoes pressoes(resposta == kEnterSegurado ? Qt::Key_Return : Qt::Key_Space);
    Pressoes marca(Qt::Key_Shift);
    if (segurada)
      quando(
          &dono, [] { return caixaCom(kPerguntaCupom); }, [&x, segura] { x.toca(0, segura.lista()); });
    pedidoDaAna(&dono, x, resto);
    QTRY_VERIFY_WITH_TIMEOUT(FormRegistry::find(WindowName::frmPedido), teclado::kEsperaGerenciador);
    auto* w = qobject_cast<FrmPedido*>(FormRegistry::find(WindowName::frmPedido));
    QVERIFY(w);
    const auto guardado = [] {
      AbreConexao();
      return ValorUnico(QStringLiteral("SELECT count(*) FROM TB_Pedido WHERE ped_Ono = 2")).toInt() == 1;
    };
    // Done once the last box was answered and the window cleared for the
    // next call.
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                   return (guardado() && !QApplication::activeModalWidget() && w->mskTelefone->text().isEmpty()) ||
                          !desbloqueio.fechadas.isEmpty();
                 },
                 90000),
             qPrintable(estado(caixas)));
    QVERIFY2(desbloqueio.fechadas.isEmpty(),
             qPrintable(QStringLiteral("left waiting: %1; boxes: %2")
                            .arg(desbloqueio.fechadas.join(u'|'), caixas.textos.join(u'|'))));
    // The held key reached the program repeated, as the keyboard sends it,
    // and left the next question in front.
    if (segurada) {
      QVERIFY2(marca.naFrente == kPerguntaNovamente,
               qPrintable(QStringLiteral("after the held key: %1 in front; boxes: %2")
                              .arg(marca.naFrente, caixas.textos.join(u'|'))));
      const qsizetype tipo = resposta == kEnterSegurado ? kReturn : kEspaco;
      const auto todas = inicioDaAna().lista() + resto.lista() + segura.lista();
      const qsizetype digitadas = std::count_if(todas.cbegin(), todas.cend(), [tipo](const ClienteX::Toque& t) {
        return t.desce && t.simbolo == xcb_keysym_t(tipo);
      });
      QVERIFY2(pressoes.quando.size() > digitadas,
               qPrintable(QStringLiteral("%1 presses of the held key, %2 typed: it did not repeat")
                              .arg(pressoes.quando.size())
                              .arg(digitadas)));
    }

    // Each box once, in order: no key meant for one reached another.
    QStringList esperadas{kPerguntaTaxa, QStringLiteral("Confirma finalização do pedido?"),
                          QStringLiteral("Pedido..: 2"), kPerguntaCupom};
    if (impressoes > 0) esperadas << kPerguntaNovamente;
    esperadas << kMensagemGerada;
    QCOMPARE(caixas.textos.size(), esperadas.size());
    for (qsizetype i = 0; i < esperadas.size(); ++i)
      QVERIFY2(caixas.textos[i].startsWith(esperadas[i].left(40)),
               qPrintable(QStringLiteral("box %1: %2").arg(i).arg(caixas.textos.join(u'|'))));
    QVERIFY2(caixas.menus.isEmpty(), qPrintable(caixas.menus.join(u'|')));

    // The order as keyed: the fee only after "Sim", then the flavour typed
    // into the picker that the key after the answer opened.
    AbreConexao();
    QSqlQuery itens(cnBanco());
    QVERIFY(itens.exec(
        QStringLiteral("SELECT ite_Nome, ite_Quantidade, ite_Total FROM TB_Item WHERE ite_Ono = 2 ORDER BY rowid")));
    QList<QStringList> linhas;
    while (itens.next())
      linhas << QStringList{itens.value(0).toString(), itens.value(1).toString(),
                            QString::number(itens.value(2).toDouble())};
    QList<QStringList> esperado;
    if (comTaxa) esperado << QStringList{kTaxa, "1", "7"};
    esperado << QStringList{"CALABRESA", "1", "30"};
    QCOMPARE(linhas, esperado);
    QSqlQuery pedido(cnBanco());
    QVERIFY(pedido.exec(
        QStringLiteral("SELECT ped_Forma_Pagamento, ped_Valor_Pago, ped_Total FROM TB_Pedido WHERE ped_Ono = 2")));
    QVERIFY(pedido.next());
    QCOMPARE(pedido.value(0).toString(), QStringLiteral("DINHEIRO"));
    QCOMPARE(pedido.value(1).toDouble(), 200.0);
    QCOMPARE(pedido.value(2).toDouble(), comTaxa ? 37.0 : 30.0);

    // A ticket for each "Sim" to a print question, none after "Não".
    QTRY_COMPARE_WITH_TIMEOUT(impressora.impresso().count("CUPOM NAO FISCAL"), qsizetype(impressoes), 20000);
    if (impressoes > 0) QVERIFY(impressora.impresso().contains("CALABRESA"));
    const QString cozinha = QGuiApplication::clipboard()->text();
    QVERIFY2(cozinha.contains(QStringLiteral("PRODUTO.: CALABRESA\r\n")), qPrintable(cozinha));
  }

  // An access key followed at 20 ms by the keys of what it opens or leaves
  // in front. In the client register, Alt+S saves and the Enter closes the
  // box that says so; Alt+I and the next client's telephone follow. In the
  // registration the order window opens for an unknown telephone (a window
  // of its own), Alt+S saves, Enter closes the box that says so and the next
  // keys take the first item: Enter on "Novo", the flavour, Enter, Enter.
  void accessKeyActsBeforeTheNextKey_data() {
    noCadastroEEm("client register, Alt+S", "order's client registration, Alt+S", "cadastro do pedido");
  }
  void accessKeyActsBeforeTheNextKey() {
    Bancada b(60000);
    auto& [x, dono, caixas, desbloqueio] = b;
    FrmCliente* f = comeca(x);
    if (QTest::currentTestFailed()) return;
    if (f) {
      x.toca(0, Toques(20).alt('s').tecla(kReturn).alt('i').texto(QStringLiteral("55556666")).lista());
      QVERIFY2(QTest::qWaitFor(
                   [&] {
                     return digitos(f->campos->mskTelefone->text()) == QLatin1String("55556666") ||
                            !desbloqueio.fechadas.isEmpty();
                   },
                   60000),
               qPrintable(estado(caixas)));
      QVERIFY2(desbloqueio.fechadas.isEmpty(),
               qPrintable(desbloqueio.fechadas.join(u'|') + QStringLiteral(" left waiting; ") + estado(caixas)));
      QCOMPARE(caixas.textos, QStringList{QStringLiteral("Cliente cadastrado com sucesso")});
      QVERIFY(f->btnSalvar->isEnabled());
      QCOMPARE(ValorUnico(QStringLiteral("SELECT cli_Nome || ' ' || cli_Telefone FROM TB_Cliente WHERE cli_Nome = "
                                         "'BIA'"),
                          {}, kCnAuxiliar)
                   .toString(),
               QStringLiteral("BIA 3333-2222"));
    } else {
      const QString pergunta = QStringLiteral("Cliente não cadastrado!!! Deseja cadastrar o cliente?");
      QWidget* cadastro = nullptr;
      quando(
          &dono, [&] { return caixaCom(pergunta); }, [&] { x.toca(0, Toques(20).tecla(kReturn).lista()); });
      quando(
          &dono,
          [&] {
            cadastro = FormRegistry::find(WindowName::frmCad_Cli_Ped);
            return cadastro && cadastro->isActiveWindow();
          },
          [&] {
            for (const auto& [nome, texto] : {std::pair<const char*, const char*>{"txtNome", "BIA"},
                                              {"txtLogradouro", "AUGUSTA"},
                                              {"txtNumero", "7"}})
              cadastro->findChild<QLineEdit*>(QString::fromLatin1(nome))->setText(QString::fromLatin1(texto));
            x.toca(0, Toques(20)
                          .alt('s')
                          .tecla(kReturn)
                          .tecla(kReturn)
                          .texto(QStringLiteral("cal"))
                          .tecla(kReturn)
                          .tecla(kReturn)
                          .lista());
          });
      x.toca(0, Toques(20).tecla(kF3).texto(QStringLiteral("11112222")).tecla(kReturn).lista());
      QTRY_VERIFY_WITH_TIMEOUT(FormRegistry::find(WindowName::frmPedido), teclado::kEsperaGerenciador);
      auto* w = qobject_cast<FrmPedido*>(FormRegistry::find(WindowName::frmPedido));
      QVERIFY(w);
      QVERIFY2(QTest::qWaitFor(
                   [&] {
                     return (w->fgdPedido->rowCount() > 0 && w->fgdPedido->item(0, 2) &&
                             !w->fgdPedido->item(0, 2)->text().isEmpty() && !QApplication::activeModalWidget()) ||
                            !desbloqueio.fechadas.isEmpty();
                   },
                   60000),
               qPrintable(estado(caixas)));
      QVERIFY2(desbloqueio.fechadas.isEmpty(),
               qPrintable(desbloqueio.fechadas.join(u'|') + QStringLiteral(" left waiting; ") + estado(caixas)));
      QCOMPARE(caixas.textos, (QStringList{pergunta.left(40), QStringLiteral("Cliente cadastrado com sucesso")}));
      QVERIFY(!FormRegistry::find(WindowName::frmCad_Cli_Ped));
      QCOMPARE(w->txtNome->text(), QStringLiteral("BIA"));
      QCOMPARE(w->fgdPedido->rowCount(), 1);
      QCOMPARE(teclado::linhaDaGrade(w, 1).mid(1, 2), (QStringList{QStringLiteral("CALABRESA"), QStringLiteral("1")}));
      QCOMPARE(ValorUnico(QStringLiteral("SELECT count(*) FROM TB_Cliente WHERE cli_Nome = 'BIA' AND cli_Telefone = "
                                         "'1111-2222'"),
                          {}, kCnAuxiliar)
                   .toInt(),
               1);
    }
    QVERIFY2(caixas.menus.isEmpty(), qPrintable(caixas.menus.join(u'|')));
  }

  // An access key whose button is disabled in a window inside the main
  // frame: no menu of the frame with that letter opens, and the keys typed
  // next reach the window. Salvar after a save in the client register
  // ("&Sair" in the frame, whose next keys could end the program) and
  // Adicionar before the order has a product ("&Ajuda").
  void disabledButtonKeepsItsKey_data() {
    noCadastroEEm("client register after a save, Alt+S", "order window without a product, Alt+A", "pedido");
  }
  void disabledButtonKeepsItsKey() {
    Bancada b(60000);
    auto& [x, dono, caixas, desbloqueio] = b;
    FrmCliente* f = comeca(x);
    if (QTest::currentTestFailed()) return;
    if (f) {
      salvaPorTeclas(x, caixas, f, 60000);
      if (QTest::currentTestFailed()) return;
      QCOMPARE(caixas.textos, QStringList{QStringLiteral("Cliente cadastrado com sucesso")});
      x.toca(0, Toques(20).alt('s').alt('i').texto(QStringLiteral("55556666")).lista());
      QVERIFY2(QTest::qWaitFor(
                   [&] {
                     return digitos(f->campos->mskTelefone->text()) == QLatin1String("55556666") ||
                            !caixas.menus.isEmpty();
                   },
                   30000),
               qPrintable(estado(caixas)));
      QCOMPARE(caixas.textos, QStringList{QStringLiteral("Cliente cadastrado com sucesso")});
    } else {
      x.toca(0, Toques(20).tecla(kF3).lista());
      QTRY_COMPARE_WITH_TIMEOUT(focado(), QStringLiteral("mskTelefone"), teclado::kEsperaGerenciador);
      auto* w = qobject_cast<FrmPedido*>(FormRegistry::find(WindowName::frmPedido));
      QVERIFY(w);
      QVERIFY(!w->btnAdicionar->isEnabled());
      // The fee question that the telephone brings is answered "Não".
      quando(
          &dono, [] { return caixaCom(kPerguntaTaxa); },
          [&x] { x.toca(0, Toques(20).tecla(kTab).tecla(kReturn).lista()); });
      x.toca(0, Toques(20).alt('a').texto(QStringLiteral("34567890")).tecla(kReturn).lista());
      QVERIFY2(QTest::qWaitFor(
                   [&] {
                     return (w->txtNome->text() == QLatin1String("ANA PAULA") && !QApplication::activeModalWidget()) ||
                            !caixas.menus.isEmpty() || !desbloqueio.fechadas.isEmpty();
                   },
                   60000),
               qPrintable(estado(caixas)));
      QCOMPARE(caixas.textos, QStringList{kPerguntaTaxa.left(40)});
      QCOMPARE(w->fgdPedido->item(0, 2) ? w->fgdPedido->item(0, 2)->text() : QString(), QString());
    }
    QVERIFY2(caixas.menus.isEmpty(), qPrintable(QStringLiteral("menus opened: ") + caixas.menus.join(u'|')));
    QVERIFY2(desbloqueio.fechadas.isEmpty(),
             qPrintable(desbloqueio.fechadas.join(u'|') + QStringLiteral(" left waiting; ") + estado(caixas)));
    QVERIFY(MDIPrincipal());
  }

  // An Alt chord leaves the main frame's menu bar as it was, whatever took
  // or refused its letter: the letter typed next, at once or a second
  // later, reaches the control with the focus and opens no menu. Alt+S
  // after a save in a register (Salvar disabled) and Alt+A in the order
  // window before a product (Adicionar disabled), each typed as xdotool
  // types "alt+s" (Alt up before the letter), then "s" ("&Sair"), "u"
  // ("&Usuário") or "a" ("&Ajuda"). A lone Alt tap still arms the bar:
  // "a" then opens "Ajuda".
  void altChordArmsNoMenu_data() {
    QTest::addColumn<QString>("janela");
    QTest::newRow("delivery-person register after a save, Alt+S") << "entregador";
    QTest::newRow("user register after a save, Alt+S") << "usuario";
    QTest::newRow("product register after a save, Alt+S") << "produto";
    QTest::newRow("client register after a save, Alt+S") << "cliente";
    QTest::newRow("order window without a product, Alt+A") << "pedido";
  }
  void altChordArmsNoMenu() {
    QFETCH(QString, janela);
    Bancada b(60000);
    auto& [x, dono, caixas, desbloqueio] = b;
    QVERIFY(x.ok());
    char acesso = 's';
    QLineEdit* texto = nullptr;  // the box with the focus, where it is one
    if (janela == QLatin1String("pedido")) {
      x.toca(0, Toques(20).tecla(kF3).lista());
      QTRY_COMPARE_WITH_TIMEOUT(focado(), QStringLiteral("mskTelefone"), teclado::kEsperaGerenciador);
      auto* w = qobject_cast<FrmPedido*>(FormRegistry::find(WindowName::frmPedido));
      QVERIFY(w);
      QVERIFY(!w->btnAdicionar->isEnabled());
      acesso = 'a';
      texto = w->mskTelefone;
    } else {
      salvaNoCadastro(x, caixas, janela);
      if (QTest::currentTestFailed()) return;
    }
    const QStringList caixasAntes = caixas.textos;

    for (char letra : {'s', 'u', 'a'}) {
      for (int intervalo : {20, 1000}) {
        const QString caso =
            QStringLiteral("Alt+%1, %2 %3 ms after: ").arg(QChar(acesso)).arg(QChar(letra)).arg(intervalo);
        QWidget* foco = QApplication::focusWidget();
        QVERIFY2(foco, qPrintable(caso + QStringLiteral("no control has the keyboard")));
        Pressoes receptor(Qt::Key_A + (letra - 'a'));
        x.toca(0, Toques(intervalo).altSoltoAntes(acesso).texto(QString(QChar(letra))).lista());
        QVERIFY2(QTest::qWaitFor([&] { return !receptor.quando.isEmpty() || !caixas.menus.isEmpty(); }, 30000),
                 qPrintable(caso + estado(caixas)));
        QVERIFY2(caixas.menus.isEmpty(), qPrintable(caso + QStringLiteral("menus opened: ") + caixas.menus.join(u'|')));
        QVERIFY2(
            receptor.primeira == foco,
            qPrintable(caso + QStringLiteral("the letter reached %1, not %2")
                                  .arg(receptor.primeira ? receptor.primeira->objectName() : QStringLiteral("nothing"),
                                       foco->objectName())));
        QVERIFY2(QApplication::focusWidget() == foco, qPrintable(caso + QStringLiteral("focus moved to ") + focado()));
        if (texto) {
          QCOMPARE(texto->text(), QString(QChar(letra)));
          texto->clear();
        }
        QCOMPARE(caixas.textos, caixasAntes);
        QVERIFY(MDIPrincipal() && MDIPrincipal()->isVisible());
        // Every key up before the next case.
        QTRY_VERIFY_WITH_TIMEOUT(x.baixas().isEmpty(), 30000);
      }
    }

    // Alt alone, then "a": the menu "Ajuda"; Esc closes it.
    x.toca(0, Toques(20).tecla(kAlt).texto(QStringLiteral("a")).lista());
    QTRY_COMPARE_WITH_TIMEOUT(caixas.menus, QStringList{QStringLiteral("mnuAju")}, 30000);
    x.toca(0, Toques(20).tecla(kEsc).lista());
    QTRY_VERIFY_WITH_TIMEOUT(!qobject_cast<QMenu*>(QApplication::activePopupWidget()), 30000);
    QVERIFY2(desbloqueio.fechadas.isEmpty(),
             qPrintable(desbloqueio.fechadas.join(u'|') + QStringLiteral(" left waiting; ") + estado(caixas)));
  }
};

class TstTeclaBotaoWm : public QObject {
  Q_OBJECT
 private slots:
  void scenarioUnderAWindowManager() {
    QByteArray saida;
    QVERIFY2(runWmScenario(saida), saida.constData());
    // Every row ran there, none skipped.
    QCOMPARE(saida.count("PASS   : TeclaBotaoScenario::answerTakenBeforeTheNextKey("), 17);
    QCOMPARE(saida.count("PASS   : TeclaBotaoScenario::accessKeyActsBeforeTheNextKey("), 2);
    QCOMPARE(saida.count("PASS   : TeclaBotaoScenario::disabledButtonKeepsItsKey("), 2);
    QCOMPARE(saida.count("PASS   : TeclaBotaoScenario::altChordArmsNoMenu("), 5);
  }
};

FRUMENTO_WM_TEST_MAIN(TeclaBotaoScenario, TstTeclaBotaoWm)

#include "tst_teclabotao_wm.moc"
