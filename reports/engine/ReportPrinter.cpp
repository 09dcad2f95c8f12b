#include "reports/engine/ReportPrinter.h"

#include <QFont>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <cmath>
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
  for (int i = 0; i < total; ++i) {
    if (i > 0 && !paged->newPage()) {
      painter.end();
      return Job::Failed;
    }
    ReportPrinter::paintPage(painter, pages, i);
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
  QPaintDevice* device = painter.device();
  if (!device) return;
  const double sx = device->logicalDpiX() / kTwipsPerInch;
  const double sy = device->logicalDpiY() / kTwipsPerInch;
  const double pageHeight = pages.paperSize().height() * sy;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const QList<PlacedItem> items = pages.page(index);
  for (const PlacedItem& it : items) {
    if (it.kind == PlacedItem::Kind::Rule) {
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
    painter.setClipRect(QRectF(box.left(), 0, box.width(), pageHeight));
    // Every line sits on the baseline a line of the font's own size would
    // have, whatever size it is set in; lines go where the layout made room
    // for them, as the font put in place of the named one may space them
    // wider.
    const double baseline = QFontMetricsF(reportQFont(it.font, it.font.pointSize), device).ascent();
    const double pitch = it.font.lineHeight() * sy;
    for (int l = 0; l < it.lines.size(); ++l) {
      double size = it.lines[l].pointSize;
      const QString& text = it.lines[l].text;
      QFont font = reportQFont(it.font, size);
      double width = QFontMetricsF(font, device).horizontalAdvance(text);
      // The layout measured in twips; the device's own rounding of glyphs
      // (a screen's few pixels a letter) may take a little more: that much
      // smaller, so no letter of what the layout kept is lost.
      for (int round = 0; round < 6 && width > box.width() && width > 0; ++round) {
        size *= box.width() / width * 0.995;
        font = reportQFont(it.font, size);
        width = QFontMetricsF(font, device).horizontalAdvance(text);
      }
      double x = box.left();
      if (it.alignment == ReportAlign::Right) x = box.right() - width;
      if (it.alignment == ReportAlign::Center) x = box.left() + (box.width() - width) / 2;
      painter.setFont(font);
      painter.drawText(QPointF(x, box.top() + l * pitch + baseline), text);
    }
    painter.setClipping(false);
  }
  painter.restore();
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
