#include <sqlite3.h>

#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QSqlQuery>
#include <QThread>
#include <atomic>

#include "core/Dados.h"
#include "tests/common/TestProgram.h"

namespace {
// Starts a worker that finalises count orders (0: until killed).
QProcess* worker(const QString& file, int count, QObject* parent) {
  auto* p = new QProcess(parent);
  p->setProcessChannelMode(QProcess::SeparateChannels);
  p->start(QStringLiteral(FINALISE_WORKER), {file, QString::number(count)});
  return p;
}

QSet<qint64> numbers(const QByteArray& out) {
  QSet<qint64> s;
  for (const QByteArray& l : out.split('\n'))
    if (!l.isEmpty()) s.insert(l.toLongLong());
  return s;
}

// Opening runs the recovery of a transaction a crash left behind.
void checkWholeOrders(const QString& file, qint64* orders) {
  QSqlDatabase db = openSqlite(QStringLiteral("verifica"), file);
  QSqlQuery q(db);
  QVERIFY(q.exec("PRAGMA integrity_check") && q.next());
  QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
  // Every order has all its items (its message says how many) ...
  QVERIFY(q.exec("SELECT count(*) FROM TB_Pedido WHERE CAST(ped_Mensagem AS INTEGER) <> "
                 "(SELECT count(*) FROM TB_Item WHERE ite_Ono = ped_Ono)") &&
          q.next());
  QCOMPARE(q.value(0).toInt(), 0);
  // ... no item is without its order ...
  QVERIFY(q.exec("SELECT count(*) FROM TB_Item WHERE ite_Ono NOT IN (SELECT ped_Ono FROM TB_Pedido)") && q.next());
  QCOMPARE(q.value(0).toInt(), 0);
  // ... and the numbers run from 1 without a gap.
  QVERIFY(q.exec("SELECT count(*), COALESCE(min(ped_Ono), 1), COALESCE(max(ped_Ono), 0) FROM TB_Pedido") && q.next());
  *orders = q.value(0).toLongLong();
  QCOMPARE(q.value(1).toLongLong(), 1);
  QCOMPARE(q.value(2).toLongLong(), *orders);
  q.finish();
  db.close();
}
}  // namespace

class TstConfiabilidade : public QObject {
  Q_OBJECT
 private slots:
  void killedWhileFinalisingLeavesOnlyWholeOrders() {
    TestProgram p;
    QSet<qint64> committed;
    for (int round = 0; round < 5; ++round) {
      QProcess* w = worker(p.databaseFile(), 0, this);
      QVERIFY(w->waitForStarted());
      // Let it store a few orders, then kill it at a random moment.
      while (numbers(w->peek(1 << 20)).size() < 3 + round) QVERIFY(w->waitForReadyRead(10000));
      QThread::usleep(QRandomGenerator::global()->bounded(3000));
      w->kill();  // SIGKILL
      QVERIFY(w->waitForFinished());
      QCOMPARE(w->exitStatus(), QProcess::CrashExit);
      committed += numbers(w->readAllStandardOutput());
      delete w;
    }
    qint64 orders = 0;
    checkWholeOrders(p.databaseFile(), &orders);
    // Every order reported as stored is there.
    for (qint64 n : committed) QVERIFY(n <= orders);
    QVERIFY(orders >= committed.size());
  }

  void twoProcessesNeverShareANumber() {
    TestProgram p;
    QProcess* a = worker(p.databaseFile(), 500, this);
    QProcess* b = worker(p.databaseFile(), 500, this);
    for (QProcess* w : {a, b}) {
      QVERIFY(processEnds(*w));
      QVERIFY2(w->exitStatus() == QProcess::NormalExit && w->exitCode() == 0, w->readAllStandardError().constData());
    }
    const QSet<qint64> fromA = numbers(a->readAllStandardOutput());
    const QSet<qint64> fromB = numbers(b->readAllStandardOutput());
    QCOMPARE(fromA.size(), 500);
    QCOMPARE(fromB.size(), 500);
    QVERIFY(!fromA.intersects(fromB));
    qint64 orders = 0;
    checkWholeOrders(p.databaseFile(), &orders);
    QCOMPARE(orders, 1000);
  }

  // Another counter reading (a search's count, on a connection of its own)
  // holds the file's shared lock. A save larger than the saving connection's
  // page cache (here a cache of ten pages; at a counter's start, a cache full
  // of what it read) would try to write pages before its commit, wait the
  // whole lock timeout at each try, and go on: the waits add up to many
  // times the timeout. It waits at its commit only, once.
  void aSaveWaitsForReadersOnlyAtItsCommit() {
    TestProgram p;
    p.openDatabase();
    Executa("INSERT INTO TB_Categoria (cat_ID, cat_Categoria) VALUES (1, 'PIZZAS'), (2, 'BEBIDAS')");
    static std::atomic<int> esperas{0};
    const auto volta = qScopeGuard([busy = busyTimeout()] {
      setAvisoEspera(nullptr);
      setBusyTimeout(busy);
    });
    setBusyTimeout(100);
    AbreConexaoAuxiliar();
    Executa("PRAGMA cache_size = 10");
    sqlite3* leitor = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(p.databaseFile()).constData(), &leitor, SQLITE_OPEN_READONLY, nullptr),
             SQLITE_OK);
    sqlite3_stmt* lendo = nullptr;
    QCOMPARE(sqlite3_prepare_v2(leitor, "SELECT cat_Categoria FROM TB_Categoria", -1, &lendo, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_step(lendo), SQLITE_ROW);  // the lock is held until the read ends
    esperas = 0;
    setAvisoEspera([] { ++esperas; });
    {
      Transaction t;
      // An order and its items: a statement each.
      for (int lote = 0; lote < 4; ++lote)
        Executa(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
            "INSERT INTO TB_Categoria (cat_ID, cat_Categoria) SELECT ? + i, printf('%0200d', ? + i) FROM n",
            {lote * 500 + 10, lote * 500 + 10});
      const int antesDoCommit = esperas;
      sqlite3_finalize(lendo);
      sqlite3_close(leitor);
      t.commit();
      QCOMPARE(antesDoCommit, 0);
    }
    QCOMPARE(ValorUnico("SELECT count(*) FROM TB_Categoria").toInt(), 2002);
  }
};

FRUMENTO_CORE_TEST_MAIN(TstConfiabilidade)
#include "tst_confiabilidade.moc"
