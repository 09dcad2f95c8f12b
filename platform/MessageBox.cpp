/*
 * Shows a message box in one of three ways, chosen by module state: unattended mode logs it and
 * returns the first answer, scripted mode records it, runs the hook and takes a queued answer, and
 * otherwise a modal QMessageBox runs. Boxes still waiting are tracked, in g_abertas on screen and
 * in g_scriptedOpen when scripted, so that retext can rewrite one and setUnattended can dismiss
 * those on screen.
 */
#include "platform/MessageBox.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QQueue>

#include "platform/TitleRoom.h"

namespace {
QString g_title = QStringLiteral("Frumento");
bool g_scripted = false;
bool g_unattended = false;
QQueue<int> g_answers;
// Boxes on the screen now, waiting for a button (nested ones too).
QList<QPointer<QMessageBox>> g_abertas;

// The box stays in g_abertas only while exec runs; the spacer fills a new bottom row across every
// column, as wide as titleRoom gives for the box's font and title.
int espera(QMessageBox& mb) {
  // The title does not widen a box. (The box lays itself out again at each
  // change, so this comes last.)
  if (auto* grid = qobject_cast<QGridLayout*>(mb.layout()))
    grid->addItem(new QSpacerItem(titleRoom(mb.font(), mb.windowTitle()), 0), grid->rowCount(), 0, 1,
                  grid->columnCount());
  g_abertas.append(&mb);
  const int r = mb.exec();
  g_abertas.removeAll(&mb);
  return r;
}
QList<MessageBox::Shown> g_shown;
// Scripted boxes whose hook runs: open, as far as a test can tell.
QList<qsizetype> g_scriptedOpen;
void (*g_hook)(const MessageBox::Shown&) = nullptr;
void (*g_unused)(int) = nullptr;
}  // namespace

int MessageBox::show(const QString& text, int style, const QString& title, QWidget* parent) {
  // The low three bits name the buttons and the 0x70 bits the icon: 36 gives 36 & 7 = 4, Yes/No,
  // and 36 & 0x70 = 32, the question icon.
  const bool yesNo = (style & 7) == YesNo;
  const Shown box{text, style, title.isEmpty() ? g_title : title};
  if (g_unattended) {
    qWarning("%s: %s", qPrintable(box.title), qPrintable(text));
    return yesNo ? No : Ok;
  }
  if (g_scripted) {
    g_shown.append(box);
    // The record's index lets a retext from inside the hook change it; it is removed once the hook
    // returns, last in first out for nested boxes.
    g_scriptedOpen.append(g_shown.size() - 1);
    if (g_hook) g_hook(box);
    if (!g_scriptedOpen.isEmpty()) g_scriptedOpen.removeLast();
    // With no queued answer, a question gets No and anything else gets Ok, as in unattended mode.
    int answer = yesNo ? No : Ok;
    if (!g_answers.isEmpty()) answer = g_answers.dequeue();
    return answer;
  }

  QMessageBox mb(parent ? parent : QApplication::activeWindow());
  mb.setWindowTitle(box.title);
  mb.setText(text);
  switch (style & 0x70) {
    case Critical:
      mb.setIcon(QMessageBox::Critical);
      break;
    case Question:
      mb.setIcon(QMessageBox::Question);
      break;
    case Exclamation:
      mb.setIcon(QMessageBox::Warning);
      break;
    case Information:
      mb.setIcon(QMessageBox::Information);
      break;
    default:
      mb.setIcon(QMessageBox::NoIcon);
      break;
  }
  if (!yesNo) {
    mb.setStandardButtons(QMessageBox::Ok);
    espera(mb);
    return Ok;
  }
  QPushButton* sim = mb.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
  mb.addButton(QStringLiteral("&Não"), QMessageBox::NoRole);
  mb.setDefaultButton(sim);
  espera(mb);
  // Any outcome other than the Sim button counts as No, so a box dismissed by setUnattended
  // answers No.
  return mb.clickedButton() == sim ? Yes : No;
}

void MessageBox::setUnattended(bool on) {
  g_unattended = on;
  if (!on) return;
  // Boxes already shown take their first answer as a new one would.
  for (const QPointer<QMessageBox>& b : std::as_const(g_abertas)) {
    if (!b) continue;
    qWarning("%s: %s", qPrintable(b->windowTitle()), qPrintable(b->text()));
    // reject ends the box's exec, so its show call returns at once.
    b->reject();
  }
}
bool MessageBox::unattended() { return g_unattended; }

bool MessageBox::retext(const QString& text, const QString& newText) {
  for (const QPointer<QMessageBox>& b : std::as_const(g_abertas))
    if (b && b->text() == text) {
      b->setText(newText);
      b->adjustSize();
      return true;
    }
  for (qsizetype i : std::as_const(g_scriptedOpen))
    if (i < g_shown.size() && g_shown[i].text == text) {
      g_shown[i].text = newText;
      return true;
    }
  return false;
}
void MessageBox::setProgramTitle(const QString& title) { g_title = title; }
QString MessageBox::programTitle() { return g_title; }
void MessageBox::setScripted(bool on) { g_scripted = on; }
bool MessageBox::scripted() { return g_scripted; }
void MessageBox::setNextAnswer(int answer) { g_answers.enqueue(answer); }
QList<MessageBox::Shown> MessageBox::shown() { return g_shown; }
QList<MessageBox::Shown> MessageBox::takeShown() {
  QList<Shown> s;
  s.swap(g_shown);
  return s;
}
int MessageBox::pendingAnswers() { return int(g_answers.size()); }
void MessageBox::clear() {
  g_shown.clear();
  g_scriptedOpen.clear();
  const int unused = int(g_answers.size());
  g_answers.clear();
  // The count is taken before clearing so that the handler hears how many answers were dropped;
  // nothing is reported when none were.
  if (unused > 0 && g_unused) g_unused(unused);
}
void MessageBox::setUnusedAnswersHandler(void (*handler)(int count)) { g_unused = handler; }
void MessageBox::setHook(void (*hook)(const Shown&)) { g_hook = hook; }
