#include "reports/engine/ReportPrinter.h"

#include <QFont>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <cmath>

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

// The width each text may take, in twips: its box, up to the next text on
// the same line that starts inside it, so that a long text does not run
// into its neighbour where the design lets their boxes overlap.
QVector<int> roomOf(const QList<PlacedItem>& items) {
  QVector<int> room(items.size(), 0);
  for (int i = 0; i < items.size(); ++i) {
    const PlacedItem& a = items[i];
    if (a.kind != PlacedItem::Kind::Text || a.text.isEmpty()) continue;
    int right = a.rect.left() + a.rect.width();
    for (const PlacedItem& b : items) {
      if (b.kind != PlacedItem::Kind::Text || b.text.isEmpty()) continue;
      const bool sameLine =
          b.rect.top() < a.rect.top() + a.rect.height() && a.rect.top() < b.rect.top() + b.rect.height();
      if (sameLine && b.rect.left() > a.rect.left() && b.rect.left() < right) right = b.rect.left();
    }
    room[i] = right - a.rect.left();
  }
  return room;
}

bool paintAll(QPaintDevice* device, QPagedPaintDevice* paged, const ReportPages& pages) {
  QPainter painter;
  if (!painter.begin(device)) return false;
  for (int i = 0; i < pages.count(); ++i) {
    if (i > 0 && !paged->newPage()) {
      painter.end();
      return false;
    }
    ReportPrinter::paintPage(painter, pages, i);
  }
  return painter.end();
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
  const QVector<int> room = roomOf(items);
  for (int i = 0; i < items.size(); ++i) {
    const PlacedItem& it = items[i];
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
    const QRectF box(it.rect.left() * sx, it.rect.top() * sy, room[i] * sx, it.rect.height() * sy);
    // A text wider than its box goes on more lines where the field grows,
    // and is set smaller where it still does not fit: nothing is cut.
    const QStringList lines = reportFieldLines(it.text, it.font, it.rect.width(), it.wraps);
    painter.setFont(reportQFont(it.font, reportFittingSize(lines, it.font, box.width(), device)));
    painter.setPen(it.colour);
    // Nothing is drawn beside the box; a line may reach below a low box.
    painter.setClipRect(QRectF(box.left(), 0, box.width(), pageHeight));
    Qt::Alignment align = Qt::AlignTop;
    align |= it.alignment == ReportAlign::Right    ? Qt::AlignRight
             : it.alignment == ReportAlign::Center ? Qt::AlignHCenter
                                                   : Qt::AlignLeft;
    // Lines go where the layout made room for them: the font put in place
    // of the named one may space them wider.
    const double pitch = it.font.lineHeight() * sy;
    for (int l = 0; l < lines.size(); ++l)
      painter.drawText(box.translated(0, l * pitch), int(align) | Qt::TextDontClip, lines[l]);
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

bool ReportPrinter::print(const ReportLayout& report, QPrinter* printer) {
  if (!printer) return false;
  printer->setPageOrientation(orientationOf(report));
  printer->setFullPage(true);
  const ReportPages pages(report, paperTwips(printer->pageLayout()));
  return paintAll(printer, printer, pages);
}

bool ReportPrinter::writePdf(const ReportLayout& report, const QString& file) {
  QPdfWriter writer(file);
  writer.setCreator(QStringLiteral("Frumento"));
  writer.setTitle(report.caption);
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientationOf(report), QMarginsF(0, 0, 0, 0)));
  const ReportPages pages(report, paperTwips(writer.pageLayout()));
  return paintAll(&writer, &writer, pages);
}
