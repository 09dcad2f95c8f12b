#pragma once

#include <cmath>

// The model printable reports are written in: bands of elements placed in
// twips (1/1440 inch), the data the detail repeats over, and what a report
// window sets at run time. A layout is plain data; ReportPages lays it out
// on pages and ReportPreview shows, prints or exports it.
//
//   ReportLayout r(QStringLiteral("drpRel_Pedidos"));
//   r.caption = QStringLiteral("Vendas");
//   r.width = 7320;
//   r.reportHeader.height = 885;
//   r.reportHeader.label("Label1", "%i", {45, 435, 6090, 300}, {"Arial", 12, true});
//   r.pageHeader.rule("Shape1", 0, 540, 7200);
//   r.detail.field("Text6", "ped_Total", {2500, 50, 1600, 195}, {"Arial", 9.75}, ReportFormat::Currency);
//   r.reportFooter.label("lblFormaPagamento", "", {15, 600, 3420, 255}, {"Arial", 9.75}).grows();
//   r.reportFooter.sum("Function1", "ped_Total", {930, 210, 1965, 345}, {"Arial", 12}, ReportFormat::Currency);
//   // grouping (rows must come sorted by the group's field):
//   ReportGroup& g = r.addGroup("ite_cat");
//   g.header.field("Text9", "ite_cat", {0, 0, 3000, 255});
//   g.footer.sum("Function2", "ite_Total", {5000, 0, 1500, 255}, {}, ReportFormat::Currency);
//   // at run time:
//   r.setDataSource(ReportData::fromRecordset(rsDados));
//   r.setTitle(dataLonga(hoje));
//   r.setCaption("Section5", "lblTotal", "R$ 35,50");
//   r.setOrientation(1);
//   ReportPreview::showReport(std::move(r));

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include "reports/engine/ReportData.h"

// Family, size in points and weight; an empty family (size 0) stands for the
// report's own font.
struct ReportFont {
  QString family;
  double pointSize = 0;
  bool bold = false;
  bool operator==(const ReportFont&) const = default;
  // Twips from one line of a text to the next: the size and a fifth more,
  // whatever font the system puts in place of the one named.
  int lineHeight() const { return int(std::ceil(pointSize * 20.0 * 1.2)); }
};

// The lines of a text as the layout makes room for them and the page draws
// them: broken at CR LF, CR or LF, a break at the very end left out.
QStringList reportLines(const QString& text);

// General prints a value as the data gives it (numbers with "," for the
// decimals, dates dd/MM/yyyy, Null as nothing); Currency prints a number as
// "R$ 1.234,50" and any other value as it comes.
enum class ReportFormat { General, Currency };

enum class ReportAlign { Left, Right, Center };

enum class ReportOrientation { Portrait = 1, Landscape = 2 };

struct ReportElement {
  enum class Kind {
    Label,  // a fixed caption; "%i" in it prints the report's title
    Field,  // one column of the current row
    Rule,   // a horizontal line: left, top and width
    Sum,    // the sum of a column over the rows of its band's scope
    Count,  // the number of rows of the scope whose column is not Null
  };
  Kind kind = Kind::Label;
  QString name;
  QString caption;  // labels
  QString field;    // fields, sums and counts: the column, any letter case
  QRect rect;       // twips inside the band: left, top, width, height
  ReportFont font;  // empty: the report's font
  ReportFormat format = ReportFormat::General;
  ReportAlign alignment = ReportAlign::Left;
  QColor colour = Qt::black;
  bool canGrow = false;   // taller for a text of several lines
  bool wordWrap = false;  // grows, its text broken between words to fit the width
  int lineWidth = 15;     // rules, twips

  ReportElement& align(ReportAlign a) {
    alignment = a;
    return *this;
  }
  ReportElement& color(const QColor& c) {
    colour = c;
    return *this;
  }
  ReportElement& grows(bool on = true) {
    canGrow = on;
    return *this;
  }
  ReportElement& wraps() {
    canGrow = wordWrap = true;
    return *this;
  }
};

enum class BandKind { ReportHeader, PageHeader, GroupHeader, Detail, GroupFooter, PageFooter, ReportFooter };

// A band: its height in twips and its elements. Sums and counts cover the
// rows of the band's scope: a group band its group, a page band its page,
// the report header and footer (and the detail) the whole report.
struct ReportBand {
  BandKind kind = BandKind::Detail;
  QString name;  // "Section1" ...: labels are addressed at run time by band and name
  int height = 0;
  QList<ReportElement> elements;

  ReportBand() = default;
  ReportBand(BandKind k, const QString& n, int h = 0) : kind(k), name(n), height(h) {}

  ReportElement& add(const ReportElement& e);
  ReportElement& label(const QString& name, const QString& caption, const QRect& rect, const ReportFont& font = {});
  ReportElement& field(const QString& name, const QString& field, const QRect& rect, const ReportFont& font = {},
                       ReportFormat format = ReportFormat::General);
  ReportElement& rule(const QString& name, int left, int top, int width);
  ReportElement& sum(const QString& name, const QString& field, const QRect& rect, const ReportFont& font = {},
                     ReportFormat format = ReportFormat::General);
  ReportElement& count(const QString& name, const QString& field, const QRect& rect, const ReportFont& font = {});

  // nullptr when the band has no element of that name (exact name).
  ReportElement* element(const QString& name);
  const ReportElement* element(const QString& name) const;
};

// Rows with the same value of field (texts compared without regard to
// case, as the database sorts them) form one group: its header prints
// before its first row, its footer after its last.
struct ReportGroup {
  QString field;
  ReportBand header{BandKind::GroupHeader, QString()};
  ReportBand footer{BandKind::GroupFooter, QString()};
};

class ReportLayout {
 public:
  explicit ReportLayout(const QString& name = QString());

  QString name;     // the report's instance name; the object name of its preview
  QString caption;  // the preview window's caption
  int width = 0;    // twips
  ReportFont font{QStringLiteral("Arial"), 8.25, false};
  ReportOrientation orientation = ReportOrientation::Portrait;
  // Paper margins in twips.
  int leftMargin = 720;
  int rightMargin = 720;
  int topMargin = 720;
  int bottomMargin = 720;

  ReportBand reportHeader{BandKind::ReportHeader, QStringLiteral("Section4")};
  ReportBand pageHeader{BandKind::PageHeader, QStringLiteral("Section2")};
  ReportBand detail{BandKind::Detail, QStringLiteral("Section1")};
  ReportBand pageFooter{BandKind::PageFooter, QStringLiteral("Section3")};
  ReportBand reportFooter{BandKind::ReportFooter, QStringLiteral("Section5")};
  // Outermost first.
  QList<ReportGroup> groups;

  // A new innermost group; its bands are named "GroupHeader<n>" and
  // "GroupFooter<n>", n counting from 1.
  ReportGroup& addGroup(const QString& field);

  // Run-time settings.
  void setDataSource(const ReportData& data) { m_data = data; }
  const ReportData& data() const { return m_data; }
  void setTitle(const QString& title) { m_title = title; }
  const QString& title() const { return m_title; }
  // 1 portrait, 2 landscape; other values are refused (false).
  bool setOrientation(int value);
  // The caption of the named label in the named band; false when there is
  // no such label.
  bool setCaption(const QString& band, const QString& element, const QString& caption);
  // The band of that name, groups' bands included; nullptr when none.
  ReportBand* band(const QString& name);
  const ReportBand* band(const QString& name) const;
  // Every band in printing order: report header, page header, group
  // headers, detail, group footers (innermost first), page footer, report
  // footer.
  QList<const ReportBand*> bands() const;

  // The element's font, the report's own where it has none.
  ReportFont fontOf(const ReportElement& e) const;

 private:
  ReportData m_data;
  QString m_title;
};
