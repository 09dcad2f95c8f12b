#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include "core/CopiaBanco.h"
#include "core/Dados.h"
#include "tests/common/Balcao.h"
#include "tests/common/CopiaTeste.h"
#include "tests/common/TestProgram.h"

namespace {
QStringList ocultos(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression(QStringLiteral("^\\.")));
}

// A backup holding the category ANTES, while the live database has moved
// on to DEPOIS; the program's own connections are closed.
QString copiaAntesDeDepois(TestProgram& p, const QTemporaryDir& dir) {
  p.openDatabase();
  Executa(QStringLiteral("INSERT INTO TB_Categoria (cat_ID, cat_Categoria) VALUES (1, 'ANTES')"));
  const QString backup = dir.filePath(QStringLiteral("Frumento.mdb"));
  CopiaBanco::copia(p.databaseFile(), backup);
  Executa(QStringLiteral("UPDATE TB_Categoria SET cat_Categoria = 'DEPOIS'"));
  FechaConexao();
  FechaConexaoAuxiliar();
  return backup;
}
}  // namespace

class TstCopiaBanco : public QObject {
  Q_OBJECT
  int m_busy = 0;

 private slots:
  void init() { m_busy = busyTimeout(); }
  void cleanup() { setBusyTimeout(m_busy); }

  // A copy lets another counter's saves through, and is one consistent
  // state of the file.
  void copyLetsAnotherCountersSavesThrough() {
    TestProgram p;
    lastro(p.databaseFile(), 300);
    // Both counters wait at most 2 s for a lock.
    setBusyTimeout(2000);
    Balcao outro(p.databaseFile(), 2000);
    QTemporaryDir destino;
    const QString copia = destino.filePath(QStringLiteral("Frumento.mdb"));
    outro.envia(QStringLiteral("grava 20 100"));
    int copias = 0;
    while (!outro.processo().canReadLine() && outro.processo().state() == QProcess::Running) {
      try {
        CopiaBanco::copia(p.databaseFile(), copia);
        ++copias;
      } catch (const AppError& e) {
        QFAIL(qPrintable(e.description));
      }
      outro.processo().waitForReadyRead(0);
    }
    const QString fim = outro.resposta();
    QVERIFY2(fim.startsWith(QStringLiteral("fim ")), qPrintable(fim));
    QVERIFY(copias > 0);
    QCOMPARE(CopiaBanco::verifica(copia), QString());
    // The copy is one state of the file: the saves up to some point.
    const QStringList gravadas = categorias(copia).split(u',', Qt::SkipEmptyParts);
    for (int i = 0; i < gravadas.size(); ++i) QCOMPARE(gravadas[i], QStringLiteral("G%1").arg(i));
  }

  // Restoring writes into the live file: a counter that holds a connection
  // reads the restored rows and goes on saving.
  void restoreReachesAnotherCounter() {
    TestProgram p;
    QTemporaryDir dir;
    const QString backup = copiaAntesDeDepois(p, dir);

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

  // The live file is written a part at a time: the bar moves while it is,
  // not only once it is done.
  void restoreReportsProgressWhileWritingTheDatabase() {
    TestProgram p;
    QTemporaryDir dir;
    lastro(p.databaseFile(), 8);
    const QString backup = copiaAntesDeDepois(p, dir);
    const qint64 antes = QFileInfo(p.databaseFile()).size();
    const qint64 total = antes + QFileInfo(backup).size();
    QList<qint64> durante;  // reports between the safety copy's end and the restore's
    qint64 ultimo = 0;
    bool emOrdem = true;
    CopiaBanco::restaura(backup, p.databaseFile(), p.folder() + QStringLiteral("/DB/anterior.mdb"),
                         [&](qint64 feitos, qint64 de) {
                           emOrdem = emOrdem && de == total && feitos >= ultimo;
                           ultimo = feitos;
                           if (feitos > antes && feitos < total) durante << feitos;
                         });
    QVERIFY(emOrdem);
    QCOMPARE(ultimo, total);
    QVERIFY2(durante.size() >= 4, qPrintable(QString::number(durante.size())));
    QCOMPARE(categorias(p.databaseFile()), QStringLiteral("ANTES"));
    QCOMPARE(CopiaBanco::verifica(p.databaseFile()), QString());
  }

  // A restore that cannot have the database says so and changes nothing.
  void restoreWhileAnotherCounterHoldsTheLock() {
    TestProgram p;
    QTemporaryDir dir;
    const QString backup = copiaAntesDeDepois(p, dir);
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

FRUMENTO_CORE_TEST_MAIN(TstCopiaBanco)
#include "tst_copiabanco.moc"
