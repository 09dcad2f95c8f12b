#pragma once

// What every test program shares, widget-free: the per-process set-up, the
// folders the test was built from, files, the test sound server. The tests
// of the main program's logic link only this (and no widget).

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtTest>
#include <optional>

// How long a test waits at most for an event that it does not time itself.
// The suite runs its tests side by side on CI machines that are busy besides
// (two cores, load 30): there an event that comes in milliseconds on a quiet
// machine may take many seconds. A wait ends as soon as its event comes; the
// bound only turns a hang into a failure.
constexpr int kTestWaitMs = 30000;

// Waits until a process the test started has ended, however long a busy
// machine makes it take (a reader of a 40,000-row workbook, a compiler):
// Qt Test's per-function watchdog ends one that hangs, and names the
// function. False when it could not be started.
inline bool processEnds(QProcess& p) { return p.waitForFinished(-1); }

// Qt's QTRY_* without a time-out wait 5 s: every test gets the bound above.
#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#undef QTRY_COMPARE_EQ
#undef QTRY_COMPARE_NE
#undef QTRY_COMPARE_LT
#undef QTRY_COMPARE_LE
#undef QTRY_COMPARE_GT
#undef QTRY_COMPARE_GE
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, kTestWaitMs)
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, kTestWaitMs)
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, kTestWaitMs)
#define QTRY_COMPARE_EQ(left, right) QTRY_COMPARE_EQ_WITH_TIMEOUT(left, right, kTestWaitMs)
#define QTRY_COMPARE_NE(left, right) QTRY_COMPARE_NE_WITH_TIMEOUT(left, right, kTestWaitMs)
#define QTRY_COMPARE_LT(left, right) QTRY_COMPARE_LT_WITH_TIMEOUT(left, right, kTestWaitMs)
#define QTRY_COMPARE_LE(left, right) QTRY_COMPARE_LE_WITH_TIMEOUT(left, right, kTestWaitMs)
#define QTRY_COMPARE_GT(left, right) QTRY_COMPARE_GT_WITH_TIMEOUT(left, right, kTestWaitMs)
#define QTRY_COMPARE_GE(left, right) QTRY_COMPARE_GE_WITH_TIMEOUT(left, right, kTestWaitMs)

// Per-process set-up of every test program: private configuration folders
// and session files, the program's names.
void initCoreTestEnvironment();
// A set-up that the test environment runs first (the main program's tests
// register their windows with it).
void setTestProgramSetUp(void (*preparo)());

// The source and build folders the test program was built from (compiled
// in, so that a test started by hand finds them too).
QString testSourceDir();
QString testBinaryDir();

// Copies a program of a program folder of the build to copy, with a link to
// that folder's libraries beside it (programs find ours relative to
// themselves); false when either fails.
bool copyProgram(const QString& built, const QString& copy);

// A file's bytes (empty when it cannot be read) and writing them.
QByteArray bytesOf(const QString& file);
void writeFile(const QString& file, const QByteArray& bytes);

// pactl run against the test sound server: its answer, trimmed, or nullopt
// when it failed.
std::optional<QString> pactl(const QStringList& args);

#define FRUMENTO_CORE_TEST_MAIN(TestObject) \
  int main(int argc, char** argv) {         \
    initCoreTestEnvironment();              \
    QCoreApplication app(argc, argv);       \
    TestObject tc;                          \
    QTEST_SET_MAIN_SOURCE_PATH              \
    return QTest::qExec(&tc, argc, argv);   \
  }
