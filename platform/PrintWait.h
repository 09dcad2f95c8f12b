#pragma once

#include <QByteArray>
#include <QString>

#include "platform/TicketPrinter.h"

// A ticket sent from a thread of its own. A printer that stops taking the
// bytes (offline, out of paper) leaves the screen painting and the window
// manager answered, with a sign that the printer is being waited for, until
// the print ends or its time-out does; the keys and clicks given meanwhile
// wait and come after it, in their order, so that nothing of the window runs
// in the middle of the step that prints.
namespace PrintWait {

TicketPrinter::Result print(const QString& printer, const QByteArray& bytes, const QString& programFolder);

// A print that takes longer shows the sign.
constexpr int kSignMs = 300;

}  // namespace PrintWait
