// The test files of the windows of lines 3-4 and 5-6: the list, its player
// on the test sound server's output, and "Excluir", driven as a user would.
#include <QAudioDevice>
#include <QComboBox>
#include <QMediaDevices>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>
#include <cmath>
#include <optional>

#include "audio/Mp3Player.h"
#include "platform/Clock.h"
#include "plugin-repeater/CallRecorder.h"
#include "tests/common/TestBase.h"
#include "tests/plugin-repeater/PairRig.h"

namespace {

using State = Mp3Player::State;

// Which of play, pause and stop can be pressed.
QString buttons(const TFormA& f) {
  QString out;
  for (const QPushButton* b : {f.MediaPlay, f.MediaPause, f.MediaStop}) out += b->isEnabled() ? u'1' : u'0';
  return out;
}

}  // namespace

class TstTestFilePlayer : public QObject {
  Q_OBJECT
 private:
  QString m_module;

  // A test recording of `seconds` of a tone on the line (1 or 2) of the
  // window, made at `at`, stopped with "Parar"; its file.
  static QString record(PairRig& r, int line, double seconds, QTime at) {
    Clock::setFixed(QDateTime(QDate(2026, 12, 12), at));
    TFormA& f = *r.form;
    f.earlier[line - 1].btRecTest->click();
    CallRecorder* rec = r.pair->recorder(line);
    const QString file = rec->writerFile();
    const AudioFormat format{8000, 2};
    rec->captureStarting(format);
    std::vector<int16_t> frames(size_t(seconds * 8000) * 2);
    for (size_t i = 0; i < frames.size(); ++i) frames[i] = int16_t(4000 * std::sin(double(i / 2) * 0.3));
    rec->captureBuffer(frames.data(), int(frames.size() / 2), format, 0);
    f.earlier[line - 1].bsStopTestRec->click();
    return file;
  }

 private slots:
  void initTestCase() {
    initRepeaterTests();
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) QFAIL("no sound server: run the tests through `make test`");
    const std::optional<QString> module =
        pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
               QStringLiteral("sink_name=tst_testfileplayer_%1").arg(QCoreApplication::applicationPid())});
    QVERIFY(module);
    m_module = *module;
    QVERIFY(QTest::qWaitFor([] { return !QMediaDevices::defaultAudioOutput().isNull(); }, 10000));
  }
  void cleanupTestCase() {
    if (!m_module.isEmpty()) pactl({QStringLiteral("unload-module"), m_module});
  }
  void init() {
    MessageBox::clear();
    lineMonitor().firstRunMark = false;
  }
  void cleanup() { Clock::setFixed(QDateTime()); }

  void testStopOpensTheFile_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("line");
    QTest::newRow("line 4") << 1 << 2;
    QTest::newRow("line 5") << 2 << 1;
  }
  // "Parar" of a test recording lists its file, chooses it and opens it in
  // the player, which the keyboard then plays, pauses and stops.
  void testStopOpensTheFile() {
    QFETCH(int, index);
    QFETCH(int, line);
    PairRig r(index);
    TFormA& f = *r.form;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    Mp3Player* player = f.testFilePlayer();
    QCOMPARE(buttons(f), QStringLiteral("000"));
    const QString file = record(r, line, 2, QTime(14, 5, 33));
    QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("TEST-LINHA%1-14h05h33.mp3").arg(line));
    QCOMPARE(f.CBFileTestOut->count(), 1);
    QCOMPARE(f.CBFileTestOut->currentText(), file);
    QCOMPARE(player->fileName(), file);
    QCOMPARE(player->state(), State::Stopped);
    QVERIFY(std::abs(player->duration() - 2000) < 300);
    QCOMPARE(buttons(f), QStringLiteral("100"));

    // From the list, Tab reaches the player's buttons.
    f.PageControl1->setCurrentWidget(f.TabRecord);
    f.CBFileTestOut->setFocus();
    QCOMPARE(QApplication::focusWidget(), f.CBFileTestOut);
    QTest::keyClick(f.CBFileTestOut, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.MediaPlay);
    QTest::keyClick(f.MediaPlay, Qt::Key_Space);
    QCOMPARE(player->state(), State::Playing);
    QCOMPARE(buttons(f), QStringLiteral("011"));
    QVERIFY(QTest::qWaitFor([&] { return player->position() >= 300; }, kTestWaitMs));
    // The key that undoes it has the focus now.
    QCOMPARE(QApplication::focusWidget(), f.MediaPause);
    QTest::keyClick(f.MediaPause, Qt::Key_Space);
    QCOMPARE(player->state(), State::Paused);
    QCOMPARE(buttons(f), QStringLiteral("101"));
    QVERIFY(player->position() >= 300);
    QCOMPARE(QApplication::focusWidget(), f.MediaPlay);
    // The grey pause button is passed over.
    QTest::keyClick(f.MediaPlay, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.MediaStop);
    QTest::keyClick(f.MediaStop, Qt::Key_Space);
    QCOMPARE(player->state(), State::Stopped);
    QCOMPARE(player->position(), qint64(0));
    QCOMPARE(buttons(f), QStringLiteral("100"));
    f.hide();
  }

  void choosingAnEntry_data() {
    QTest::addColumn<bool>("playing");
    QTest::addColumn<bool>("chosenExists");
    QTest::addColumn<int>("state");  // Mp3Player::State afterwards
    QTest::addColumn<bool>("chosenOpen");
    QTest::newRow("playing, to a file") << true << true << int(State::Stopped) << true;
    QTest::newRow("playing, to a file deleted since") << true << false << int(State::Closed) << false;
    QTest::newRow("paused, to a file") << false << true << int(State::Stopped) << true;
  }
  // Choosing an entry stops and closes a playing player and opens the
  // chosen file when it is there.
  void choosingAnEntry() {
    QFETCH(bool, playing);
    QFETCH(bool, chosenExists);
    QFETCH(int, state);
    QFETCH(bool, chosenOpen);
    PairRig r(1);
    TFormA& f = *r.form;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    const QString first = record(r, 1, 1.5, QTime(14, 5, 33));
    const QString second = record(r, 2, 3, QTime(14, 6, 0));
    QCOMPARE(f.CBFileTestOut->count(), 2);
    Mp3Player* player = f.testFilePlayer();
    QCOMPARE(player->fileName(), second);
    f.MediaPlay->click();
    QVERIFY(QTest::qWaitFor([&] { return player->position() > 0; }, kTestWaitMs));
    if (!playing) f.MediaPause->click();
    if (!chosenExists) QVERIFY(QFile::remove(first));

    // The entry above, chosen with the keyboard.
    f.CBFileTestOut->setFocus();
    QTest::keyClick(f.CBFileTestOut, Qt::Key_Up);
    QCOMPARE(f.CBFileTestOut->currentText(), first);
    QCOMPARE(int(player->state()), state);
    QCOMPARE(player->fileName(), chosenOpen ? first : QString());
    QCOMPARE(player->position(), qint64(0));
    QCOMPARE(buttons(f), QString::fromLatin1(chosenOpen ? "100" : "000"));
    if (chosenOpen) {
      f.MediaPlay->click();
      QCOMPARE(player->state(), State::Playing);
    }
    f.hide();
  }

  // "Excluir" stops the player, deletes the chosen file, removes its entry
  // and clears the text, also while the file plays; a file that is already
  // gone keeps its entry.
  void deleteWhilePlaying() {
    PairRig r(2);
    TFormA& f = *r.form;
    f.show();
    const QString kept = record(r, 1, 1, QTime(14, 5, 33));
    const QString file = record(r, 1, 2, QTime(14, 7, 1));
    Mp3Player* player = f.testFilePlayer();
    f.MediaPlay->click();
    QVERIFY(QTest::qWaitFor([&] { return player->position() > 0; }, kTestWaitMs));
    f.Button3->click();
    QVERIFY(!QFileInfo::exists(file));
    QCOMPARE(player->state(), State::Closed);
    QCOMPARE(buttons(f), QStringLiteral("000"));
    QCOMPARE(f.CBFileTestOut->count(), 1);
    QCOMPARE(f.CBFileTestOut->itemText(0), kept);
    QCOMPARE(f.CBFileTestOut->currentText(), QString());
    QVERIFY(QFileInfo::exists(kept));

    f.CBFileTestOut->setCurrentIndex(0);
    QVERIFY(QFile::remove(kept));
    f.Button3->click();
    QCOMPARE(f.CBFileTestOut->count(), 1);
    QCOMPARE(f.CBFileTestOut->currentText(), kept);
    f.hide();
  }
};

FRUMENTO_TEST_MAIN(TstTestFilePlayer)
#include "tst_testfileplayer.moc"
