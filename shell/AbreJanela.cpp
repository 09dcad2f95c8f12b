/*
 * Looks the window up by name in FormRegistry; a Form or QDialog runs its own modal loop, anything
 * else is brought to the front.
 */
#include "shell/AbreJanela.h"

#include <QDialog>
#include <QWidget>

#include "platform/Form.h"
#include "platform/FormRegistry.h"

bool abreJanela(const QString& nome, bool modal) {
  QWidget* w = FormRegistry::instance(nome);
  if (!w) return false;
  if (modal) {
    if (auto* f = qobject_cast<Form*>(w)) {
      f->showModal();
      return true;
    }
    if (auto* d = qobject_cast<QDialog*>(w)) {
      d->exec();
      return true;
    }
    // Other widgets block the rest of the program but are shown without waiting, so the call
    // returns at once.
    w->setWindowModality(Qt::ApplicationModal);
  }
  w->show();
  w->raise();
  w->activateWindow();
  return true;
}
