/*
 * Installs one keeper as the application's event and native event filter at startup; the guards
 * and queries forward to it and do nothing without one.
 */
#include "platform/TypeAhead.h"

#include <QCoreApplication>
#include <QPointer>

#include "platform/KeyRepeat.h"
#include "platform/TypeAheadKeeper.h"

namespace {

// A QPointer, so once the keeper goes with the application the guards and queries find none.
QPointer<TypeAheadKeeper> g_keeper;

void installKeeperOnce() {
  if (!qApp || g_keeper) return;
  g_keeper = new TypeAheadKeeper(qApp);
  qApp->installEventFilter(g_keeper);
  qApp->installNativeEventFilter(g_keeper);
  // After the keeper, so as to read the server's keys before it re-dates them.
  KeyRepeat::install();
}

}  // namespace

namespace TypeAhead {

Unbidden::Unbidden() {
  if (g_keeper) g_keeper->unbiddenBegins();
}

Unbidden::~Unbidden() {
  if (g_keeper) g_keeper->unbiddenEnds();
}

Waiting::Waiting() {
  if (g_keeper) g_keeper->waitingBegins();
}

Waiting::~Waiting() {
  if (g_keeper) g_keeper->waitingEnds();
}

bool keepingTyping() { return g_keeper && g_keeper->keeping(); }

bool typing() { return g_keeper && g_keeper->typing(); }

}  // namespace TypeAhead

Q_COREAPP_STARTUP_FUNCTION(installKeeperOnce)
