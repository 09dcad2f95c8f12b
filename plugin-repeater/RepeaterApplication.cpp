/*
 * Catches exceptions thrown while Qt delivers an event and hands their message and class name to
 * the tray window's handler, so the event loop goes on running.
 */
#include "plugin-repeater/RepeaterApplication.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "plugin-repeater/AcmCodecs.h"
#include "plugin-repeater/TrayWindow.h"
#include "plugin-repeater/ZeltoRepeater.h"

namespace {

QString className(const std::exception& e) {
  int status = 0;
  // The dynamic type's name is demangled; when that fails the mangled name stands, and free()
  // accepts the null buffer a failed call leaves.
  char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
  const QString out = status == 0 && name ? QString::fromLatin1(name) : QString::fromLatin1(typeid(e).name());
  std::free(name);
  return out;
}

}  // namespace

bool RepeaterApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const RepeaterError& e) {
    report(e.message(), QStringLiteral("RepeaterError"));
  } catch (const QVX_Error& e) {
    report(e.message(), e.className());
  } catch (const std::exception& e) {
    report(QString::fromLocal8Bit(e.what()), className(e));
  }
  // An event whose delivery threw is reported as not handled.
  return false;
}

void RepeaterApplication::report(const QString& message, const QString& cls) {
  // With no tray window set the exception is dropped unreported.
  if (tray) tray->handleException(message, cls);
}
