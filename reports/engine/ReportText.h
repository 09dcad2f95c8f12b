#pragma once

#include <QList>
#include <QString>

#include "reports/engine/ReportLayout.h"

class QFont;
class QImage;
class QSize;
class QPaintDevice;

// How a field's text is set in its box. The system puts its own font in
// place of a named one that is missing, and that font may be wider than
// the one the box was drawn for. A line that does not fit is set smaller,
// but never below kReportMinimumScale of its font, where print stops being
// readable; past that it goes on further lines of its band or, where it has
// none, is cut with an ellipsis. Each line is set on its own: one long value
// changes only its own line.

// The least size of a text against its font's.
constexpr double kReportMinimumScale = 0.7;

// What a line too wide for its box becomes.
enum class ReportFit {
  WordWrap,  // broken between words at its font's size (a field that wraps)
  Wrap,      // set smaller as far as the least size, then broken onto more lines
  Cut,       // set smaller as far as the least size, then cut with "…"
};

// One printed line: its text and the size it is set in.
struct ReportLine {
  QString text;
  double pointSize = 0;
  bool operator==(const ReportLine&) const = default;
};

// A device that only measures text, at dpi dots per inch; kept for good.
QPaintDevice* reportMetricDevice(int dpi);
// An image of that many dots at dpi dots per inch, not filled.
QImage reportImage(const QSize& dots, int dpi);

// The font of a report text, as painted.
QFont reportQFont(const ReportFont& font, double pointSize);

// The width of a blank in the font, in twips: the least gap kept between
// two texts side by side.
double reportSpaceTwips(const ReportFont& font);

// The lines of a field's text as printed in a box widthTwips wide, measured
// in twips (the same on every device): broken at its line breaks
// (reportLines), then each line at its font's size when it fits, else as fit
// says. Where a text is broken, a word wider than the box is set smaller as
// far as the least size, and broken between letters past that.
QList<ReportLine> reportFieldLines(const QString& text, const ReportFont& font, int widthTwips, ReportFit fit);
