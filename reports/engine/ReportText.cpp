#include "reports/engine/ReportText.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Measured at 1440 dots per inch, a pixel is a twip; at that size hinting
// moves no glyph by a visible amount.
constexpr int kTextTwipsPerInch = 1440;

// A font measured in twips, with the widths of its Latin-1 letters as they
// are asked for. Metrics are costly to make and a report uses a handful of
// fonts.
struct FonteTwips {
  explicit FonteTwips(const QFont& f) : fm(f, reportMetricDevice(kTextTwipsPerInch)) { letras.fill(-1); }
  QFontMetricsF fm;
  std::array<double, 256> letras;
};

// Asked for by every field of every row: found by comparing the fonts
// themselves, the last one asked for first.
std::shared_ptr<FonteTwips> twipMetrics(const ReportFont& font) {
  thread_local std::vector<std::pair<ReportFont, std::shared_ptr<FonteTwips>>> cache;
  thread_local std::size_t last = 0;
  if (last < cache.size() && cache[last].first == font) return cache[last].second;
  for (std::size_t i = 0; i < cache.size(); ++i)
    if (cache[i].first == font) {
      last = i;
      return cache[i].second;
    }
  if (cache.size() > 64) cache.clear();
  cache.emplace_back(font, std::make_shared<FonteTwips>(reportQFont(font, font.pointSize)));
  last = cache.size() - 1;
  return cache.back().second;
}

}  // namespace

QPaintDevice* reportMetricDevice(int dpi) {
  static std::mutex lock;
  static std::map<int, QImage> devices;
  const std::lock_guard<std::mutex> hold(lock);
  auto it = devices.find(dpi);
  if (it == devices.end()) it = devices.emplace(dpi, reportImage(QSize(1, 1), dpi)).first;
  return &it->second;
}

QImage reportImage(const QSize& dots, int dpi) {
  QImage image(dots, QImage::Format_RGB32);
  const int dotsPerMeter = qRound(dpi / 0.0254);
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
  return image;
}

QFont reportQFont(const ReportFont& font, double pointSize) {
  QFont f(font.family);
  f.setPointSizeF(pointSize);
  f.setBold(font.bold);
  // Glyphs keep the widths they were measured with, at any resolution.
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

double reportSpaceTwips(const ReportFont& font) { return twipMetrics(font)->fm.horizontalAdvance(u' '); }

namespace {

// The width of a line at the font's size, in twips. Most lines are far
// narrower than their box: the sum of their letters' widths (kerning only
// narrows a line) tells so without laying the line out.
class Medida {
 public:
  explicit Medida(const ReportFont& font) : m_fonte(twipMetrics(font)) {}
  bool cabe(const QString& line, double width) const {
    double soma = 0;
    for (const QChar c : line) soma += letra(c);
    return soma <= width || largura(line) <= width;
  }
  double largura(const QString& line) const { return m_fonte->fm.horizontalAdvance(line); }

 private:
  double letra(QChar c) const {
    if (c.unicode() >= 256) return m_fonte->fm.horizontalAdvance(c);
    double& w = m_fonte->letras[c.unicode()];
    if (w < 0) w = m_fonte->fm.horizontalAdvance(c);
    return w;
  }
  std::shared_ptr<FonteTwips> m_fonte;
};

// A line that does not fit at the font's size: its size when one down to
// the least fits, else nothing.
std::optional<double> menor(const Medida& m, const QString& line, const ReportFont& font, int width) {
  const double w = m.largura(line);
  if (w * kReportMinimumScale > width) return std::nullopt;
  // The width of text is proportional to its size when nothing is hinted;
  // a hair less keeps rounding inside the box.
  return std::max(font.pointSize * kReportMinimumScale, font.pointSize * width / w * 0.998);
}

// A word wider than the box, broken between letters into pieces that fit.
QStringList letras(const Medida& m, const QString& word, int width) {
  QStringList out;
  QString atual;
  for (const QChar c : word) {
    if (!atual.isEmpty() && !m.cabe(atual + c, width)) {
      out << atual;
      atual.clear();
    }
    atual += c;
  }
  if (!atual.isEmpty()) out << atual;
  return out;
}

}  // namespace

QList<ReportLine> reportFieldLines(const QString& text, const ReportFont& font, int widthTwips, ReportFit fit) {
  const QStringList lines = reportLines(text);
  QList<ReportLine> out;
  if (widthTwips <= 0 || font.pointSize <= 0) {
    for (const QString& l : lines) out.append({l, font.pointSize});
    return out;
  }
  const Medida m(font);
  const double inteiro = font.pointSize;
  // A piece of a broken line: at its size, smaller, or between letters.
  const auto peca = [&](const QString& p) {
    if (m.cabe(p, widthTwips)) {
      out.append({p, inteiro});
    } else if (const auto s = menor(m, p, font, widthTwips)) {
      out.append({p, *s});
    } else {
      for (const QString& l : letras(m, p, widthTwips)) out.append({l, inteiro});
    }
  };
  for (const QString& line : lines) {
    if (m.cabe(line, widthTwips)) {
      out.append({line, inteiro});
      continue;
    }
    if (fit != ReportFit::WordWrap) {
      if (const auto s = menor(m, line, font, widthTwips)) {
        out.append({line, *s});
        continue;
      }
    }
    if (fit == ReportFit::Cut) {
      const double menorTamanho = inteiro * kReportMinimumScale;
      ReportFont f = font;
      f.pointSize = menorTamanho;
      out.append({twipMetrics(f)->fm.elidedText(line, Qt::ElideRight, widthTwips), menorTamanho});
      continue;
    }
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString current;
    for (const QString& w : line.split(blanks, Qt::SkipEmptyParts)) {
      const QString joined = current.isEmpty() ? w : current + u' ' + w;
      if (current.isEmpty() || m.cabe(joined, widthTwips)) {
        current = joined;
      } else {
        peca(current);
        current = w;
      }
    }
    peca(current);
  }
  return out;
}
