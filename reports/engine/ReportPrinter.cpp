#include "reports/engine/ReportPrinter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>
#include <QTextLayout>
#include <cmath>
#include <deque>
#include <optional>
#include <unordered_map>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "platform/OwnerOnly.h"
#include "reports/engine/ReportPdf.h"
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

// Lays text out on one line from the point it is drawn at, however long,
// as a painter's drawText does; any line a break would start goes on
// beside the last.
void layOutOnOneLine(QTextLayout& layout, const QString& text, const QFont& font, Qt::LayoutDirection direction) {
  layout.setText(text);
  layout.setFont(font);
  QTextOption o(Qt::AlignLeft | Qt::AlignAbsolute);
  o.setWrapMode(QTextOption::NoWrap);
  o.setTextDirection(direction);
  layout.setTextOption(o);
  layout.setCacheEnabled(true);
  layout.beginLayout();
  double x = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(1e6);
    line.setPosition(QPointF(x, 0));
    x += line.horizontalAdvance();
  }
  layout.endLayout();
}

// The glyph runs of a laid-out text, as QTextLayout::glyphRuns gives them.
// That merges the runs of each font through a hash, which costs a short
// text about as much as shaping it: a text of one line of at most one run
// has nothing to merge, and its run is taken from the line as that would.
QList<QGlyphRun> glyphRunsOf(const QTextLayout& layout) {
  if (layout.lineCount() == 1) {
    QList<QGlyphRun> runs = layout.lineAt(0).glyphRuns(0, int(layout.text().size()));
    if (runs.size() <= 1) return runs;
  }
  return layout.glyphRuns();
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
  // QFontMetricsF::horizontalAdvance gives it, and the same glyphs as a PDF
  // of our own sets them, once one is written. Null for a text a layout
  // would not keep on one line (breaks, tabs): that is drawn as it comes.
  struct Text {
    QTextLayout layout;
    double width = 0;
    double ascent = 0;
    std::optional<ReportPdf::Text> pdf;
    bool askedAgain = false;
  };
  Text* text(const Font& font, const QString& s) {
    for (const QChar c : s)
      if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) return nullptr;
    if (m_texts.size() > kTexts) forgetTextsNotAskedAgain();
    auto [it, added] = m_texts.try_emplace(Key{&font, s});
    Text& t = it->second;
    if (added) {
      layOutOnOneLine(t.layout, s, font.qfont, m_direction);
      t.width = t.layout.lineAt(0).horizontalAdvance();
      t.ascent = t.layout.lineAt(0).ascent();
    } else {
      t.askedAgain = true;
    }
    return &t;
  }
  QPaintDevice* device() const { return m_device; }
  Qt::LayoutDirection direction() const { return m_direction; }

 private:
  void clear() {
    m_texts.clear();
    m_fonts.clear();
    m_lastFont = nullptr;
  }
  // Most texts of a report come again; a number of each order does not.
  // When the cache is full those go, and the texts that came again stay,
  // unless they alone fill half of it.
  static constexpr std::size_t kTexts = 8192;
  void forgetTextsNotAskedAgain() {
    std::erase_if(m_texts, [](const auto& entry) { return !entry.second.askedAgain; });
    if (m_texts.size() > kTexts / 2) m_texts.clear();
    for (auto& [key, text] : m_texts) text.askedAgain = false;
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

// What pages are painted on: a painter (the screen's page pictures, a
// printer) or a PDF file of our own. Coordinates are the device's dots.
class Canvas {
 public:
  Canvas(QPaintDevice* device, Qt::LayoutDirection direction) : cache(device, direction) {}
  virtual ~Canvas() = default;
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  PaintCache cache;

  virtual void beginPage() {}
  virtual void endPage() {}
  virtual void rule(const QPointF& from, const QPointF& to, double width, const QColor& colour) = 0;
  // Nothing painted outside sides from now on; a null rect lifts the clip.
  virtual void clip(const QRectF& sides) = 0;
  // A text of the cache, its layout's top-left corner at at.
  virtual void text(PaintCache::Text& text, const QPointF& at, const QColor& colour) = 0;
  // Any other text, its baseline starting at at.
  virtual void text(const PaintCache::Font& font, const QString& text, const QPointF& at, const QColor& colour) = 0;

  // A job of many pages: begun, a new page before each but the first, then
  // ended or stopped.
  virtual bool begin() { return true; }
  virtual bool newPage() { return true; }
  virtual void stop() {}
  virtual bool end() { return true; }
};

class PainterCanvas : public Canvas {
 public:
  // The painter may begin on device later (a job's).
  PainterCanvas(QPainter& painter, QPaintDevice* device, Qt::LayoutDirection direction)
      : Canvas(device, direction), m_painter(painter) {}
  explicit PainterCanvas(QPainter& painter) : PainterCanvas(painter, painter.device(), painter.layoutDirection()) {}

  void beginPage() override {
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setRenderHint(QPainter::TextAntialiasing);
    m_penColour = QColor();
    m_clip = QRectF();
  }
  void endPage() override { m_painter.restore(); }
  void rule(const QPointF& from, const QPointF& to, double width, const QColor& colour) override {
    QPen pen(colour);
    pen.setWidthF(width);
    pen.setCapStyle(Qt::FlatCap);
    m_painter.setPen(pen);
    m_penColour = QColor();
    m_painter.drawLine(from, to);
  }
  // Boxes side by side share their sides: the clip is set only when they
  // change.
  void clip(const QRectF& sides) override {
    if (sides == m_clip) return;
    m_clip = sides;
    if (sides.isNull())
      m_painter.setClipping(false);
    else
      m_painter.setClipRect(sides);
  }
  void text(PaintCache::Text& text, const QPointF& at, const QColor& colour) override {
    penFor(colour);
    text.layout.lineAt(0).draw(&m_painter, at);
  }
  void text(const PaintCache::Font& font, const QString& text, const QPointF& at, const QColor& colour) override {
    penFor(colour);
    m_painter.setFont(font.qfont);
    m_painter.drawText(at, text);
  }

 protected:
  QPainter& m_painter;

 private:
  void penFor(const QColor& colour) {
    if (colour == m_penColour) return;
    m_painter.setPen(colour);
    m_penColour = colour;
  }
  QColor m_penColour;
  QRectF m_clip;  // none when null
};

class PrinterCanvas : public PainterCanvas {
 public:
  explicit PrinterCanvas(QPrinter* printer)
      : PainterCanvas(m_own, printer, QGuiApplication::layoutDirection()), m_printer(printer) {}
  bool begin() override { return m_painter.begin(m_printer); }
  bool newPage() override { return m_printer->newPage(); }
  void stop() override {
    m_printer->abort();
    m_painter.end();
  }
  bool end() override { return m_painter.end(); }

 private:
  QPainter m_own;
  QPrinter* m_printer;
};

// The export's own PDF. Texts are shaped for a device of Qt's PDF writer's
// resolution, so that they come out as they did from Qt's engine.
constexpr int kPdfDpi = 1200;

class PdfCanvas : public Canvas {
 public:
  PdfCanvas(QIODevice* out, const QSizeF& pagePoints)
      : Canvas(reportMetricDevice(kPdfDpi), QGuiApplication::layoutDirection()), m_pdf(out, pagePoints, kPdfDpi) {}
  ReportPdf& pdf() { return m_pdf; }

  void rule(const QPointF& from, const QPointF& to, double width, const QColor& colour) override {
    m_pdf.line(from, to, width, colour);
  }
  // A clip in a PDF is a path of the page, and ends the text and state in
  // force: one is set only for a text whose glyphs reach past the sides.
  void clip(const QRectF& sides) override {
    m_sides = sides;
    if (sides.isNull()) m_pdf.clip(sides);
  }
  void text(PaintCache::Text& text, const QPointF& at, const QColor& colour) override {
    if (!text.pdf) {
      text.pdf = m_pdf.text(glyphRunsOf(text.layout), text.layout.text());
      // Its glyphs are the PDF's now: the layout's shaped copy goes, or
      // the thousands of texts kept would hold it too.
      text.layout.setText(QString());
    }
    draw(*text.pdf, at, colour);
  }
  void text(const PaintCache::Font& font, const QString& text, const QPointF& at, const QColor& colour) override {
    QTextLayout layout;
    layOutOnOneLine(layout, text, font.qfont, cache.direction());
    draw(m_pdf.text(glyphRunsOf(layout), text), at - QPointF(0, layout.lineAt(0).ascent()), colour);
  }
  // The first page is begun as every other.
  bool begin() override { return newPage(); }
  bool newPage() override { return m_pdf.newPage(); }

 private:
  void draw(const ReportPdf::Text& text, const QPointF& at, const QColor& colour) {
    // A dot of room for the outlines as the PDF has them.
    const bool inside = m_sides.isNull() ||
                        (at.x() + text.inkLeft >= m_sides.left() + 1 && at.x() + text.inkRight <= m_sides.right() - 1);
    if (!inside)
      m_pdf.clip(m_sides);
    else if (m_pdf.clipRect() != m_sides)
      m_pdf.clip(QRectF());
    m_pdf.draw(text, at, colour);
  }
  ReportPdf m_pdf;
  QRectF m_sides;
};

void paintWith(Canvas& canvas, const ReportPages& pages, int index) {
  QPaintDevice* device = canvas.cache.device();
  PaintCache& cache = canvas.cache;
  const double sx = device->logicalDpiX() / kTwipsPerInch;
  const double sy = device->logicalDpiY() / kTwipsPerInch;
  const double pageHeight = pages.paperSize().height() * sy;
  canvas.beginPage();
  const QList<PlacedItem> items = pages.page(index);
  for (const PlacedItem& it : items) {
    if (it.kind == PlacedItem::Kind::Rule) {
      canvas.clip(QRectF());
      const double y = it.rect.top() * sy;
      canvas.rule(QPointF(it.rect.left() * sx, y), QPointF(it.rect.right() * sx + sx, y),
                  std::max(1.0, it.lineWidth * sy), it.colour);
      continue;
    }
    if (it.text.isEmpty()) continue;
    const QRectF box(it.rect.left() * sx, it.rect.top() * sy, it.room * sx, it.rect.height() * sy);
    // Nothing is drawn beside the box; a line may reach below a low box.
    canvas.clip(QRectF(box.left(), 0, box.width(), pageHeight));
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
      PaintCache::Text* shaped = cache.text(*font, text);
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
      if (shaped)
        canvas.text(*shaped, QPointF(x, y - shaped->ascent), it.colour);
      else
        canvas.text(*font, text, QPointF(x, y), it.colour);
    }
  }
  canvas.endPage();
}

// Pages laid out between two words to progress: a few milliseconds' work.
constexpr int kPagesPerStep = 20;

enum class Job { Done, Failed, Stopped };

Job paintAll(Canvas& canvas, const ReportPages& pages, const ReportProgress& progress) {
  // Laid out to the end first, so that the count is known before the first
  // page is painted.
  if (progress) {
    for (int i = kPagesPerStep; pages.hasPage(i); i += kPagesPerStep)
      if (!progress(i, -1)) return Job::Stopped;
  }
  const int total = pages.count();
  if (progress && !progress(0, total)) return Job::Stopped;
  if (!canvas.begin()) return Job::Failed;
  for (int i = 0; i < total; ++i) {
    if (i > 0 && !canvas.newPage()) {
      canvas.end();
      return Job::Failed;
    }
    paintWith(canvas, pages, i);
    if (progress && !progress(i + 1, total)) {
      canvas.stop();
      return Job::Stopped;
    }
  }
  return canvas.end() ? Job::Done : Job::Failed;
}
}  // namespace

void ReportPrinter::keepPageBuffers() {
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TOP_PAD, 64 << 20);
#endif
}

void ReportPrinter::returnFreePages() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

void ReportPrinter::paintPage(QPainter& painter, const ReportPages& pages, int index) {
  if (!painter.device()) return;
  PainterCanvas canvas(painter);
  paintWith(canvas, pages, index);
}

QImage ReportPrinter::pageImage(const ReportPages& pages, int index, int dpi) {
  const QSize paper = pages.paperSize();
  QImage image = reportImage(
      QSize(qRound(paper.width() * dpi / kTwipsPerInch), qRound(paper.height() * dpi / kTwipsPerInch)), dpi);
  image.fill(Qt::white);
  QPainter painter(&image);
  paintPage(painter, pages, index);
  return image;
}

bool ReportPrinter::print(const ReportLayout& report, QPrinter* printer, const ReportProgress& progress) {
  if (!printer) return false;
  // Printed to a file from the print dialog: a report, as one saved from the
  // preview, is for its owner alone.
  if (!printer->outputFileName().isEmpty() && !OwnerOnly::prepare(printer->outputFileName())) return false;
  printer->setPageOrientation(orientationOf(report));
  printer->setFullPage(true);
  const ReportPages pages(report, paperTwips(printer->pageLayout()));
  PrinterCanvas canvas(printer);
  return paintAll(canvas, pages, progress) == Job::Done;
}

bool ReportPrinter::writePdf(const ReportLayout& report, const QString& file, const ReportProgress& progress) {
  // Written beside the file and put in its place only when whole.
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly) || !OwnerOnly::restrict(out)) return false;
  const QPageLayout a4(QPageSize(QPageSize::A4), orientationOf(report), QMarginsF(0, 0, 0, 0));
  const ReportPages pages(report, paperTwips(a4));
  PdfCanvas canvas(&out, a4.fullRectPoints().size());
  Job job = paintAll(canvas, pages, progress);
  if (job == Job::Done && !canvas.pdf().finish(report.caption, QStringLiteral("Frumento"))) job = Job::Failed;
  if (job != Job::Done) {
    out.cancelWriting();
    return false;
  }
  return out.commit();
}
