#pragma once

// What every test program shares, widget-free: the per-process set-up, the
// folders the test was built from, files, the test sound server. The tests
// of the main program's logic link only this (and no widget).

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QtTest>
#include <optional>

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
