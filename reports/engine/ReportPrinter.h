#pragma once

#include <QImage>
#include <QString>

#include "reports/engine/ReportPages.h"

class QPainter;
class QPrinter;

// Paints laid-out pages with QPainter: on the screen's page pictures, on a
// printer, and into a PDF file.
class ReportPrinter {
 public:
  // Paints one page on a painter whose device is the paper, at the
  // device's own resolution (the painter's origin is the paper's corner).
  static void paintPage(QPainter& painter, const ReportPages& pages, int index);
  // A page drawn at dpi dots per inch on white.
  static QImage pageImage(const ReportPages& pages, int index, int dpi);

  // Prints every page on the printer, laid out again for its paper and
  // turned to the report's orientation. False when the printer refused.
  static bool print(const ReportLayout& report, QPrinter* printer);
  // Writes the report to a PDF file on A4. False when the file could not be
  // written.
  static bool writePdf(const ReportLayout& report, const QString& file);
};
