#include "reports/engine/ReportText.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <memory>

namespace {

// Measured at 1440 dots per inch, a pixel is a twip; at that size hinting
// moves no glyph by a visible amount.
constexpr int kTwipsPerInch = 1440;

const QPaintDevice* twipDevice() {
  static const QImage device = [] {
    QImage i(1, 1, QImage::Format_RGB32);
    const int dotsPerMeter = qRound(kTwipsPerInch / 0.0254);
    i.setDotsPerMeterX(dotsPerMeter);
    i.setDotsPerMeterY(dotsPerMeter);
    return i;
  }();
  return &device;
}

// Metrics are costly to make and a report uses a handful of fonts.
const QFontMetricsF& twipMetrics(const ReportFont& font) {
  thread_local QHash<QString, std::shared_ptr<QFontMetricsF>> cache;
  const QString key = font.family + u'|' + QString::number(font.pointSize) + (font.bold ? u'b' : u'r');
  auto it = cache.constFind(key);
  if (it == cache.constEnd()) {
    if (cache.size() > 64) cache.clear();
    it = cache.insert(key, std::make_shared<QFontMetricsF>(reportQFont(font, font.pointSize),
                                                           const_cast<QPaintDevice*>(twipDevice())));
  }
  return **it;
}

}  // namespace

QFont reportQFont(const ReportFont& font, double pointSize) {
  QFont f(font.family);
  f.setPointSizeF(pointSize);
  f.setBold(font.bold);
  // Glyphs keep the widths they were measured with, at any resolution.
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

QStringList reportFieldLines(const QString& text, const ReportFont& font, int widthTwips, bool wraps) {
  const QStringList lines = reportLines(text);
  if (!wraps || widthTwips <= 0) return lines;
  const QFontMetricsF& fm = twipMetrics(font);
  QStringList out;
  for (const QString& line : lines) {
    // Most lines are far narrower than their box: no need to measure them.
    if (line.size() * fm.maxWidth() <= widthTwips || fm.horizontalAdvance(line) <= widthTwips) {
      out.append(line);
      continue;
    }
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = line.split(blanks, Qt::SkipEmptyParts);
    QString current;
    for (const QString& w : words) {
      const QString joined = current.isEmpty() ? w : current + u' ' + w;
      if (current.isEmpty() || fm.horizontalAdvance(joined) <= widthTwips) {
        current = joined;
      } else {
        out.append(current);
        current = w;
      }
    }
    out.append(current);
  }
  return out;
}

double reportFittingSize(const QStringList& lines, const ReportFont& font, double width, QPaintDevice* device) {
  double size = font.pointSize;
  if (width <= 0 || size <= 0) return size;
  // The width of text is nearly proportional to its size; a few rounds
  // settle what rounding on the device adds.
  for (int round = 0; round < 6; ++round) {
    const QFontMetricsF fm(reportQFont(font, size), device);
    double widest = 0;
    for (const QString& l : lines) widest = std::max(widest, fm.horizontalAdvance(l));
    if (widest <= width) return size;
    size = std::max(0.5, size * width / widest * 0.995);
  }
  return size;
}
