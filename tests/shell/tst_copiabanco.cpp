#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include "core/CopiaBanco.h"
#include "core/Dados.h"
#include "tests/common/TestSupport.h"
#include "tests/shell/Balcao.h"

namespace {
// Some megabytes of rows beside the program's tables, so that one copy of
// the whole file takes longer than a writer waits for a lock.
void lastro(const QString& file, int megabytes) {
  openSqlite(QStringLiteral("lastro"), file);
  Executa(QStringLiteral("CREATE TABLE Lastro (b BLOB)"), {}, QStringLiteral("lastro"));
  Executa(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                         "INSERT INTO Lastro SELECT randomblob(1048576) FROM n"),
          {megabytes}, QStringLiteral("lastro"));
  QSqlDatabase::database(QStringLiteral("lastro"), false).close();
  QSqlDatabase::removeDatabase(QStringLiteral("lastro"));
}

QString categorias(const QString& file) {
  openSqlite(QStringLiteral("leitura"), file);
  QStringList out;
  {
    Recordset rs(QStringLiteral("SELECT cat_Categoria FROM TB_Categoria ORDER BY cat_ID"), {},
                 QStringLiteral("leitura"));
    for (; !rs.eof(); rs.MoveNext()) out << rs.text(QStringLiteral("cat_Categoria"));
  }
  QSqlDatabase::database(QStringLiteral("leitura"), false).close();
  QSqlDatabase::removeDatabase(QStringLiteral("leitura"));
  return out.join(u',');
}

QStringList ocultos(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression(QStringLiteral("^\\.")));
}

qint64 pidTerminado() {
  QProcess p;
  p.start(QStringLiteral("true"), {});
  p.waitForFinished();
  return p.processId() ? p.processId() : 999999;
}
}  // namespace

class TstCopiaBanco : public QObject {
  Q_OBJECT
  int m_busy = 0;

 private slots:
  void init() { m_busy = busyTimeout(); }
  void cleanup() {
    setBusyTimeout(m_busy);
    CopiaBanco::setMaximoReinicios(20);
  }

  // A copy reads in short steps: another counter's saves wait far less than
  // their lock timeout, and the copy is one consistent state of the file.
  void copyLetsAnotherCountersSavesThrough() {
    TestProgram p;
    lastro(p.databaseFile(), 300);
    QTemporaryDir destino;
    const QString copia = destino.filePath(QStringLiteral("Frumento.mdb"));
    // How fast this machine copies right now, with nobody writing: a busy
    // machine copies slower, and its counters are given as much longer.
    QElapsedTimer relogio;
    relogio.start();
    CopiaBanco::copia(p.databaseFile(), copia);
    const qint64 umaCopia = qMax<qint64>(relogio.elapsed(), 1);
    // Both counters wait for a lock a third of one copy of the whole file: a
    // copy that held the file throughout would make the other's saves fail.
    const int espera = int(qMax<qint64>(60, umaCopia / 3));
    setBusyTimeout(espera);
    Balcao outro(p.databaseFile(), espera);
    // Saves far enough apart that whole copies fit between them.
    outro.envia(QStringLiteral("grava 8 %1").arg(umaCopia * 3 / 2));
    int copias = 0;
    while (!outro.processo().canReadLine() && outro.processo().state() == QProcess::Running) {
      try {
        CopiaBanco::copia(p.databaseFile(), copia);
        ++copias;
      } catch (const AppError& e) {
        QCOMPARE(e.number, kErroBancoEmUso);  // overtaken too often: tried again
      }
      outro.processo().waitForReadyRead(0);
    }
    const QString fim = outro.resposta();
    QVERIFY2(fim.startsWith(QStringLiteral("fim ")),
             qPrintable(QStringLiteral("%1 (one copy: %2 ms)").arg(fim).arg(umaCopia)));
    QVERIFY(copias > 0);
    QCOMPARE(CopiaBanco::verifica(copia), QString());
    // The copy is one state of the file: the saves up to some point.
    const QStringList gravadas = categorias(copia).split(u',', Qt::SkipEmptyParts);
    for (int i = 0; i < gravadas.size(); ++i) QCOMPARE(gravadas[i], QStringLiteral("G%1").arg(i));
  }

  // A copy that keeps being overtaken gives up instead of locking writers out.
  void copyThatKeepsBeingOvertakenGivesUp() {
    TestProgram p;
    lastro(p.databaseFile(), 100);
    // The other counter waits as long as it must: its saves are not the subject.
    Balcao outro(p.databaseFile(), 30000);
    CopiaBanco::setMaximoReinicios(2);
    QTemporaryDir destino;
    const QString copia = destino.filePath(QStringLiteral("Frumento.mdb"));
    outro.envia(QStringLiteral("grava 200 5"));
    QTRY_VERIFY(!categorias(p.databaseFile()).isEmpty());  // it writes
    qint32 numero = 0;
    try {
      CopiaBanco::copia(p.databaseFile(), copia);
    } catch (const AppError& e) {
      numero = e.number;
    }
    QCOMPARE(numero, kErroBancoEmUso);
    QVERIFY(!QFileInfo::exists(copia));
    QVERIFY2(ocultos(destino.path()).isEmpty(), qPrintable(ocultos(destino.path()).join(u' ')));
    const QString fim = outro.resposta();
    QVERIFY2(fim.startsWith(QStringLiteral("fim ")), qPrintable(fim));
  }

  // Restoring writes into the live file: a counter that holds a connection
  // reads the restored rows and goes on saving.
  void restoreReachesAnotherCounter() {
    TestProgram p;
    p.openDatabase();
    Executa(QStringLiteral("INSERT INTO TB_Categoria (cat_ID, cat_Categoria) VALUES (1, 'ANTES')"));
    QTemporaryDir dir;
    const QString backup = dir.filePath(QStringLiteral("Frumento.mdb"));
    CopiaBanco::copia(p.databaseFile(), backup);
    Executa(QStringLiteral("UPDATE TB_Categoria SET cat_Categoria = 'DEPOIS'"));
    FechaConexao();
    FechaConexaoAuxiliar();

    Balcao outro(p.databaseFile(), 2000);
    QCOMPARE(outro.comando(QStringLiteral("le")), QStringLiteral("DEPOIS"));
    const QString anterior = p.folder() + QStringLiteral("/DB/anterior.mdb");
    CopiaBanco::restaura(backup, p.databaseFile(), anterior);
    QCOMPARE(outro.comando(QStringLiteral("le")), QStringLiteral("ANTES"));
    QCOMPARE(outro.comando(QStringLiteral("insere NOVA")), QStringLiteral("ok"));
    QCOMPARE(categorias(p.databaseFile()), QStringLiteral("ANTES,NOVA"));
    QCOMPARE(categorias(anterior), QStringLiteral("DEPOIS"));
    QCOMPARE(CopiaBanco::verifica(p.databaseFile()), QString());
  }

  // A restore that cannot have the database says so and changes nothing.
  void restoreWhileAnotherCounterHoldsTheLock() {
    TestProgram p;
    p.openDatabase();
    Executa(QStringLiteral("INSERT INTO TB_Categoria (cat_ID, cat_Categoria) VALUES (1, 'ANTES')"));
    QTemporaryDir dir;
    const QString backup = dir.filePath(QStringLiteral("Frumento.mdb"));
    CopiaBanco::copia(p.databaseFile(), backup);
    Executa(QStringLiteral("UPDATE TB_Categoria SET cat_Categoria = 'DEPOIS'"));
    FechaConexao();
    FechaConexaoAuxiliar();
    Balcao outro(p.databaseFile(), 2000);
    QCOMPARE(outro.comando(QStringLiteral("trava")), QStringLiteral("ok"));
    setBusyTimeout(300);
    qint32 numero = 0;
    try {
      CopiaBanco::restaura(backup, p.databaseFile(), p.folder() + QStringLiteral("/DB/anterior.mdb"));
    } catch (const AppError& e) {
      numero = e.number;
    }
    QCOMPARE(numero, kErroBancoEmUso);
    QCOMPARE(outro.comando(QStringLiteral("solta")), QStringLiteral("ok"));
    QCOMPARE(categorias(p.databaseFile()), QStringLiteral("DEPOIS"));
  }

  // What a copy killed midway leaves beside its destination goes before the
  // next copy; another process's copy in progress is left alone.
  void killedCopyLeavesNothingBehind() {
    TestProgram p;
    lastro(p.databaseFile(), 150);
    QTemporaryDir destino;
    const QString alvo = destino.filePath(QStringLiteral("Frumento.mdb"));
    QStringList restos;
    for (int tentativa = 0; tentativa < 5 && restos.isEmpty(); ++tentativa) {
      Balcao outro(p.databaseFile(), 2000);
      outro.envia(QStringLiteral("copia ") + alvo + QStringLiteral(" 50"));
      // Killed while a copy is being written (unless it just ended: then again).
      QTRY_VERIFY(!ocultos(destino.path()).isEmpty());
      outro.processo().kill();
      outro.processo().waitForFinished();
      restos = ocultos(destino.path());
    }
    QVERIFY(!restos.isEmpty());
    // Beside them: a copy of a running process, and a file of somebody else.
    const QString vivo = QStringLiteral(".Frumento.mdb.%1@%2.aB3dE6")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QSysInfo::machineHostName());
    writeFile(destino.filePath(vivo), "em curso");
    writeFile(destino.filePath(QStringLiteral(".outro")), "alheio");
    const QString morto =
        QStringLiteral(".Backup.mdb.%1@%2.Zz9yY8-journal").arg(pidTerminado()).arg(QSysInfo::machineHostName());
    writeFile(destino.filePath(morto), "abandonado");

    CopiaBanco::copia(p.databaseFile(), alvo);
    QStringList ficaram = ocultos(destino.path());
    ficaram.sort();
    QCOMPARE(ficaram, (QStringList{vivo, QStringLiteral(".outro")}));
    QCOMPARE(CopiaBanco::verifica(alvo), QString());
  }
};

FRUMENTO_TEST_MAIN(TstCopiaBanco)
#include "tst_copiabanco.moc"
