#include <QFile>
#include <QSqlQuery>

#include "core/Dados.h"
#include "core/ServidorConfig.h"
#include "tests/common/TestProgram.h"

class TstServidor : public QObject {
  Q_OBJECT
 private slots:
  void settingsFileIsCreatedOwnerOnlyWithTheDefaults() {
    QFile::remove(ServidorConfig::file());
    const ServidorConfig c = ServidorConfig::load();
    QVERIFY(QFile::exists(ServidorConfig::file()));
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(QFile::permissions(ServidorConfig::file()) & others, QFileDevice::Permissions());
    QCOMPARE(c.user, QStringLiteral("VI_6W8B1T_wyjsunjy_fjjwp"));
    QCOMPARE(c.password, QStringLiteral("tangerin4738"));
    QCOMPARE(c.timeoutSeconds, 30);
  }

  void connectsToTheRealPostgres() {
    TestPostgres pg;
    QString why;
    if (!TestPostgres::available(&pg, &why)) QFAIL(qPrintable(why));
    ServidorConfig c;
    c.driver = QStringLiteral("QPSQL");
    c.host = pg.host;
    c.port = pg.port;
    c.user = pg.user;
    c.database = pg.database;
    c.password = QString();
    QVERIFY(c.save());
    FechaConexaoServidor();
    QVERIFY(AbreConexaoServidor());
    QVERIFY(!strConexao.contains(QStringLiteral("tangerin")));  // no password in the connection text
    QSqlQuery q(cnServidor());
    QVERIFY(q.exec(QStringLiteral("SELECT 40 + 2")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 42);
    QVERIFY(AbreConexaoServidor());  // already open
    FechaConexaoServidor();
  }

  void closedPortReturnsFalseAtOnce() {
    ServidorConfig c;
    c.driver = QStringLiteral("QPSQL");
    c.host = QStringLiteral("127.0.0.1");
    c.port = 1;  // nothing listens there
    c.database = QStringLiteral("x");
    c.user = QStringLiteral("x");
    QVERIFY(c.save());
    FechaConexaoServidor();
    QElapsedTimer t;
    t.start();
    QVERIFY(!AbreConexaoServidor());
    QVERIFY(t.elapsed() < 5000);
  }
};

FRUMENTO_CORE_TEST_MAIN(TstServidor)
#include "tst_servidor.moc"
