/*
 * Routes the open, save and folder choosers through takeScripted, which answers from a queue of
 * names whenever scripting is on or a name is queued, and otherwise falls through to Qt's own
 * dialog. setNextFileName fills the queue and setScripted switches scripting; pending and clear
 * report or drop the names not yet taken.
 */
#include "platform/FileDialog.h"

#include <QFileDialog>
#include <QQueue>

namespace {
bool g_fileScripted = false;
QQueue<QString> g_names;

bool takeScripted(QString* out) {
  // With scripting on and the queue empty an empty name comes back, which callers read as a
  // cancelled dialog; queued names are answered even with scripting off.
  if (!g_fileScripted && g_names.isEmpty()) return false;
  *out = g_names.isEmpty() ? QString() : g_names.dequeue();
  return true;
}
}  // namespace

QString FileDialog::getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter) {
  QString name;
  if (takeScripted(&name)) return name;
  return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString FileDialog::getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter) {
  QString name;
  if (takeScripted(&name)) return name;
  return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString FileDialog::getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir) {
  QString name;
  if (takeScripted(&name)) return name;
  return QFileDialog::getExistingDirectory(parent, caption, dir);
}

void FileDialog::setNextFileName(const QString& name) { g_names.enqueue(name); }
void FileDialog::setScripted(bool on) { g_fileScripted = on; }
int FileDialog::pending() { return int(g_names.size()); }
int FileDialog::clear() {
  const int unused = int(g_names.size());
  g_names.clear();
  return unused;
}
