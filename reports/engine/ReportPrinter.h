#pragma once

#include <QImage>
#include <QString>
#include <functional>

#include "reports/engine/ReportPages.h"

class QPainter;
class QPrinter;

// Hears how a print or export goes: while the pages are laid out, total is
// -1 and done the pages laid out so far; then done counts the pages
// painted of total. Returning false stops the job.
using ReportProgress = std::function<bool(int done, int total)>;

// Paints laid-out pages with QPainter, on the screen's page pictures and on
// a printer, and writes them to a PDF file of its own (ReportPdf).
class ReportPrinter {
 public:
  // The heap policy of a program that prints, set once at its start
  // (before any thread). Qt's PDF engine, which a print job goes through,
  // compresses every page through buffers of megabytes that it takes and
  // frees again. By default glibc maps such blocks apart, or hands them back
  // from the top of the heap, and faults them in anew for the next page:
  // ten times the page faults and twice the time of a long print. Blocks up
  // to 32 MB come from the heap, and 64 MB are kept spare at its top, for
  // the whole run (glibc no longer moves its mapping threshold itself).
  static void keepPageBuffers();
  // Hands the heap's free pages back to the system, wherever they lie in
  // it: with the policy above the heap keeps what a report of millions of
  // rows held (hundreds of MB) once its preview is closed.
  static void returnFreePages();

  // Paints one page on a painter whose device is the paper, at the
  // device's own resolution (the painter's origin is the paper's corner).
  static void paintPage(QPainter& painter, const ReportPages& pages, int index);
  // A page drawn at dpi dots per inch on white.
  static QImage pageImage(const ReportPages& pages, int index, int dpi);

  // Prints every page on the printer, laid out again for its paper and
  // turned to the report's orientation. False when the printer refused or
  // progress stopped the job (which is then aborted).
  static bool print(const ReportLayout& report, QPrinter* printer, const ReportProgress& progress = {});
  // Writes the report to a PDF file on A4. False when the file could not be
  // written or progress stopped the job; either way no part of the new file
  // is left, and a file already there is kept as it was.
  static bool writePdf(const ReportLayout& report, const QString& file, const ReportProgress& progress = {});
};
