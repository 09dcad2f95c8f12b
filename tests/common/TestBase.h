#pragma once

// What every test program shares, with or without the main program: the
// per-process set-up, scripted boxes and choosers, typing, texts shown.

#include <QApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtTest>

#include "platform/MessageBox.h"
#include "tests/common/TestCore.h"

// Per-process set-up of every test program with windows: the widget-free
// one, scripted message boxes and file dialogs, the icon theme.
void initTestEnvironment();
// What a test program returns: a failure when answers or file names were
// left queued by the last test.
int finishTests(int qtestResult);

// Types text into a widget key by key, as a user would; unlike
// QTest::keyClicks it takes any character (accented letters, "ç").
void typeText(QWidget* widget, const QString& text);
// A key as the application delivers it: to the control with the focus,
// else to the active window.
void tecla(int key, Qt::KeyboardModifiers mod = Qt::NoModifier);
// The name of the control with the keyboard; empty when none has it.
QString focado();
// Text that reaches the widget whole, without keys: pasted from the
// clipboard with Ctrl+V, or committed by an input method (dead keys,
// compose, a character picker).
void pasteText(QWidget* widget, const QString& text);
void commitText(QWidget* widget, const QString& text);

// The texts of the boxes shown.
QStringList textos(const QList<MessageBox::Shown>& boxes);
// Every text a window shows: labels, buttons, group titles, check boxes and
// boxes, in the order of the window's children.
QStringList textosDaJanela(const QWidget* janela);

// Fails the running test when a message-box answer or a file name was
// queued and never asked for, and forgets them. Called when a test's
// program folder goes and after the last test.
void verificaFilasUsadas();

// Tests of what a window manager does run their scenario again as a child
// of the test program, on the display the test runner starts with one
// (FRUMENTO_TEST_WM_DISPLAY); the other tests stay offscreen. True when
// this process is that child.
bool isWmScenario();
// Runs the child and waits for it; false when it could not run or failed.
// output: what it printed (or why it could not run).
bool runWmScenario(QByteArray& output);

// main() of such a test program: Scenario in the child, Test (which calls
// runWmScenario) in the parent.
#define FRUMENTO_WM_TEST_MAIN(Scenario, Test)                 \
  int main(int argc, char** argv) {                           \
    initTestEnvironment();                                    \
    QApplication app(argc, argv);                             \
    QTEST_SET_MAIN_SOURCE_PATH                                \
    if (isWmScenario()) {                                     \
      Scenario cenario;                                       \
      return finishTests(QTest::qExec(&cenario, argc, argv)); \
    }                                                         \
    Test tc;                                                  \
    return finishTests(QTest::qExec(&tc, argc, argv));        \
  }

#define FRUMENTO_TEST_MAIN(TestObject)            \
  int main(int argc, char** argv) {               \
    initTestEnvironment();                        \
    QApplication app(argc, argv);                 \
    TestObject tc;                                \
    QTEST_SET_MAIN_SOURCE_PATH                    \
    const int rc = QTest::qExec(&tc, argc, argv); \
    return finishTests(rc);                       \
  }
