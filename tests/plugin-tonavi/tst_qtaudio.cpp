#include <QProcess>
#include <QtTest>
#include <fcntl.h>
#include <unistd.h>

#include "audio/QtAudioBackend.h"
#include "plugin-tonavi/DtmfSynth.h"
#include "tests/common/TestBase.h"

// Real capture through the sound server that `make test` starts, from a
// pipe source of this test's own.
class TestQtAudio : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir m_dir;
  QString m_module;

  // pactl's answer, or nullopt when it failed.
  std::optional<QString> pactl(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("pactl"), args);
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
  }

 private slots:
  void initTestCase() {
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) QFAIL("no sound server: run the tests through `make test`");
  }
  void cleanupTestCase() {
    if (!m_module.isEmpty()) pactl({QStringLiteral("unload-module"), m_module});
  }

  // Sound written into the input arrives whole; when the input is taken
  // away the source says so instead of waiting for sound forever.
  void recordsAndNoticesALostInput() {
    const QString fifo = m_dir.filePath(QStringLiteral("linha.fifo"));
    m_module = pactl({QStringLiteral("load-module"), QStringLiteral("module-pipe-source"), QStringLiteral("file=") + fifo,
                      QStringLiteral("source_name=tst_qtaudio_%1").arg(::getpid()), QStringLiteral("format=s16le"),
                      QStringLiteral("rate=11025"), QStringLiteral("channels=1")})
                   .value_or(QString());
    QVERIFY(!m_module.isEmpty());
    QtAudioBackend backend;
    backend.setSilenceLimit(1500);
    int id = -1;
    QTRY_VERIFY([&] {
      const auto devices = backend.devices();
      for (int i = 0; i < devices.size(); ++i)
        if (devices[i].name.contains(fifo) && devices[i].canRecord) id = i;
      return id >= 0;
    }());
    QString why;
    std::unique_ptr<AudioSource> source = backend.open(id, &why);
    QVERIFY2(source, qPrintable(why));
    std::atomic<qint64> bytes{0};
    std::atomic<int> errors{0};
    QVERIFY2(source->start([&](const char*, qint64 n) { bytes += n; }, [&](const QString&) { ++errors; }, &why),
             qPrintable(why));

    const std::vector<int16_t> tone = synthesizeDtmf(dtmfBurst(QStringLiteral("5"), 500, 0), DtmfSynthOptions());
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, tone.data(), tone.size() * 2), ssize_t(tone.size() * 2));
    ::close(fd);
    QTRY_COMPARE_WITH_TIMEOUT(bytes.load(), qint64(tone.size() * 2), 5000);
    QCOMPARE(errors.load(), 0);

    QVERIFY(pactl({QStringLiteral("unload-module"), m_module}));
    m_module.clear();
    QTRY_VERIFY_WITH_TIMEOUT(errors.load() >= 1, 5000);
    source->stop();
  }
};

FRUMENTO_TEST_MAIN(TestQtAudio)
#include "tst_qtaudio.moc"
