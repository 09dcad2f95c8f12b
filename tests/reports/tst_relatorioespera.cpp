// A report of a long period takes seconds to read: the pointer shows the
// wait cursor from the first read to the report shown, and a box that waits
// for the user shows the ordinary one. Each statement the report window
// runs is seen as it starts, on every connection it opens, through a trace
// that an SQLite auto extension puts on each new handle.
#include <sqlite3.h>

#include <QApplication>
#include <QComboBox>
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
};

FRUMENTO_TEST_MAIN(TstRelatorioEspera)
#include "tst_relatorioespera.moc"
