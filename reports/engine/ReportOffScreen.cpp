/*
 * Opens a read connection to the program's database file on the worker thread, then runs the work
 * there.
 */
#include "reports/engine/ReportOffScreen.h"

#include "core/ReportReadConnection.h"
#include "platform/OffGuiThread.h"

void reportOffScreen(const std::function<void()>& work) {
  const QString file = ReportReadConnection::programFile();
  runOffGuiThread([&work, &file] {
    // Held until work returns, so the connection stays open for all of the work's reads.
    const ReportReadConnection own(file);
    work();
  });
}
