#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <optional>
#include <thread>

#include "core/Dados.h"
#include "core/Encerramento.h"
#include "core/Globals.h"
#include "core/SqliteFunctions.h"
#include "platform/Form.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "shell/ExitSequence.h"
#include "shell/Inicio.h"
#include "shell/MainWindowTray.h"
#include "tests/common/CopiaTeste.h"
#include "tests/common/DiscoPequeno.h"
#include "tests/common/PassoModal.h"
#include "tests/common/TestSupport.h"
#include "tests/shell/ContaPinturas.h"

namespace {
// What the exit steps that live in other windows were asked to do.
struct Calls {
  int plugIn = 0;
  int online = 0;
  int end = 0;
  ExitSequence::Steps steps() {
    return {[this] { ++plugIn; }, [this] { ++online; }, [this] { ++end; }};
  }
};

QString exitCopy() { return QDir::home().filePath(QStringLiteral("Frumento Backup/Frumento.mdb")); }

// Runs checks on the exit copy over a connection "copia" of its own.
template <class F>
void onCopy(F&& checks) {
  openSqlite(QStringLiteral("copia"), exitCopy());
  checks();
  QSqlDatabase::database(QStringLiteral("copia"), false).close();
  QSqlDatabase::removeDatabase(QStringLiteral("copia"));
}

// Stands for the online-copy window: it closes itself once shown.
class Sincroniza : public Form {
 public:
  Sincroniza() : Form(QStringLiteral("frmSincroniza")) {}
  static inline int shownModal = 0;

 protected:
  void showEvent(QShowEvent* e) override {
    Form::showEvent(e);
    if (isModal()) ++shownModal;
    QTimer::singleShot(0, this, [this] { unload(); });
  }
};

// Another program writing orders of three items each, one transaction per
// order, every 15 milliseconds, to a database already holding some
// thousands of orders (so that copying it takes a while).
class Writer {
 public:
  static constexpr int kInicial = 20000;
  explicit Writer(const QString& file) {
    m_thread = std::thread([this, path = QFile::encodeName(file)] {
      sqlite3* db = nullptr;
      sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
      sqlite3_busy_timeout(db, 5000);
      registerSqliteFunctions(db);
      sqlite3_exec(db,
                   "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                   "INSERT INTO TB_Pedido (ped_Ono, ped_cli_Nome, ped_Total) SELECT i, 'CLIENTE', 30 FROM n; "
                   "INSERT INTO TB_Item (ite_Ono, ite_Nome, ite_Quantidade) "
                   "SELECT ped_Ono, 'PIZZA GRANDE DE MUSSARELA', 1 FROM TB_Pedido, (SELECT 1 UNION ALL SELECT 2 "
                   "UNION ALL SELECT 3); COMMIT;",
                   nullptr, nullptr, nullptr);
      for (int n = kInicial + 1; !m_stop; ++n) {
        QByteArray sql = "BEGIN IMMEDIATE; INSERT INTO TB_Pedido (ped_Ono, ped_cli_Nome, ped_Total) VALUES (" +
                         QByteArray::number(n) + ", 'CLIENTE', 30);";
        for (int i = 0; i < 3; ++i)
          sql += "INSERT INTO TB_Item (ite_Ono, ite_Nome, ite_Quantidade) VALUES (" + QByteArray::number(n) +
                 ", 'PIZZA GRANDE DE MUSSARELA', 1);";
        sql += "COMMIT;";
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
          ++m_commits;
        else
          sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        // Counters save orders seconds apart; a save every few milliseconds
        // still leaves the copy's steps room between them.
        sqlite3_sleep(15);
      }
      sqlite3_close(db);
    });
  }
  ~Writer() { stop(); }
  int commits() const { return m_commits; }
  void stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
  }

 private:
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_commits{0};
  std::thread m_thread;
};
}  // namespace

class TstEncerramento : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    MessageBox::clear();
    QDir(QDir::home().filePath(QStringLiteral("Frumento Backup"))).removeRecursively();
  }

  void stepsByComputerAndKey15_data() {
    QTest::addColumn<QString>("servidor");
    QTest::addColumn<QString>("key15");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<bool>("plugIn");
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("ends");
    const int Y = MessageBox::Yes, N = MessageBox::No;
    QTest::newRow("server, key 15 empty") << "servidor"
                                          << "" << Y << true << true << true << true;
    QTest::newRow("server, key 15 S") << "servidor"
                                      << "S" << Y << true << true << true << true;
    QTest::newRow("server, key 15 N") << "servidor"
                                      << "N" << Y << true << true << false << true;
    QTest::newRow("server, key 15 lower s") << "servidor"
                                            << "s" << Y << true << true << false << true;
    QTest::newRow("other computer") << ""
                                    << "S" << Y << false << false << false << true;
    QTest::newRow("answer No") << "servidor"
                               << "S" << N << false << false << false << false;
  }
  void stepsByComputerAndKey15() {
    QFETCH(QString, servidor);
    QFETCH(QString, key15);
    QFETCH(int, answer);
    QFETCH(bool, copy);
    QFETCH(bool, plugIn);
    QFETCH(bool, online);
    QFETCH(bool, ends);
    TestProgram p;
    strServidor = servidor;
    strBackupOnline = key15;
    Calls calls;
    ExitSequence exit(calls.steps());
    MessageBox::setNextAnswer(answer);
    QCOMPARE(exit.encerraSistema(), ends);
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, QStringLiteral("Deseja encerrar o sistema?"));
    QCOMPARE(boxes[0].style, 68);
    QCOMPARE(boxes[0].title, QStringLiteral("Frumento"));
    QCOMPARE(QFileInfo::exists(exitCopy()), copy);
    QCOMPARE(calls.plugIn, int(plugIn));
    QCOMPARE(calls.online, int(online));
    QCOMPARE(calls.end, int(ends));
    QCOMPARE(exit.encerrado(), ends);
  }

  void copyIsConsistentWhileAnotherConnectionWrites() {
    TestProgram p;
    strBackupOnline = QStringLiteral("N");
    // The program's own lock timeout: the writer's commits may be slow
    // while other tests load the disk.
    const int busy = busyTimeout();
    setBusyTimeout(5000);
    struct Volta {
      int ms;
      ~Volta() { setBusyTimeout(ms); }
    } volta{busy};
    Writer writer(p.databaseFile());
    QTRY_VERIFY(writer.commits() > 20);
    // A few exits in a row, each while the writer goes on.
    for (int round = 0; round < 5; ++round) {
      Calls calls;
      ExitSequence(calls.steps()).encerra();
      QCOMPARE(calls.end, 1);
      QVERIFY2(MessageBox::shown().isEmpty(), qPrintable(MessageBox::shown().value(0).text));
      const int atCopy = writer.commits();
      QTRY_VERIFY(writer.commits() > atCopy + 5);  // the copy did not stop the writer

      onCopy([&] {
        QCOMPARE(ValorUnico("PRAGMA integrity_check", {}, "copia").toString(), QStringLiteral("ok"));
        const int orders = ValorUnico("SELECT count(*) FROM TB_Pedido", {}, "copia").toInt();
        QVERIFY(orders > Writer::kInicial);
        QVERIFY(orders < Writer::kInicial + writer.commits());
        // Every order in the copy has all its items: no transaction was half copied.
        QCOMPARE(ValorUnico("SELECT count(*) FROM TB_Item", {}, "copia").toInt(), 3 * orders);
        QCOMPARE(ValorUnico("SELECT max(ped_Ono) FROM TB_Pedido", {}, "copia").toInt(), orders);
      });
      if (QTest::currentTestFailed()) return;
    }
  }

  void copyCreatesTheFolderAndReplacesAnOlderCopy() {
    TestProgram p;
    QDir().mkpath(QFileInfo(exitCopy()).absolutePath());
    QFile old(exitCopy());
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an older copy");
    old.close();
    p.openDatabase();
    Executa("INSERT INTO TB_Categoria (cat_ID, cat_Categoria) VALUES (1, 'PIZZAS')");
    QCOMPARE(ExitSequence::copiaSaida(), exitCopy());
    onCopy([] {
      QCOMPARE(ValorUnico("SELECT cat_Categoria FROM TB_Categoria", {}, "copia").toString(), QStringLiteral("PIZZAS"));
    });
    // No temporary file is left beside the copy.
    QCOMPARE(QDir(QFileInfo(exitCopy()).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1);
  }

  // The copy at exit takes seconds on a large database: it runs under a
  // window of its own that shows how far it is, once the question has gone,
  // and the program keeps painting; then the window goes and the other
  // steps follow.
  void exitCopyShowsItsWindowWhileItRuns() {
    TestProgram p;
    p.openDatabase();
    Executa("INSERT INTO TB_Categoria (cat_ID, cat_Categoria) VALUES (1, 'PIZZAS')");
    strServidor = QStringLiteral("servidor");
    strBackupOnline = QStringLiteral("N");
    Calls calls;
    ExitSequence exit(calls.steps());
    // Another counter holds the database: the copy waits at its first read
    // until the test lets it go.
    BancoPreso outro(p.databaseFile(), 30000);
    QVERIFY(outro.preso());
    const auto solta = [&outro] { outro.solta(); };

    bool visto = false;
    QList<int> valores;
    naJanela<QProgressDialog>(this, QStringLiteral("frmCopiaSaida"), [&](QProgressDialog* w) {
      const auto guarda = qScopeGuard(solta);
      QVERIFY(w->isVisible());
      QCOMPARE(w->labelText(), QStringLiteral("Copiando o banco de dados para a pasta de backup. Aguarde..."));
      QCOMPARE(w->value(), 0);
      QCOMPARE(w->maximum(), 1000);
      connect(w, &QProgressDialog::canceled, this, [] { QFAIL("the copy's window was closed"); });
      connect(w->findChild<QProgressBar*>(), &QProgressBar::valueChanged, this, [&valores](int v) { valores << v; });
      // The question was asked and its box is gone; nothing else ran yet.
      QCOMPARE(MessageBox::shown().size(), 1);
      QCOMPARE(MessageBox::shown()[0].text, QStringLiteral("Deseja encerrar o sistema?"));
      for (QWidget* t : QApplication::topLevelWidgets())
        QVERIFY2(!(qobject_cast<QMessageBox*>(t) && t->isVisible()), "the question's box is still shown");
      QCOMPARE(calls.plugIn + calls.online + calls.end, 0);
      // The program paints while the copy waits.
      int pinturas = 0;
      ContaPinturas conta(w, &pinturas);
      w->repaint();
      w->update();
      QTRY_VERIFY(pinturas > 1);
      visto = true;
    });
    MessageBox::setNextAnswer(MessageBox::Yes);
    QVERIFY(exit.encerraSistema());
    QVERIFY(visto);
    // The bar reached its end before the window went.
    QVERIFY(!valores.isEmpty());
    QCOMPARE(valores.last(), 1000);
    QCOMPARE(MessageBox::takeShown().size(), 1);
    QCOMPARE(calls.plugIn, 1);
    QCOMPARE(calls.end, 1);
    for (QWidget* t : QApplication::topLevelWidgets())
      QVERIFY(!(t->objectName() == QLatin1String("frmCopiaSaida") && t->isVisible()));
    onCopy([] {
      QCOMPARE(ValorUnico("SELECT cat_Categoria FROM TB_Categoria", {}, "copia").toString(), QStringLiteral("PIZZAS"));
    });
  }

  // A file where the folder should be, or a full disk there (a small memory
  // disk of the test's own, filled up), which is said in words, without the
  // name of the copy's hidden temporary.
  void aFailedCopyIsReportedAndTheProgramStillEnds_data() {
    QTest::addColumn<bool>("full");
    QTest::addColumn<QString>("text");  // %1: the folder
    QTest::newRow("a file in place of the folder") << false << "%1";
    QTest::newRow("a full disk") << true
                                 << "Disco cheio: não há espaço para gravar a cópia em %1. Nada foi gravado.\r\n"
                                    "Libere espaço no disco e tente novamente.";
  }
  void aFailedCopyIsReportedAndTheProgramStillEnds() {
    QFETCH(bool, full);
    QFETCH(QString, text);
    TestProgram p;
    strBackupOnline = QStringLiteral("N");
    const QString folder = QDir::home().filePath(QStringLiteral("Frumento Backup"));
    std::optional<SmallDisk> disk;
    if (full) {
      p.openDatabase();
      Executa("INSERT INTO TB_Categoria (cat_ID, cat_Categoria) VALUES (1, 'PIZZAS')");
      disk.emplace(folder, true);
      QVERIFY2(disk->ready, qPrintable(disk->why));
      QVERIFY(SmallDisk::fill(folder + QStringLiteral("/enche")));
    } else {
      QFile blocker(folder);
      QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    Calls calls;
    ExitSequence(calls.steps()).encerra();
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].style, 16);
    QVERIFY2(boxes[0].text.contains(text.arg(folder)), qPrintable(boxes[0].text));
    QVERIFY2(!boxes[0].text.contains(QStringLiteral(".Frumento.mdb.")), qPrintable(boxes[0].text));
    QCOMPARE(calls.plugIn, 1);
    QCOMPARE(calls.end, 1);
    if (full) {
      QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("enche")});
      disk.reset();
      QDir(folder).removeRecursively();
    } else {
      QFile::remove(folder);
    }
  }

  void onlineCopyOpensItsWindowModallyByName() {
    TestProgram p;
    strBackupOnline = QString();
    FormRegistry::registerFactory(WindowName::frmSincroniza, [] { return new Sincroniza; });
    Sincroniza::shownModal = 0;
    Calls calls;
    ExitSequence::Steps steps = calls.steps();
    steps.onlineCopy = nullptr;
    ExitSequence(steps).encerra();
    QCOMPARE(Sincroniza::shownModal, 1);
    QCOMPARE(calls.end, 1);
  }

  void sessionEndLeavesWithoutTheQuestionAndLetsTheWindowClose() {
    TestProgram p;
    strBackupOnline = QStringLiteral("N");
    QMainWindow window;
    window.show();
    Calls calls;
    ExitSequence exit(calls.steps());
    MainWindowTray tray(&window, &exit);
    tray.sessaoEncerrando();
    QVERIFY(MessageBox::shown().isEmpty());
    QVERIFY(QFileInfo::exists(exitCopy()));
    QCOMPARE(calls.plugIn, 1);
    QCOMPARE(calls.end, 1);
    tray.sessaoEncerrando();  // once only
    QCOMPARE(calls.end, 1);
    QVERIFY(window.close());
    QVERIFY(!window.isVisible());
    QVERIFY(!window.isMinimized());
  }

  // The signals of a log-out, a shutdown or an operator's kill run the exit
  // sequence without its question, as the end of a session does.
  void terminationSignalsLeaveThroughTheExitSequence_data() {
    QTest::addColumn<int>("sinal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
  }
  void terminationSignalsLeaveThroughTheExitSequence() {
    QFETCH(int, sinal);
    TestProgram p;
    strBackupOnline = QStringLiteral("N");
    instalaSinaisDeEncerramento();
    Calls calls;
    {
      ExitSequence exit(calls.steps());
      QCOMPARE(ExitSequence::atual(), &exit);
      ::raise(sinal);
      QTRY_COMPARE(calls.end, 1);
      QVERIFY(MessageBox::shown().isEmpty());
      QVERIFY(QFileInfo::exists(exitCopy()));
      QCOMPARE(calls.plugIn, 1);
      QVERIFY(exit.encerrado());
    }
    QCOMPARE(ExitSequence::atual(), nullptr);
    // Before the main window exists the program just ends.
    int encerrou = 0;
    setEncerramento([&] { ++encerrou; });
    ::raise(sinal);
    QTRY_COMPARE(encerrou, 1);
    setEncerramento(nullptr);
  }
};

FRUMENTO_TEST_MAIN(TstEncerramento)
#include "tst_encerramento.moc"
