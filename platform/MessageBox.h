#pragma once

#include <QList>
#include <QString>

class QWidget;

// Message boxes chosen by a style number, so each call site states its
// buttons and icon in one value:
//   0 OK only, 16 critical, 32 question, 48 exclamation, 64 information,
//   plus 4 for Yes/No buttons (36 = Yes/No + question, 68 = Yes/No + information).
// A box without a title shows the program's title.
//
// Tests switch to scripted mode: nothing is shown, every box is recorded, and
// questions take the answers queued with setNextAnswer (No when none is queued).
class MessageBox {
 public:
  enum Answer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };
  enum Style {
    OkOnly = 0,
    YesNo = 4,
    Critical = 16,
    Question = 32,
    Exclamation = 48,
    Information = 64,
  };

  struct Shown {
    QString text;
    int style = 0;
    QString title;  // as shown: the program's title when none was given
  };

  static int show(const QString& text, int style = 0, const QString& title = QString(), QWidget* parent = nullptr);

  // Nobody is there to answer (the program ends on a signal or a log-out):
  // a box is written to the error output instead, and takes the first
  // answer (OK, or No to a question) at once; so do the boxes shown when
  // this is switched on.
  static void setUnattended(bool on);

  // A box still waiting for its answer that shows `text` shows `newText`
  // instead: news of the same kind join the box on the screen rather than
  // pile a second one over it. False when no such box is open (in scripted
  // mode a box is open while the hook runs).
  static bool retext(const QString& text, const QString& newText);
  static bool unattended();

  static void setProgramTitle(const QString& title);
  static QString programTitle();

  // Scripted mode for tests.
  static void setScripted(bool on);
  static bool scripted();
  static void setNextAnswer(int answer);
  static QList<Shown> shown();
  static QList<Shown> takeShown();
  // Answers queued and not yet taken by a box.
  static int pendingAnswers();
  // Forgets the boxes shown and the answers queued; answers dropped unused
  // are first reported to the handler set here (tests fail on them).
  static void clear();
  static void setUnusedAnswersHandler(void (*handler)(int count));
  // Called whenever a box is shown in scripted mode, before it returns.
  static void setHook(void (*hook)(const Shown&));
};
