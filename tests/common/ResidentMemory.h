#pragma once

#include <malloc.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QList>

#include "reports/engine/ReportPrinter.h"

// The process's resident memory now, in MB; -1 when the system does not say.
inline double residentMb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly))
    for (const QByteArray& linha : status.readAll().split('\n'))
      if (linha.startsWith("VmRSS:")) return linha.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return -1;
}

// Whether resident figures tell what our heap gives back: AddressSanitizer
// keeps freed memory in its quarantine, and neither sanitizer's allocator
// is the C library's.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kHeapFiguresTell = false;
#else
inline constexpr bool kHeapFiguresTell = true;
#endif

// The program's heap policy (which keeps freed blocks in the heap for the
// next print) set, what waits for deletion deleted and freed memory given
// back: figures from here on are the test's own.
inline void startFromAQuietHeap() {
  ReportPrinter::keepPageBuffers();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  malloc_trim(0);
}
