// A report of a long period takes seconds to read: the pointer shows the
// wait cursor from the first read to the report shown, and a box that waits
// for the user shows the ordinary one. Each statement the report window
// runs is seen as it starts, on every connection it opens, through a trace
// that an SQLite auto extension puts on each new handle.
#include <sqlite3.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>

#include "core/Dados.h"
#include "core/SqliteFunctions.h"
#include "platform/Clock.h"
#include "reports/FrmRelatorio.h"
#include "tests/common/TestSupport.h"
#include "tests/reports/RelatorioTeste.h"

using namespace relatorio_teste;

namespace {

bool cursorDeEspera() {
  const QCursor* c = QApplication::overrideCursor();
  return c && c->shape() == Qt::WaitCursor;
}

// The reads of tables seen while noting, each with whether the wait cursor
// was on as it started; and the same for each box shown.
struct Observado {
  bool anotando = false;
  QStringList leituras;
  QList<bool> leiturasEmEspera;
  QList<bool> caixasEmEspera;
};
Observado g_visto;

int anota(unsigned, void*, void* p, void*) {
  if (!g_visto.anotando) return 0;
  const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(p)));
  if (!sql.contains(QStringLiteral("FROM TB_"), Qt::CaseInsensitive)) return 0;
  g_visto.leituras << sql;
  g_visto.leiturasEmEspera << cursorDeEspera();
  return 0;
}

int rastreia(sqlite3* db, char**, const sqlite3_api_routines*) {
  sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &anota, nullptr);
  return SQLITE_OK;
}

// Counts the events of a kind an object is sent.
class Espiao : public QObject {
 public:
  Espiao(QObject* alvo, QEvent::Type tipo, int& vezes) : m_alvo(alvo), m_tipo(tipo), m_vezes(vezes) {
    alvo->installEventFilter(this);
  }
  ~Espiao() override {
    if (m_alvo) m_alvo->removeEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == m_tipo) ++m_vezes;
    return false;
  }

 private:
  QPointer<QObject> m_alvo;
  QEvent::Type m_tipo;
  int& m_vezes;
};

void caixa(const MessageBox::Shown&) {
  if (g_visto.anotando) g_visto.caixasEmEspera << cursorDeEspera();
}

void dados() {
  inserePedidos({
      {1, "2026-12-01", 10.00, "DINHEIRO", "CONCLUIDO", "BETA"},
      {2, "2026-12-09", 25.50, "VISA", "CONCLUIDO", nullptr},
  });
  linhaEntregador(1, QStringLiteral("BETA"), QStringLiteral("3333-0002")).insere();
  linhaItem(1, QStringLiteral("MUSSARELA"), 1, 10.00, QStringLiteral("PIZZAS")).insere();
  linhaProduto(QStringLiteral("PIZZAS"), QStringLiteral("MUSSARELA"), 10.0).insere();
  linhaCliente(QStringLiteral("3333-0000"), QStringLiteral("ANA")).insere();
}

// Orders 2 to ultimo as copies of order 1, delivered by three persons in
// turn: enough pages that laying them out takes many slices.
void muitosPedidos(int ultimo) {
  QSqlQuery q(cnAuxiliar());
  QVERIFY(q.exec(QStringLiteral("PRAGMA table_info(TB_Pedido)")));
  QStringList colunas, valores;
  while (q.next()) {
    const QString c = q.value(1).toString();
    colunas << c;
    if (c.compare(QLatin1String("ped_Ono"), Qt::CaseInsensitive) == 0)
      valores << QStringLiteral("n.i");
    else if (c.compare(QLatin1String("ped_Entregador"), Qt::CaseInsensitive) == 0)
      valores << QStringLiteral("'ENTREGADOR ' || (n.i % 3)");
    else
      valores << QStringLiteral("p.") + c;
  }
  QVERIFY(q.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                "INSERT INTO TB_Pedido (%2) SELECT %3 FROM n, TB_Pedido p WHERE p.ped_Ono = 1")
                     .arg(ultimo)
                     .arg(colunas.join(u','), valores.join(u','))));
  QCOMPARE(q.numRowsAffected(), ultimo - 1);
}

}  // namespace

class TstRelatorioEspera : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    MessageBox::clear();
    Clock::setFixed(QDateTime(QDate(2026, 12, 20), QTime(18, 30)));
    g_visto = {};
  }
  void cleanup() {
    g_visto.anotando = false;
    fechaPrevias();
    for (WindowName n : {WindowName::frmRelatorio_Pedido, WindowName::frmRelatorio_Produto,
                         WindowName::frmRelatorio_Cliente, WindowName::frmRelatorio_Forma_Pagamento,
                         WindowName::frmRelatorio_Entregador, WindowName::frmRelatorio_Produto_Venda})
      if (auto* f = qobject_cast<Form*>(FormRegistry::find(n))) f->unload();
  }

  void waitCursorWhileTheReportReads_data() {
    QTest::addColumn<WindowName>("janela");
    QTest::addColumn<QString>("botao");      // an ordering option (asks first) or the print button
    QTest::addColumn<QString>("relatorio");  // the preview expected; empty: none, a box instead
    QTest::newRow("orders") << WindowName::frmRelatorio_Pedido << "optCodigo"
                            << "drpRel_Pedidos";
    QTest::newRow("products") << WindowName::frmRelatorio_Produto << "optCodigo"
                              << "drpRel_Produtos";
    QTest::newRow("clients") << WindowName::frmRelatorio_Cliente << "optCodigo"
                             << "drpRel_Clientes";
    QTest::newRow("payment methods") << WindowName::frmRelatorio_Forma_Pagamento << "btnImprimir"
                                     << "drpRel_Forma_Pagamento";
    QTest::newRow("delivery persons") << WindowName::frmRelatorio_Entregador << "btnImprimir"
                                      << "drpRel_Entregador";
    QTest::newRow("category sales") << WindowName::frmRelatorio_Produto_Venda << "btnImprimir"
                                    << "drpRel_Venda_Categoria";
    QTest::newRow("payment methods, nothing in the period")
        << WindowName::frmRelatorio_Forma_Pagamento << "btnImprimir" << QString();
    QTest::newRow("orders, nothing in the period") << WindowName::frmRelatorio_Pedido << "optCodigo" << QString();
  }
  void waitCursorWhileTheReportReads() {
    QFETCH(WindowName, janela);
    QFETCH(QString, botao);
    QFETCH(QString, relatorio);
    TestProgram p;
    p.openDatabase();
    dados();
    QCOMPARE(sqlite3_auto_extension(reinterpret_cast<void (*)()>(&rastreia)), SQLITE_OK);
    const auto semRastro = qScopeGuard([] {
      sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&rastreia));
      MessageBox::setHook(nullptr);
    });
    if (cnBanco().isOpen()) rastreia(sqliteHandle(cnBanco()), nullptr, nullptr);
    MessageBox::setHook(&caixa);

    QPointer<FrmRelatorio> f = abre<FrmRelatorio>(janela);
    QVERIFY(f);
    QVERIFY(!QApplication::overrideCursor());
    const bool vazio = relatorio.isEmpty();
    if (f->optPeriodo) {
      QTest::mouseClick(f->optPeriodo, Qt::LeftButton);
      digita(f->mskData_Inicio, vazio ? QStringLiteral("01/01/2020") : QStringLiteral("01/12/2026"));
      digita(f->mskData_Fim, vazio ? QStringLiteral("31/01/2020") : QStringLiteral("31/12/2026"));
    }
    auto* b = f->findChild<QAbstractButton*>(botao);
    QVERIFY(b);
    if (qobject_cast<QRadioButton*>(b)) MessageBox::setNextAnswer(MessageBox::Yes);
    g_visto.anotando = true;
    QTest::mouseClick(b, Qt::LeftButton);
    g_visto.anotando = false;

    QVERIFY2(!g_visto.leituras.isEmpty(), "no read of a table was seen");
    for (int i = 0; i < g_visto.leituras.size(); ++i)
      QVERIFY2(g_visto.leiturasEmEspera[i], qPrintable(g_visto.leituras[i]));
    QVERIFY(!QApplication::overrideCursor());
    if (vazio) {
      QVERIFY(!previa(QStringLiteral("drpRel_Pedidos")) && !previa(QStringLiteral("drpRel_Forma_Pagamento")));
      // The question before an ordering option prints comes before any wait.
      QCOMPARE(g_visto.caixasEmEspera.last(), false);
      QCOMPARE(MessageBox::takeShown().last().text, QStringLiteral("Não existe relatório para exibir"));
    } else {
      QVERIFY(previa(relatorio));
      QVERIFY(!g_visto.caixasEmEspera.contains(true));
    }
  }

  // A report of thousands of pages shows its first page while the rest is
  // laid out, in slices between which the window paints and takes what
  // comes; it says so meanwhile. Ctrl+End pressed before the last page
  // exists goes there once it does.
  void thePreviewAnswersWhileTheRestIsLaidOut() {
    TestProgram p;
    p.openDatabase();
    inserePedidos({{1, "2026-12-01", 10.00, "DINHEIRO", "CONCLUIDO", "ENTREGADOR 1"}});
    linhaEntregador(1, QStringLiteral("ENTREGADOR 1"), QStringLiteral("3333-0002")).insere();
    muitosPedidos(40'000);
    QPointer<FrmRelatorio> f = abre<FrmRelatorio>(WindowName::frmRelatorio_Entregador);
    QVERIFY(f);
    QTest::mouseClick(f->optTodos, Qt::LeftButton);
    QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("btnImprimir")), Qt::LeftButton);
    QPointer<ReportPreview> previa = relatorio_teste::previa(QStringLiteral("drpRel_Entregador"));
    QVERIFY(previa);
    auto* sinal = previa->findChild<QLabel*>(QStringLiteral("layingOut"));
    QVERIFY2(sinal, "no sign of the pages being laid out");
    auto* pagina = previa->findChild<QLabel*>(QStringLiteral("pageText"));
    QVERIFY(pagina);
    QCOMPARE(previa->currentPage(), 0);
    QVERIFY(!previa->pages().complete());
    QVERIFY(sinal->isVisible());
    QCOMPARE(previa->cursor().shape(), Qt::BusyCursor);

    // Ctrl+End at once; then what the window is sent meanwhile (a posted
    // event, a paint) is taken while pages are still being laid out.
    previa->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(previa));
    QVERIFY(!previa->pages().complete());
    QTest::keyClick(previa, Qt::Key_End, Qt::ControlModifier);
    struct Visto {
      bool tomado = false;
      bool completo = false;
      bool sinal = false;
    } visto;
    QMetaObject::invokeMethod(
        previa,
        [&] {
          visto.tomado = true;
          visto.completo = previa->pages().complete();
          visto.sinal = sinal->isVisible();
        },
        Qt::QueuedConnection);
    QTRY_VERIFY_WITH_TIMEOUT(visto.tomado || previa->pages().complete(), 120000);
    QVERIFY2(visto.tomado && !visto.completo, "the window took nothing until every page was laid out");
    QVERIFY(visto.sinal);
    int pinturas = 0;
    Espiao espiao(pagina, QEvent::Paint, pinturas);
    pagina->update();
    QTRY_VERIFY_WITH_TIMEOUT(pinturas > 0 || previa->pages().complete(), 120000);
    QVERIFY2(pinturas > 0 && !previa->pages().complete(), "nothing painted while the pages were laid out");

    // Every page laid out: the last shown, the sign gone.
    QTRY_VERIFY_WITH_TIMEOUT(previa->pages().complete(), 120000);
    const int paginas = previa->pages().count();
    QVERIFY(paginas > 100);
    QTRY_COMPARE(previa->currentPage(), paginas - 1);
    QCOMPARE(pagina->text(), QStringLiteral("Página %1 de %1").arg(paginas));
    QVERIFY(!sinal->isVisible());
    QCOMPARE(previa->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(ReportPages::describe(previa->pages().page(paginas - 1)).contains(QStringLiteral("\"R$ 400.000,00\"")));
  }
};

FRUMENTO_TEST_MAIN(TstRelatorioEspera)
#include "tst_relatorioespera.moc"
