// A report window's question, answered, is gone from the screen before the
// report's rows are read: the read takes seconds on years of orders, and a
// box left painted over the windows all that time looks like a hang. Only
// a real X server shows it (offscreen nothing is left painted), so the
// scenario runs again as a child process on the display that the test
// runner starts with a window manager on it (FRUMENTO_TEST_WM_DISPLAY).

#include <signal.h>
#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "core/Dados.h"
#include "core/SqliteFunctions.h"
#include "platform/Clock.h"
#include "reports/FrmRelatorio.h"
#include "tests/common/TestBase.h"
#include "tests/common/TestSupport.h"
#include "tests/reports/RelatorioTeste.h"

using namespace relatorio_teste;

namespace {
// Where the box stood on the screen, what it looked like there, and what
// the screen showed in its place when the first read began.
struct Tela {
  QRect caixa;
  QImage comCaixa;
  QImage naLeitura;
  bool olhando = false;
};
Tela g_tela;

QImage telaEm(const QRect& r) {
  return QGuiApplication::primaryScreen()
      ->grabWindow(0, r.x(), r.y(), r.width(), r.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

int anota(unsigned, void*, void* p, void*) {
  if (!g_tela.olhando) return 0;
  const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(p)));
  if (!sql.contains(QStringLiteral("FROM TB_"), Qt::CaseInsensitive)) return 0;
  g_tela.olhando = false;
  // The screen is grabbed on its own thread; a read away from it waits.
  const auto olha = [] { g_tela.naLeitura = telaEm(g_tela.caixa); };
  if (QThread::currentThread() == qApp->thread())
    olha();
  else
    QMetaObject::invokeMethod(qApp, olha, Qt::BlockingQueuedConnection);
  return 0;
}

int rastreia(sqlite3* db, char**, const sqlite3_api_routines*) {
  sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &anota, nullptr);
  return SQLITE_OK;
}

// The share of the box's dark pixels (its text, its buttons' edges) that
// the screen still shows unchanged.
double restoDaCaixa(const QImage& caixa, const QImage& depois) {
  int escuros = 0, iguais = 0;
  for (int y = 0; y < caixa.height() && y < depois.height(); ++y)
    for (int x = 0; x < caixa.width() && x < depois.width(); ++x) {
      const QRgb c = caixa.pixel(x, y);
      if (qGray(c) >= 96) continue;
      ++escuros;
      if (depois.pixel(x, y) == c) ++iguais;
    }
  return escuros ? double(iguais) / escuros : 1.0;
}
// Holds the window manager up, as a busy machine does, and lets it go on
// after the stretch given: from a thread of its own, since the screen's
// thread may be the one waiting for it. Let go at the latest when it ends.
class WmHold {
 public:
  WmHold(pid_t pid, std::chrono::milliseconds stretch) : m_pid(pid) {
    ::kill(m_pid, SIGSTOP);
    m_thread = std::thread([this, stretch] {
      std::unique_lock lock(m_mutex);
      m_done.wait_for(lock, stretch, [this] { return m_ending; });
      ::kill(m_pid, SIGCONT);
    });
  }
  ~WmHold() {
    {
      std::lock_guard lock(m_mutex);
      m_ending = true;
    }
    m_done.notify_all();
    m_thread.join();
    ::kill(m_pid, SIGCONT);
  }
  WmHold(const WmHold&) = delete;
  WmHold& operator=(const WmHold&) = delete;

 private:
  pid_t m_pid;
  std::mutex m_mutex;
  std::condition_variable m_done;
  bool m_ending = false;
  std::thread m_thread;
};

pid_t windowManager() { return pid_t(qEnvironmentVariableIntValue("FRUMENTO_TEST_WM_PID")); }
}  // namespace

// Runs on the window manager's display.
class WmScenario : public QObject {
  Q_OBJECT
 private slots:
  void theAnsweredQuestionIsGoneBeforeTheRead_data() {
    QTest::addColumn<bool>("heldUp");
    QTest::newRow("window manager running") << false;
    QTest::newRow("window manager held up at the answer") << true;
  }
  void theAnsweredQuestionIsGoneBeforeTheRead() {
    QFETCH(bool, heldUp);
    if (heldUp) QVERIFY2(windowManager() > 0, "FRUMENTO_TEST_WM_PID is not set");
    TestProgram p;
    p.openDatabase();
    Clock::setFixed(QDateTime(QDate(2026, 12, 20), QTime(18, 30)));
    inserePedidos({{1, "2026-12-01", 10.00, "DINHEIRO", "CONCLUIDO", nullptr},
                   {2, "2026-12-09", 25.50, "VISA", "CONCLUIDO", nullptr}});
    QCOMPARE(sqlite3_auto_extension(reinterpret_cast<void (*)()>(&rastreia)), SQLITE_OK);
    const auto fim = qScopeGuard([] {
      sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&rastreia));
      MessageBox::setScripted(true);
      fechaPrevias();
    });
    if (cnBanco().isOpen()) rastreia(sqliteHandle(cnBanco()), nullptr, nullptr);

    QPointer<FrmRelatorio> f = abre<FrmRelatorio>(WindowName::frmRelatorio_Pedido);
    QVERIFY(f);
    QVERIFY(QTest::qWaitForWindowExposed(f, 20000));
    QTest::mouseClick(f->optTodos, Qt::LeftButton);
    auto* opcao = f->findChild<QRadioButton*>(QStringLiteral("optCodigo"));
    QVERIFY(opcao);

    // The real box, answered "Sim" once the screen shows it.
    MessageBox::setScripted(false);
    bool respondida = false;
    QPointer<QMessageBox> respondidaCaixa;
    QElapsedTimer desde;
    QStringList outras;  // boxes the program showed after the question
    int denovo = 0;      // clicks on the answered box that was still shown
    std::optional<WmHold> hold;
    QTimer olho;
    olho.setInterval(50);
    QObject::connect(&olho, &QTimer::timeout, [&] {
      auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!caixa || !caixa->isVisible()) return;
      if (respondida) {
        // The question answered and still shown: a click given from inside
        // the box's own wait can be lost on a busy machine. The same
        // question, not another one: clicked again.
        if (caixa == respondidaCaixa) {
          ++denovo;
          QTest::mouseClick(caixa->defaultButton(), Qt::LeftButton);
          return;
        }
        outras << caixa->text();
        QTest::mouseClick(caixa->defaultButton(), Qt::LeftButton);
        return;
      }
      const QRect onde(caixa->mapToGlobal(QPoint(0, 0)), caixa->size());
      const QImage propria = caixa->grab().toImage().convertToFormat(QImage::Format_RGB32);
      const QImage naTela = telaEm(onde);
      // On the screen as the box paints itself; answered all the same
      // after a while, so that a failure is told rather than hung.
      const double visto = restoDaCaixa(propria, naTela);
      if (!desde.isValid()) desde.start();
      if (visto < 0.9 && desde.elapsed() < kTestWaitMs) return;
      QVERIFY2(visto >= 0.9, qPrintable(QStringLiteral("the box never showed on the screen: %1").arg(visto)));
      g_tela.caixa = onde;
      g_tela.comCaixa = naTela;
      g_tela.olhando = true;
      respondida = true;
      respondidaCaixa = caixa;
      // Held up from the answer for about a second: the box's frame is
      // taken away only when the window manager runs again.
      if (heldUp) hold.emplace(windowManager(), std::chrono::seconds(1));
      QTest::mouseClick(caixa->defaultButton(), Qt::LeftButton);
    });
    olho.start();
    QTest::mouseClick(opcao, Qt::LeftButton);
    olho.stop();
    hold.reset();
    QVERIFY(respondida);
    QVERIFY2(outras.isEmpty(), qPrintable(QStringLiteral("the program asked again: ") + outras.join(u'|')));
    if (denovo > 0) qInfo("the answered box was still shown: clicked %d more time(s)", denovo);
    QVERIFY2(!g_tela.naLeitura.isNull(), "no read of a table was seen");
    QVERIFY(previa(QStringLiteral("drpRel_Pedidos")));
    const double resto = restoDaCaixa(g_tela.comCaixa, g_tela.naLeitura);
    QVERIFY2(resto < 0.5,
             qPrintable(QStringLiteral("%1 % of the box still on the screen at the read").arg(resto * 100)));
  }
};

class TstRelatorioEsperaWm : public QObject {
  Q_OBJECT
 private slots:
  void scenarioUnderAWindowManager() {
    // Let go even if the scenario ended while holding it up.
    const auto solta = qScopeGuard([] {
      if (windowManager() > 0) ::kill(windowManager(), SIGCONT);
    });
    QByteArray saida;
    QVERIFY2(runWmScenario(saida), saida.constData());
    QCOMPARE(saida.count("PASS   : WmScenario::theAnsweredQuestionIsGoneBeforeTheRead("), 2);
  }
};

FRUMENTO_WM_TEST_MAIN(WmScenario, TstRelatorioEsperaWm)

#include "tst_relatorioespera_wm.moc"
