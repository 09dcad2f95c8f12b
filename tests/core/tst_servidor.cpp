#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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

  // Drivers wait for ever on a time-out of 0 or less: whatever the file
  // holds, a connection is bounded, and a value put right is logged.
  void timeOutOutOfRangeFallsBackToTheDefault_data() {
    QTest::addColumn<QString>("escrito");  // empty: no such key
    QTest::addColumn<int>("usado");
    QTest::addColumn<bool>("avisa");
    QTest::newRow("absent") << "" << 30 << false;
    QTest::newRow("1") << "1" << 1 << false;
    QTest::newRow("60") << "60" << 60 << false;
    QTest::newRow("0 (for ever)") << "0" << 30 << true;
    QTest::newRow("negative") << "-5" << 30 << true;
    QTest::newRow("61") << "61" << 30 << true;
    QTest::newRow("not a number") << "trinta" << 30 << true;
  }
  void timeOutOutOfRangeFallsBackToTheDefault() {
    QFETCH(QString, escrito);
    QFETCH(int, usado);
    QFETCH(bool, avisa);
    QVERIFY(ServidorConfig().save());
    const QDateTime salvo = QFileInfo(ServidorConfig::file()).lastModified();
    QFile f(ServidorConfig::file());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray ini = f.readAll();
    f.close();
    const qsizetype i = ini.indexOf("TimeoutSeconds=");
    QVERIFY(i >= 0);
    ini.remove(i, ini.indexOf('\n', i) + 1 - i);
    if (!escrito.isEmpty()) ini += "TimeoutSeconds=" + escrito.toUtf8() + "\n";
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(ini);
    // The settings are read again only when the file's size or time has
    // changed; a rewrite of the same size within the clock tick of the save
    // would look untouched, which an edit by hand never does.
    QVERIFY(f.flush());
    QVERIFY(f.setFileTime(salvo.addSecs(-1), QFileDevice::FileModificationTime));
    f.close();
    if (avisa)
      QTest::ignoreMessage(
          QtWarningMsg, QRegularExpression(QStringLiteral("TimeoutSeconds=%1 fora de 1 a 60; usado 30").arg(escrito)));
    QCOMPARE(ServidorConfig::load().timeoutSeconds, usado);
  }

  void connectsToTheRealPostgres() {
    TestPostgres pg;
    QString why;
    if (!TestPostgres::available(&pg, &why)) QFAIL(qPrintable(why));
    ServidorConfig c = pg.config();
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
