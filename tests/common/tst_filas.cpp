#include <QProcess>

#include "tests/common/TestSupport.h"

// A test that queues a message-box answer or a file name that nothing asks
// for fails, and so does the program whose last test leaves one.
class TstFilas : public QObject {
  Q_OBJECT
 private slots:
  void unusedQueuesFailTheirTest() {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(SOBRA), {});
    QVERIFY(processEnds(p));
    const QString out = QString::fromUtf8(p.readAll());
    QVERIFY2(p.exitCode() != 0, qPrintable(out));
    QVERIFY2(out.contains(QRegularExpression(QStringLiteral(
                 "FAIL!  : Sobra::respostaNaoUsada\\(\\) 1 message-box answer\\(s\\) queued and never asked for"))),
             qPrintable(out));
    QVERIFY2(out.contains(QRegularExpression(
                 QStringLiteral("FAIL!  : Sobra::nomeNaoUsado\\(\\) 1 file name\\(s\\) queued and never asked for"))),
             qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("PASS   : Sobra::tudoUsado()")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("the last test left 1 message-box answer(s) and 0 file name(s) unused")),
             qPrintable(out));
  }
};

FRUMENTO_TEST_MAIN(TstFilas)
#include "tst_filas.moc"
