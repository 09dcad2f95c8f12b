#pragma once

#include <QStringList>

#include "reports/engine/ReportLayout.h"

class QFont;
class QPaintDevice;

// How a field's text is set in its box. The system puts its own font in
// place of a named one that is missing, and that font may be wider than
// the one the box was drawn for: a text never loses characters to its box,
// it is broken into lines where the field may grow, and set smaller where
// it still does not fit.

// The font of a report text, as painted.
QFont reportQFont(const ReportFont& font, double pointSize);

// The lines of a field's text in a box widthTwips wide: broken at its line
// breaks (reportLines) and, when it wraps, between words wherever a line is
// wider than the box. A word wider than the box is not broken.
QStringList reportFieldLines(const QString& text, const ReportFont& font, int widthTwips, bool wraps);

// The point size at which every line fits width device pixels when painted
// on device: the font's own size when they fit, smaller otherwise.
double reportFittingSize(const QStringList& lines, const ReportFont& font, double width, QPaintDevice* device);
