/*
 * Keeps the loaded windows as guarded pointers in load order, and a name-to-factory map, both held
 * in function-local statics. Entries whose window was deleted are pruned before listing, adding or
 * searching, so that openForms and find hand out no dangling pointer. Showing by name asks the
 * factory for the instance and then shows it modally through showModal, exec or application
 * modality, or brings it to the front.
 */
#include "platform/FormRegistry.h"

#include <QDialog>
#include <QHash>

#include "platform/Form.h"

namespace {
QList<QPointer<QWidget>>& forms() {
  static QList<QPointer<QWidget>> list;
  return list;
}

QHash<QString, FormRegistry::Factory>& factories() {
  static QHash<QString, FormRegistry::Factory> map;
  return map;
}

void prune() {
  forms().removeIf([](const QPointer<QWidget>& p) { return p.isNull(); });
}
}  // namespace

QList<QWidget*> FormRegistry::openForms() {
  prune();
  QList<QWidget*> out;
  for (const auto& p : forms()) out.append(p.data());
  return out;
}

void FormRegistry::add(QWidget* form) {
  prune();
  // A window already listed is not added again, so it keeps the place of its first add.
  for (const auto& p : forms())
    if (p == form) return;
  forms().append(form);
}

void FormRegistry::remove(QWidget* form) {
  forms().removeIf([form](const QPointer<QWidget>& p) { return p.isNull() || p == form; });
}

QWidget* FormRegistry::find(WindowName name) {
  if (name.isNull()) return nullptr;
  prune();
  for (const auto& p : forms())
    if (p->objectName() == name.latin1()) return p.data();
  return nullptr;
}

void FormRegistry::registerFactory(WindowName name, Factory factory) {
  // A null name is ignored, and a second registration under the same name replaces the first.
  if (!name.isNull()) factories().insert(name.toString(), std::move(factory));
}

bool FormRegistry::hasFactory(WindowName name) { return factories().contains(name.toString()); }

QWidget* FormRegistry::instance(WindowName name) {
  const auto it = factories().constFind(name.toString());
  return it == factories().constEnd() ? nullptr : (*it)();
}

void FormRegistry::show(QWidget* w, bool modal) {
  if (modal) {
    if (auto* f = qobject_cast<Form*>(w)) {
      f->showModal();
      return;
    }
    if (auto* d = qobject_cast<QDialog*>(w)) {
      d->exec();
      return;
    }
    // A widget that is neither a Form nor a dialog is made application-modal and then shown like a
    // non-modal one.
    w->setWindowModality(Qt::ApplicationModal);
  }
  w->show();
  w->raise();
  w->activateWindow();
}

bool FormRegistry::show(WindowName name, bool modal) {
  QWidget* w = instance(name);
  if (!w) return false;
  show(w, modal);
  return true;
}
