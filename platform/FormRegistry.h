#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "platform/WindowNames.h"

// The collection of loaded windows, in the order they were loaded. Each
// window class is reached through one global instance that is created on
// first use (see globalForm) and forgotten when the window unloads.
class FormRegistry {
 public:
  static QList<QWidget*> openForms();
  static void add(QWidget* form);
  static void remove(QWidget* form);
  // First loaded window, from index 0 up, whose object name equals name exactly.
  [[nodiscard]] static QWidget* find(WindowName name);

  // Windows are reached by name through factories that return their global
  // instance, so that a window can open another without knowing its class.
  using Factory = std::function<QWidget*()>;
  static void registerFactory(WindowName name, Factory factory);
  [[nodiscard]] static bool hasFactory(WindowName name);
  // The global instance of the named window, loaded when it is not; nullptr
  // when no window of that name exists in the program.
  [[nodiscard]] static QWidget* instance(WindowName name);

  // Shows a window modally (returns when it has closed) or not (brought
  // to the front).
  static void show(QWidget* window, bool modal);
  // The named window, loaded and shown; false when the program has no
  // window of that name.
  [[nodiscard]] static bool show(WindowName name, bool modal);
};

// The global instance held in slot, created when there is none.
// A window that has unloaded (and waits for its deletion) counts as gone.
template <class T>
T* globalForm(QPointer<T>& slot) {
  if (!slot || slot->property("frumento_unloaded").toBool()) slot = new T();
  return slot.data();
}

// The global instance when it is loaded, else nullptr; never creates one.
template <class T>
T* loadedForm(const QPointer<T>& slot) {
  return (slot && !slot->property("frumento_unloaded").toBool()) ? slot.data() : nullptr;
}
