#include "reports/engine/ReportPrinter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTextLayout>
#include <cmath>
#include <deque>
#include <unordered_map>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "reports/engine/ReportText.h"

namespace {
constexpr double kTwipsPerInch = 1440.0;

QSize paperTwips(const QPageLayout& layout) {
  // Points are 20 twips.
  const QRectF r = layout.fullRectPoints();
  return QSize(qRound(r.width() * 20), qRound(r.height() * 20));
}

QPageLayout::Orientation orientationOf(const ReportLayout& r) {
  return r.orientation == ReportOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// The texts of a job as the device sets them. A long report prints the
// same dates, amounts and words on page after page: each is shaped once,
// and its width is known without shaping it again.
class PaintCache {
 public:
  PaintCache(QPaintDevice* device, Qt::LayoutDirection direction) : m_device(device), m_direction(direction) {}

  struct Font {
    ReportFont font;
    double size;
    QFont qfont;  // for the device
    double ascent;
  };
  const Font& font(const ReportFont& f, double size) {
    if (m_lastFont && m_lastFont->size == size && m_lastFont->font == f) return *m_lastFont;
    for (const Font& c : m_fonts)
      if (c.size == size && c.font == f) return *(m_lastFont = &c);
    // Sizes a device shrinks a line to are many; a job sees a handful else.
    if (m_fonts.size() > 64) clear();
    const QFont q(reportQFont(f, size), m_device);
    m_fonts.push_back({f, size, q, QFontMetricsF(q, m_device).ascent()});
    return *(m_lastFont = &m_fonts.back());
  }

  // A line of text: its one-line layout and its width, as
  // QFontMetricsF::horizontalAdvance gives it. Null for a text a layout
  // would not keep on one line (breaks, tabs): that is drawn as it comes.
  struct Text {
    QTextLayout layout;
    double width = 0;
  };
  const Text* text(const Font& font, const QString& s) {
    for (const QChar c : s)
      if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) return nullptr;
    // Most texts of a report come again; a number of each order does not.
    if (m_texts.size() > 8192) m_texts.clear();
    auto [it, added] = m_texts.try_emplace(Key{&font, s});
    Text& t = it->second;
    if (added) {
      t.layout.setText(s);
      t.layout.setFont(font.qfont);
      QTextOption o(Qt::AlignLeft | Qt::AlignAbsolute);
      o.setWrapMode(QTextOption::NoWrap);
      o.setTextDirection(m_direction);
      t.layout.setTextOption(o);
      t.layout.setCacheEnabled(true);
      t.layout.beginLayout();
      QTextLine line = t.layout.createLine();
      line.setLineWidth(1e6);
      t.layout.endLayout();
      t.width = line.horizontalAdvance();
    }
    return &t;
  }

 private:
  void clear() {
    m_texts.clear();
    m_fonts.clear();
    m_lastFont = nullptr;
  }
  struct Key {
    const Font* font;
    QString text;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const { return qHash(k.text, std::size_t(k.font)); }
  };
  QPaintDevice* m_device;
  Qt::LayoutDirection m_direction;
  std::deque<Font> m_fonts;  // texts hold their font's address
  const Font* m_lastFont = nullptr;
  std::unordered_map<Key, Text, KeyHash> m_texts;
};

void paintWith(QPainter& painter, const ReportPages& pages, int index, PaintCache& cache) {
  QPaintDevice* device = painter.device();
  const double sx = device->logicalDpiX() / kTwipsPerInch;
  const double sy = device->logicalDpiY() / kTwipsPerInch;
  const double pageHeight = pages.paperSize().height() * sy;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // The clip in force (none when null): set again only when the next box
  // has other sides, as each clip is a path written into a PDF page.
  QRectF clip;
  const QList<PlacedItem> items = pages.page(index);
  for (const PlacedItem& it : items) {
    if (it.kind == PlacedItem::Kind::Rule) {
      if (!clip.isNull()) {
        painter.setClipping(false);
        clip = QRectF();
      }
      QPen pen(it.colour);
      pen.setWidthF(std::max(1.0, it.lineWidth * sy));
      pen.setCapStyle(Qt::FlatCap);
      painter.setPen(pen);
      const double y = it.rect.top() * sy;
      painter.drawLine(QPointF(it.rect.left() * sx, y), QPointF(it.rect.right() * sx + sx, y));
      continue;
    }
    if (it.text.isEmpty()) continue;
    const QRectF box(it.rect.left() * sx, it.rect.top() * sy, it.room * sx, it.rect.height() * sy);
    painter.setPen(it.colour);
    // Nothing is drawn beside the box; a line may reach below a low box.
    const QRectF sides(box.left(), 0, box.width(), pageHeight);
    if (sides != clip) {
      painter.setClipRect(sides);
      clip = sides;
    }
    // Every line sits on the baseline a line of the font's own size would
    // have, whatever size it is set in; lines go where the layout made room
    // for them, as the font put in place of the named one may space them
    // wider.
    const double baseline = cache.font(it.font, it.font.pointSize).ascent;
    const double pitch = it.font.lineHeight() * sy;
    for (int l = 0; l < it.lines.size(); ++l) {
      double size = it.lines[l].pointSize;
      const QString& text = it.lines[l].text;
      const PaintCache::Font* font = &cache.font(it.font, size);
      const PaintCache::Text* shaped = cache.text(*font, text);
      const auto widthOf = [&] {
        return shaped ? shaped->width : QFontMetricsF(font->qfont, device).horizontalAdvance(text);
      };
      double width = widthOf();
      // The layout measured in twips; the device's own rounding of glyphs
      // (a screen's few pixels a letter) may take a little more: that much
      // smaller, so no letter of what the layout kept is lost.
      for (int round = 0; round < 6 && width > box.width() && width > 0; ++round) {
        size *= box.width() / width * 0.995;
        font = &cache.font(it.font, size);
        shaped = cache.text(*font, text);
        width = widthOf();
      }
      double x = box.left();
      if (it.alignment == ReportAlign::Right) x = box.right() - width;
      if (it.alignment == ReportAlign::Center) x = box.left() + (box.width() - width) / 2;
      const double y = box.top() + l * pitch + baseline;
      if (shaped) {
        const QTextLine line = shaped->layout.lineAt(0);
        line.draw(&painter, QPointF(x, y - line.ascent()));
      } else {
        painter.setFont(font->qfont);
        painter.drawText(QPointF(x, y), text);
      }
    }
  }
  painter.restore();
}

// Pages laid out between two words to progress: a few milliseconds' work.
constexpr int kPagesPerStep = 20;

enum class Job { Done, Failed, Stopped };

// Qt's PDF engine (a printer's job too) compresses every page through
// buffers of tens of megabytes that it takes and frees again. glibc hands
// that memory back to the system each time and faults it in anew for the
// next page: half the time of a long export. Keeping that much spare at the
// top of the heap lets every page reuse it.
void keepPageBuffers() {
#ifdef __GLIBC__
  static const int kept = mallopt(M_TOP_PAD, 64 << 20);
  Q_UNUSED(kept);
#endif
}

Job paintAll(QPaintDevice* device, QPagedPaintDevice* paged, const ReportPages& pages, const ReportProgress& progress) {
  // Laid out to the end first, so that the count is known before the first
  // page is painted.
  if (progress) {
    for (int i = kPagesPerStep; pages.hasPage(i); i += kPagesPerStep)
      if (!progress(i, -1)) return Job::Stopped;
  }
  const int total = pages.count();
  if (progress && !progress(0, total)) return Job::Stopped;
  keepPageBuffers();
  QPainter painter;
  if (!painter.begin(device)) return Job::Failed;
  PaintCache cache(device, painter.layoutDirection());
  for (int i = 0; i < total; ++i) {
    if (i > 0 && !paged->newPage()) {
      painter.end();
      return Job::Failed;
    }
    paintWith(painter, pages, i, cache);
    if (progress && !progress(i + 1, total)) {
      if (auto* printer = dynamic_cast<QPrinter*>(device)) printer->abort();
      painter.end();
      return Job::Stopped;
    }
  }
  return painter.end() ? Job::Done : Job::Failed;
}
}  // namespace

void ReportPrinter::paintPage(QPainter& painter, const ReportPages& pages, int index) {
  if (!painter.device()) return;
  PaintCache cache(painter.device(), painter.layoutDirection());
  paintWith(painter, pages, index, cache);
}

QImage ReportPrinter::pageImage(const ReportPages& pages, int index, int dpi) {
  const QSize paper = pages.paperSize();
  QImage image(qRound(paper.width() * dpi / kTwipsPerInch), qRound(paper.height() * dpi / kTwipsPerInch),
               QImage::Format_RGB32);
  const int dotsPerMeter = qRound(dpi / 0.0254);
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
  image.fill(Qt::white);
  QPainter painter(&image);
  paintPage(painter, pages, index);
  return image;
}

bool ReportPrinter::print(const ReportLayout& report, QPrinter* printer, const ReportProgress& progress) {
  if (!printer) return false;
  printer->setPageOrientation(orientationOf(report));
  printer->setFullPage(true);
  const ReportPages pages(report, paperTwips(printer->pageLayout()));
  return paintAll(printer, printer, pages, progress) == Job::Done;
}

bool ReportPrinter::writePdf(const ReportLayout& report, const QString& file, const ReportProgress& progress) {
  // Written beside the file and put in its place only when whole.
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return false;
  Job job = Job::Failed;
  {
    QPdfWriter writer(&out);
    writer.setCreator(QStringLiteral("Frumento"));
    writer.setTitle(report.caption);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientationOf(report), QMarginsF(0, 0, 0, 0)));
    const ReportPages pages(report, paperTwips(writer.pageLayout()));
    job = paintAll(&writer, &writer, pages, progress);
  }
  if (job != Job::Done) {
    out.cancelWriting();
    return false;
  }
  return out.commit();
}
