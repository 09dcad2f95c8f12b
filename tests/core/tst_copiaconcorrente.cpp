#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "core/CopiaBanco.h"
#include "core/Dados.h"
#include "tests/common/Balcao.h"
#include "tests/common/CopiaTeste.h"
#include "tests/common/TestProgram.h"

// A backup while another counter keeps saving: the copy is never given up,
// it is one state of the file, and the other counter's saves go through
// within their lock timeout.

class TstCopiaConcorrente : public QObject {
  Q_OBJECT
  int m_busy = 0;

 private slots:
  void init() { m_busy = busyTimeout(); }
  void cleanup() { setBusyTimeout(m_busy); }

  void copyCompletesWhileAnotherCounterSaves_data() {
    QTest::addColumn<QString>("diario");
    QTest::newRow("rollback journal") << "PERSIST";
    QTest::newRow("WAL") << "WAL";
  }
  void copyCompletesWhileAnotherCounterSaves() {
    QFETCH(QString, diario);
    TestProgram p;
    lastro(p.databaseFile(), 200);
    // Both counters wait at most 2 s for a lock: a save that waited longer
    // fails, and the other counter answers with an error.
    setBusyTimeout(2000);
    Balcao outro(p.databaseFile(), 2000);
    QCOMPARE(outro.comando(QStringLiteral("diario ") + diario), diario.toLower());
    QTemporaryDir destino;
    const QString copia = destino.filePath(QStringLiteral("Frumento.mdb"));
    // A save every 20 ms, far more often than one copy takes.
    outro.envia(QStringLiteral("grava 150 20"));
    int copias = 0;
    auto copiaEConfere = [&] {
      try {
        CopiaBanco::copia(p.databaseFile(), copia);
      } catch (const AppError& e) {
        QFAIL(qPrintable(QStringLiteral("%1 %2").arg(e.number).arg(e.description)));
      }
      QCOMPARE(CopiaBanco::verifica(copia), QString());
      // One state of the file: the saves up to some point, none half there.
      const QStringList gravadas = categorias(copia).split(u',', Qt::SkipEmptyParts);
      for (int i = 0; i < gravadas.size(); ++i) QCOMPARE(gravadas[i], QStringLiteral("G%1").arg(i));
    };
    while (copias < 2 || (!outro.processo().canReadLine() && outro.processo().state() == QProcess::Running)) {
      copiaEConfere();
      if (QTest::currentTestFailed()) return;
      ++copias;
      outro.processo().waitForReadyRead(0);
    }
    const QString fim = outro.resposta();
    QVERIFY2(fim.startsWith(QStringLiteral("fim ")), qPrintable(fim));
    // Once the other counter is done, a copy holds every one of its saves.
    copiaEConfere();
    QCOMPARE(categorias(copia).count(u',') + 1, 150);
  }
};

FRUMENTO_CORE_TEST_MAIN(TstCopiaConcorrente)
#include "tst_copiaconcorrente.moc"
