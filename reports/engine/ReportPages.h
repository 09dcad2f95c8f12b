#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QVector>
#include <memory>

#include "reports/engine/ReportLayout.h"
#include "reports/engine/ReportText.h"

// One thing printed on a page: a text in its box or a rule, in twips from
// the paper's top-left corner, with the band and element it comes from.
struct PlacedItem {
  enum class Kind { Text, Rule };
  Kind kind = Kind::Text;
  QString band;
  QString name;
  QRect rect;  // rules: the line runs along the top edge
  QString text;
  ReportFont font;  // resolved: never the empty font
  ReportAlign alignment = ReportAlign::Left;
  QColor colour = Qt::black;
  int lineWidth = 15;
  // The text's lines as printed, each at its own size (see ReportText.h),
  // one under the other a line of its font apart.
  QList<ReportLine> lines;
  // Twips its lines may take: its box, up to the next text on the same line
  // that starts inside it, where the design lets boxes overlap.
  int room = 0;
};

// A report laid out on pages. Pages are planned (which band of which row
// stands where) as far as the page asked for, and its items made then: the
// first page of a report of millions of rows shows at once, and the plan
// of the rest waits until a page past it, or the count, is asked for.
// Holds its own copy of the layout and rows; copies share the plan.
class ReportPages {
 public:
  ReportPages() = default;
  // On A4 paper turned to the report's orientation.
  explicit ReportPages(const ReportLayout& layout);
  // On paper of the given size, twips (already turned).
  ReportPages(const ReportLayout& layout, const QSize& paper);

  // A4 in twips, turned to the orientation.
  static QSize a4(ReportOrientation orientation);

  // Every page: lays out the whole report.
  int count() const;
  // The pages laid out so far, and whether that is every page.
  int laidOut() const;
  bool complete() const;
  // Lays out more of the report, for about ms milliseconds of work (or to
  // its end): the preview lays out the rest in such slices between the
  // turns of the screen's thread. Whether every page is laid out.
  bool layOutFor(int ms) const;
  // Whether there is a page index, laid out as far as it.
  bool hasPage(int index) const;
  QSize paperSize() const { return m_paper; }
  const ReportLayout& layout() const;
  // The items of page index (from 0), in the order they are printed;
  // empty when there is no such page.
  QList<PlacedItem> page(int index) const;

  // One line per item, the form of the golden files:
  //   text Section4 Label2 765,765 6075x435 "Arial" 18 L "Relatório de Pedidos"
  //   rule Section2 Shape1 720,2025 7200 15
  // A text not printed as one line at its font's size ends with its lines:
  //   text Section1 Text7 ... "RUA ... LONGA" lines 9.75 "RUA ..." | 9.75 "LONGA"
  static QString describe(const QList<PlacedItem>& items);

  // Text of a value in a format (see ReportFormat); dateColumn marks a
  // value that is a date kept as ISO text.
  static QString formatValue(const QVariant& value, ReportFormat format, bool dateColumn = false);

 private:
  struct Placement;
  struct Plan;
  std::shared_ptr<Plan> m_plan;
  QSize m_paper;
};
