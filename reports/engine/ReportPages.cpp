#include "reports/engine/ReportPages.h"

#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Money.h"
#include "reports/engine/ReportText.h"

// Named, not file-local: the placements and plan of ReportPages hold them.
// Where a placement's band sits in the layout.
enum class ReportSlot : qint8 { ReportHeader, PageHeader, GroupHeader, Detail, GroupFooter, PageFooter, ReportFooter };

// A sum and a count over some rows; sums in whole cents.
struct ReportAggregate {
  qint64 cents = 0;
  qint64 count = 0;
};

namespace {
using Slot = ReportSlot;
using Aggregate = ReportAggregate;

bool isNumber(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
      return true;
    default:
      return false;
  }
}

// The value as a number: numbers, and texts that read as one ("12.5" as the
// database writes it, or "12,50" as the screen does).
std::optional<double> numberOf(const QVariant& v) {
  if (v.isNull()) return std::nullopt;
  if (isNumber(v)) return v.toDouble();
  if (v.typeId() != QMetaType::QString && v.typeId() != QMetaType::QByteArray) return std::nullopt;
  const QString t = v.toString().trimmed();
  bool ok = false;
  const double d = t.toDouble(&ok);
  if (ok && std::isfinite(d)) return d;
  if (const auto m = Money::parse(t)) return m->toDouble();
  return std::nullopt;
}

QString generalNumber(double d) {
  if (d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
  QString t = QString::number(d, 'g', 15);
  t.replace(u'.', u',');
  return t;
}

QString currency(qint64 cents) {
  const QString amount = Money::fromCents(cents < 0 ? -cents : cents).format();
  return (cents < 0 ? QStringLiteral("-R$ ") : QStringLiteral("R$ ")) + amount;
}

QString dateText(const QDateTime& dt) {
  if (!dt.isValid()) return {};
  if (dt.time() == QTime(0, 0)) return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
  return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

bool sameKey(const QVariant& a, const QVariant& b) {
  if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
  if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString) {
    const QString& x = *static_cast<const QString*>(a.constData());
    const QString& y = *static_cast<const QString*>(b.constData());
    return x == y || x.compare(y, Qt::CaseInsensitive) == 0;
  }
  if (isNumber(a) && isNumber(b)) return a.toDouble() == b.toDouble();
  return a == b;
}

// sameKey on the values of two rows of a column, without making a QVariant
// of the texts and numbers.
bool sameKeyAt(const TabelaRelatorio& t, int c, int a, int b) {
  using T = TabelaRelatorio;
  const T::Tipo x = t.tipo(a, c), y = t.tipo(b, c);
  if (x == T::Nulo || y == T::Nulo) return x == y;
  const auto number = [&](int r) { return t.tipo(r, c) == T::Inteiro ? double(t.inteiro(r, c)) : t.real(r, c); };
  if (x == T::Texto && y == T::Texto) {
    if (t.indiceTexto(a, c) == t.indiceTexto(b, c)) return true;
    const QString& s = t.texto(a, c);
    const QString& u = t.texto(b, c);
    return s == u || s.compare(u, Qt::CaseInsensitive) == 0;
  }
  const bool numbers = (x == T::Inteiro || x == T::Real) && (y == T::Inteiro || y == T::Real);
  if (numbers) return number(a) == number(b);
  return sameKey(t.valor(a, c), t.valor(b, c));
}

bool isAggregate(const ReportElement& e) {
  return e.kind == ReportElement::Kind::Sum || e.kind == ReportElement::Kind::Count;
}

bool isText(const ReportElement& e) {
  return e.kind == ReportElement::Kind::Label || e.kind == ReportElement::Kind::Field;
}

bool isPageBand(Slot s) { return s == Slot::PageHeader || s == Slot::PageFooter; }

// What a line too wide for its element becomes. The lines of a growing
// label stand beside the same lines of its neighbours (the order report's
// summary), and page bands keep the height the page is planned with: both
// are cut. Every other text goes on further lines of its band.
ReportFit fitOf(Slot s, const ReportElement& e) {
  if (e.wordWrap) return ReportFit::WordWrap;
  if (e.canGrow || isPageBand(s)) return ReportFit::Cut;
  return ReportFit::Wrap;
}

// Whether a band's height may depend on its texts. Sums and counts keep
// their band's height: a line they need more of reaches below their box.
bool hasGrowing(Slot s, const ReportBand& b) {
  return std::any_of(b.elements.begin(), b.elements.end(),
                     [s](const ReportElement& e) { return isText(e) && (e.canGrow || !isPageBand(s)); });
}
}  // namespace

// A band where it is printed; rows that follow one another on a page in
// detail bands of one height make one placement.
struct ReportPages::Placement {
  Slot slot;
  qint16 group;  // group bands: the level
  int row;       // the row whose values the band's fields print
  int count;     // detail: rows from row on, one under the other
  int top;       // twips from the paper's top
  int height;    // each band's, grown
};

struct ReportPages::Plan {
  ReportLayout layout;
  QVector<Placement> placements;
  // Per group level: the first row of each of its groups.
  QVector<QVector<int>> groupStarts;
  // Per group level and element of its header and footer: the aggregate of
  // each group.
  QVector<QHash<QString, QVector<Aggregate>>> groupAggregates;
  // Report-wide aggregates by column (lower case).
  QHash<QString, Aggregate> reportAggregates;
  bool growing[7] = {};

  // Laying out, page by page as the pages are asked for: bands one under
  // the other; a band that does not fit in what is left of the page goes
  // to the next one.
  int bodyBottom = 0;
  QVector<int> pageStart;  // per page laid out: its first placement
  int y = 0;
  bool bodyUsed = false;  // something below the page header on this page
  int pageFirstRow = 0;
  int lastRow = -1;
  int nextRow = 0;         // the next row to place
  QVector<int> nextStart;  // per group level: index into groupStarts of the next group
  bool done = false;

  static bool present(const ReportBand& b) { return b.height > 0 || !b.elements.isEmpty(); }

  void put(Slot s, int group, int row, int height) {
    if (s == Slot::Detail && !placements.isEmpty() && placements.size() > pageStart.last()) {
      Placement& run = placements.last();
      if (run.slot == Slot::Detail && run.height == height && run.row + run.count == row &&
          run.top + run.count * run.height == y) {
        ++run.count;
        y += height;
        return;
      }
    }
    placements.append(Placement{s, qint16(group), row, 1, y, height});
    y += height;
  }
  void startPage(int row) {
    pageStart.append(int(placements.size()));
    y = layout.topMargin;
    bodyUsed = false;
    pageFirstRow = row;
    if (pageStart.size() == 1 && present(layout.reportHeader))
      put(Slot::ReportHeader, 0, 0, heightOf(Slot::ReportHeader, 0, 0));
    if (present(layout.pageHeader)) put(Slot::PageHeader, 0, row, heightOf(Slot::PageHeader, 0, row));
  }
  void endPage() {
    if (!present(layout.pageFooter)) return;
    const int keep = y;
    y = bodyBottom;
    put(Slot::PageFooter, 0, std::max(lastRow, pageFirstRow), layout.pageFooter.height);
    y = keep;
  }
  void place(Slot s, int group, int row) {
    const ReportBand& b = band(s, group);
    if (!present(b)) return;
    const int h = heightOf(s, group, row);
    if (bodyUsed && y + h > bodyBottom) {
      endPage();
      startPage(row);
    }
    put(s, group, row, h);
    bodyUsed = true;
  }
  // A row's group headers, detail and group footers.
  void placeRow(int r) {
    const int levels = int(layout.groups.size());
    const int rowCount = layout.data().rowCount();
    for (int g = 0; g < levels; ++g) {
      const QVector<int>& starts = groupStarts[g];
      if (nextStart[g] < starts.size() && starts[nextStart[g]] == r) {
        ++nextStart[g];
        place(Slot::GroupHeader, g, r);
      }
    }
    place(Slot::Detail, 0, r);
    lastRow = r;
    for (int g = levels - 1; g >= 0; --g) {
      const QVector<int>& starts = groupStarts[g];
      const bool ends = r + 1 == rowCount || (nextStart[g] < starts.size() && starts[nextStart[g]] == r + 1);
      if (ends) place(Slot::GroupFooter, g, r);
    }
  }
  // Lays out until page index is complete, or every page is, or the time
  // given is up (looked at after each row: a row of many long texts takes
  // a while).
  void layOutTo(int index, const QDeadlineTimer& until = QDeadlineTimer::Forever) {
    const int rowCount = layout.data().rowCount();
    while (!done && pageStart.size() <= qsizetype(index) + 1) {
      if (nextRow < rowCount) {
        placeRow(nextRow++);
        if (until.hasExpired()) return;
        continue;
      }
      place(Slot::ReportFooter, 0, std::max(0, rowCount - 1));
      endPage();
      done = true;
    }
  }

  const ReportBand& band(Slot s, int group) const {
    switch (s) {
      case Slot::ReportHeader:
        return layout.reportHeader;
      case Slot::PageHeader:
        return layout.pageHeader;
      case Slot::GroupHeader:
        return layout.groups[group].header;
      case Slot::Detail:
        return layout.detail;
      case Slot::GroupFooter:
        return layout.groups[group].footer;
      case Slot::PageFooter:
        return layout.pageFooter;
      case Slot::ReportFooter:
        break;
    }
    return layout.reportFooter;
  }

  int groupIndex(int level, int row) const {
    const QVector<int>& s = groupStarts[level];
    return int(std::upper_bound(s.begin(), s.end(), row) - s.begin()) - 1;
  }

  Aggregate aggregateOver(const QString& field, int first, int last) const {
    Aggregate a;
    const ReportData& d = layout.data();
    const int c = d.column(field);
    first = std::max(0, first);
    last = std::min(last, d.rowCount() - 1);
    if (last < first) return a;
    if (c < 0) {
      a.count = last - first + 1;
      return a;
    }
    const TabelaRelatorio& t = d.table();
    for (int r = first; r <= last; ++r) {
      switch (t.tipo(r, c)) {
        case TabelaRelatorio::Nulo:
          continue;
        case TabelaRelatorio::Inteiro:
          a.cents += Money::fromDouble(double(t.inteiro(r, c))).cents();
          break;
        case TabelaRelatorio::Real:
          a.cents += Money::fromDouble(t.real(r, c)).cents();
          break;
        default:
          if (const auto n = numberOf(t.valor(r, c))) a.cents += Money::fromDouble(*n).cents();
          break;
      }
      ++a.count;
    }
    return a;
  }

  QString elementText(const ReportElement& e, int row, const Aggregate* agg) const {
    switch (e.kind) {
      case ReportElement::Kind::Label: {
        QString t = e.caption;
        t.replace(QStringLiteral("%i"), layout.title());
        return t;
      }
      case ReportElement::Kind::Field: {
        const ReportData& d = layout.data();
        const int c = d.column(e.field);
        return formatValue(d.value(row, c), e.format, c >= 0 && d.isDateColumn(c));
      }
      case ReportElement::Kind::Sum: {
        const qint64 cents = agg ? agg->cents : 0;
        if (e.format == ReportFormat::Currency) return currency(cents);
        return generalNumber(double(cents) / 100.0);
      }
      case ReportElement::Kind::Count:
        return QString::number(agg ? agg->count : 0);
      case ReportElement::Kind::Rule:
        break;
    }
    return {};
  }

  // The band's texts as printed: each element's room and lines, heights
  // grown where a text needs more lines, and how far each element moves
  // down: an element below a grown one moves by that one's growth.
  struct Grown {
    QVector<int> height;
    QVector<int> shift;
    QVector<int> room;
    QVector<QList<ReportLine>> lines;
    int bandHeight = 0;
  };
  Grown grow(Slot s, const ReportBand& b, const QStringList& texts) const {
    Grown g;
    const int n = int(b.elements.size());
    g.height.resize(n);
    g.shift.fill(0, n);
    g.room.fill(0, n);
    g.lines.resize(n);
    QVector<int> growth(n, 0);
    int most = 0;
    // Sums and counts always print something, whether their text is known
    // yet or not (the plan leaves it out).
    const auto prints = [&](int j) {
      const ReportElement& e = b.elements[j];
      return e.kind != ReportElement::Kind::Rule && (isAggregate(e) || !texts.value(j).isEmpty());
    };
    for (int i = 0; i < n; ++i) {
      const ReportElement& e = b.elements[i];
      g.height[i] = e.rect.height();
      if (!prints(i)) continue;
      const ReportFont font = layout.fontOf(e);
      // A text ends at least a blank before the next one on its line, so
      // that the two never read as one ("Pedidos400000").
      const int gap = int(std::ceil(reportSpaceTwips(font)));
      const int left = e.rect.left();
      int right = left + e.rect.width();
      for (int j = 0; j < n; ++j) {
        const QRect& o = b.elements[j].rect;
        if (j == i || !prints(j)) continue;
        const bool sameLine = o.top() < e.rect.top() + e.rect.height() && e.rect.top() < o.top() + o.height();
        if (sameLine && o.left() > left && o.left() < right + gap)
          right = std::min(right, std::max(o.left() - gap, left + (o.left() - left) / 2));
      }
      g.room[i] = right - left;
      g.lines[i] = reportFieldLines(texts.value(i), font, g.room[i], fitOf(s, e));
      if (!isText(e) || (!e.canGrow && isPageBand(s))) continue;
      const int lines = int(g.lines[i].size());
      const int need = lines * font.lineHeight();
      if (lines > 1 && need > e.rect.height()) {
        growth[i] = need - e.rect.height();
        g.height[i] = need;
        most = std::max(most, growth[i]);
      }
    }
    for (int i = 0; i < n; ++i) {
      const int top = b.elements[i].rect.top();
      for (int j = 0; j < n; ++j)
        if (growth[j] > 0 && b.elements[j].rect.top() + b.elements[j].rect.height() <= top)
          g.shift[i] = std::max(g.shift[i], growth[j]);
    }
    g.bandHeight = b.height + most;
    return g;
  }

  // Texts of a band's elements for a row; page-wide aggregates come in
  // pageAgg (page bands only).
  QStringList texts(const Placement& p, const QHash<QString, Aggregate>* pageAgg) const {
    const ReportBand& b = band(p.slot, p.group);
    QStringList out;
    out.reserve(b.elements.size());
    for (const ReportElement& e : b.elements) {
      const Aggregate* agg = nullptr;
      if (isAggregate(e)) {
        const QString key = e.field.toLower();
        if (p.slot == Slot::GroupHeader || p.slot == Slot::GroupFooter) {
          const int gi = groupIndex(p.group, p.row);
          const auto& byField = groupAggregates[p.group];
          auto it = byField.constFind(key);
          if (it != byField.constEnd() && gi >= 0 && gi < it->size()) agg = &it->at(gi);
        } else if (pageAgg && (p.slot == Slot::PageHeader || p.slot == Slot::PageFooter)) {
          auto it = pageAgg->constFind(key);
          if (it != pageAgg->constEnd()) agg = &it.value();
        } else {
          auto it = reportAggregates.constFind(key);
          if (it != reportAggregates.constEnd()) agg = &it.value();
        }
      }
      out.append(elementText(e, p.row, agg));
    }
    return out;
  }

  // The band's height for a row: only the texts of growing elements count.
  int heightOf(Slot s, int group, int row) const {
    const ReportBand& b = band(s, group);
    if (!growing[int(s)]) return b.height;
    QStringList t;
    t.reserve(b.elements.size());
    // Sums and counts keep their band's height: their text is left out here
    // as in grow, and the room of their neighbours is taken as if they
    // printed nothing.
    for (const ReportElement& e : b.elements) t.append(isText(e) ? elementText(e, row, nullptr) : QString());
    return grow(s, b, t).bandHeight;
  }
};

QSize ReportPages::a4(ReportOrientation orientation) {
  // 210 x 297 mm.
  const QSize portrait(11906, 16838);
  return orientation == ReportOrientation::Landscape ? portrait.transposed() : portrait;
}

ReportPages::ReportPages(const ReportLayout& layout) : ReportPages(layout, a4(layout.orientation)) {}

ReportPages::ReportPages(const ReportLayout& layout, const QSize& paper) : m_paper(paper) {
  auto plan = std::make_shared<Plan>();
  plan->layout = layout;
  Plan& P = *plan;
  const ReportLayout& L = P.layout;
  const ReportData& data = L.data();
  const int rowCount = data.rowCount();
  const int levels = int(L.groups.size());

  // Groups: where each begins, and their sums and counts.
  P.groupStarts.resize(levels);
  P.groupAggregates.resize(levels);
  {
    QVector<int> keyColumn(levels);
    for (int g = 0; g < levels; ++g) keyColumn[g] = data.column(L.groups[g].field);
    auto same = [&](int g, int a, int b) {
      const int c = keyColumn[g];
      return c < 0 || sameKeyAt(data.table(), c, a, b);
    };
    for (int r = 0; r < rowCount; ++r) {
      bool outerChanged = r == 0;
      for (int g = 0; g < levels; ++g) {
        if (outerChanged || !same(g, r, r - 1)) {
          P.groupStarts[g].append(r);
          outerChanged = true;
        }
      }
    }
    for (int g = 0; g < levels; ++g) {
      const QVector<int>& starts = P.groupStarts[g];
      for (const ReportBand* b : {&L.groups[g].header, &L.groups[g].footer})
        for (const ReportElement& e : b->elements) {
          if (!isAggregate(e)) continue;
          const QString k = e.field.toLower();
          if (P.groupAggregates[g].contains(k)) continue;
          QVector<Aggregate> values(starts.size());
          for (int i = 0; i < starts.size(); ++i) {
            const int last = i + 1 < starts.size() ? starts[i + 1] - 1 : rowCount - 1;
            values[i] = P.aggregateOver(e.field, starts[i], last);
          }
          P.groupAggregates[g].insert(k, values);
        }
    }
  }
  for (const ReportBand* b : {&L.reportHeader, &L.detail, &L.reportFooter})
    for (const ReportElement& e : b->elements)
      if (isAggregate(e) && !P.reportAggregates.contains(e.field.toLower()))
        P.reportAggregates.insert(e.field.toLower(), P.aggregateOver(e.field, 0, rowCount - 1));
  {
    const Slot kinds[] = {Slot::ReportHeader, Slot::PageHeader, Slot::Detail, Slot::PageFooter, Slot::ReportFooter};
    for (Slot s : kinds) P.growing[int(s)] = hasGrowing(s, P.band(s, 0));
    for (const ReportGroup& g : L.groups) {
      P.growing[int(Slot::GroupHeader)] |= hasGrowing(Slot::GroupHeader, g.header);
      P.growing[int(Slot::GroupFooter)] |= hasGrowing(Slot::GroupFooter, g.footer);
    }
  }

  P.bodyBottom = paper.height() - L.bottomMargin - L.pageFooter.height;
  P.nextStart.fill(0, levels);
  P.startPage(0);
  m_plan = plan;
}

int ReportPages::count() const {
  if (!m_plan) return 0;
  m_plan->layOutTo(std::numeric_limits<int>::max() - 1);
  return int(m_plan->pageStart.size());
}

int ReportPages::laidOut() const { return m_plan ? int(m_plan->pageStart.size()) : 0; }

bool ReportPages::complete() const { return !m_plan || m_plan->done; }

bool ReportPages::layOutFor(int ms) const {
  if (!m_plan) return true;
  m_plan->layOutTo(std::numeric_limits<int>::max() - 1, QDeadlineTimer(ms, Qt::PreciseTimer));
  return m_plan->done;
}

bool ReportPages::hasPage(int index) const {
  if (!m_plan || index < 0) return false;
  m_plan->layOutTo(index);
  return index < m_plan->pageStart.size();
}

const ReportLayout& ReportPages::layout() const {
  static const ReportLayout empty;
  return m_plan ? m_plan->layout : empty;
}

QList<PlacedItem> ReportPages::page(int index) const {
  QList<PlacedItem> items;
  if (!m_plan || index < 0) return items;
  m_plan->layOutTo(index);
  const Plan& P = *m_plan;
  if (index >= P.pageStart.size()) return items;
  const int first = P.pageStart[index];
  const int end = index + 1 < P.pageStart.size() ? P.pageStart[index + 1] : int(P.placements.size());

  // Sums and counts of the page bands: the rows printed on this page.
  QHash<QString, Aggregate> pageAgg;
  int firstRow = -1, lastRow = -1;
  for (int i = first; i < end; ++i)
    if (P.placements[i].slot == Slot::Detail) {
      if (firstRow < 0) firstRow = P.placements[i].row;
      lastRow = P.placements[i].row + P.placements[i].count - 1;
    }
  for (const ReportBand* b : {&P.layout.pageHeader, &P.layout.pageFooter})
    for (const ReportElement& e : b->elements)
      if (isAggregate(e) && !pageAgg.contains(e.field.toLower()))
        pageAgg.insert(e.field.toLower(), firstRow < 0 ? Aggregate{} : P.aggregateOver(e.field, firstRow, lastRow));

  for (int i = first; i < end; ++i)
    for (int k = 0; k < P.placements[i].count; ++k) {
      Placement p = P.placements[i];
      p.row += k;
      p.top += k * p.height;
      p.count = 1;
      const ReportBand& b = P.band(p.slot, p.group);
      const QStringList texts = P.texts(p, &pageAgg);
      const Plan::Grown grown = P.grow(p.slot, b, texts);
      for (int k = 0; k < b.elements.size(); ++k) {
        const ReportElement& e = b.elements[k];
        PlacedItem it;
        it.band = b.name;
        it.name = e.name;
        it.rect = QRect(P.layout.leftMargin + e.rect.left(), p.top + e.rect.top() + grown.shift[k], e.rect.width(),
                        grown.height[k]);
        it.font = P.layout.fontOf(e);
        it.alignment = e.alignment;
        it.colour = e.colour;
        it.lineWidth = e.lineWidth;
        if (e.kind == ReportElement::Kind::Rule) {
          it.kind = PlacedItem::Kind::Rule;
          it.rect.setHeight(0);
        } else {
          it.text = texts[k];
          it.lines = grown.lines[k];
          it.room = grown.room[k];
        }
        items.append(it);
      }
    }
  return items;
}

QString ReportPages::describe(const QList<PlacedItem>& items) {
  QString out;
  for (const PlacedItem& it : items) {
    if (it.kind == PlacedItem::Kind::Rule) {
      out += QStringLiteral("rule %1 %2 %3,%4 %5 %6\n")
                 .arg(it.band, it.name)
                 .arg(it.rect.left())
                 .arg(it.rect.top())
                 .arg(it.rect.width())
                 .arg(it.lineWidth);
      continue;
    }
    const char* align = it.alignment == ReportAlign::Right ? "R" : it.alignment == ReportAlign::Center ? "C" : "L";
    const auto escaped = [](QString t) {
      t.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
      t.replace(u'\n', QStringLiteral("\\n"));
      return t;
    };
    const QString text = escaped(it.text);
    QString lines;
    QList<ReportLine> plain;
    for (const QString& l : reportLines(it.text)) plain.append({l, it.font.pointSize});
    if (it.lines != plain) {
      QStringList each;
      for (const ReportLine& l : it.lines)
        each << QStringLiteral("%1 \"%2\"").arg(QString::number(l.pointSize, 'f', 2), escaped(l.text));
      lines = QStringLiteral(" lines ") + each.join(QStringLiteral(" | "));
    }
    out += QStringLiteral("text %1 %2 %3,%4 %5x%6 \"%7\" %8%9 %10 \"%11\"%12\n")
               .arg(it.band, it.name)
               .arg(it.rect.left())
               .arg(it.rect.top())
               .arg(it.rect.width())
               .arg(it.rect.height())
               .arg(it.font.family)
               .arg(it.font.pointSize)
               .arg(it.font.bold ? QStringLiteral(" bold") : QString())
               .arg(QLatin1String(align), text, lines);
  }
  return out;
}

QString ReportPages::formatValue(const QVariant& value, ReportFormat format, bool dateColumn) {
  if (value.isNull() || !value.isValid()) return {};
  if (format == ReportFormat::Currency) {
    if (const auto n = numberOf(value)) return currency(Money::fromDouble(*n).cents());
  }
  switch (value.typeId()) {
    case QMetaType::QDate:
      return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
      return dateText(value.toDateTime());
    case QMetaType::Double:
    case QMetaType::Float:
      return generalNumber(value.toDouble());
    default:
      break;
  }
  const QString text = value.toString();
  if (dateColumn) {
    const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
    if (d.isValid()) {
      if (text.size() == 10) return d.toString(QStringLiteral("dd/MM/yyyy"));
      const QTime t = QTime::fromString(text.mid(11, 8), QStringLiteral("HH:mm:ss"));
      if (t.isValid() && text.size() == 19 && (text[10] == u' ' || text[10] == u'T')) return dateText(QDateTime(d, t));
    }
  }
  return text;
}
