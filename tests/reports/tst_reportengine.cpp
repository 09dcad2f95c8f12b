/*
 * Qt Test cases for the report engine. Each case builds a ReportLayout by hand (bands, labels,
 * fields, sums, counts, groups) and gives it ReportData rows, either literal or copied from a
 * query or recordset. ReportPages then lays the layout out, and the case checks the texts and twip
 * positions of the PlacedItem list of each page. The helpers in the anonymous namespace build the
 * order report, read golden text, and pick items by element name. The formatValue and
 * fieldLinesFitTheirBox cases are data driven: the slot ending in _data fills the rows that the
 * slot of the same name fetches.
 */
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "core/Dados.h"
#include "reports/engine/ReportLayout.h"
#include "reports/engine/ReportPages.h"
#include "reports/engine/ReportText.h"
#include "tests/common/TestBase.h"

// The layout model and the pagination: formats, growing labels, page
// breaks, groups and their sums, and the report's own copy of its rows.
namespace {

// Fonts shared by the bands of the order report; the number is the point size, which
// fieldLinesFitTheirBox compares against pointSize.
const ReportFont kTahoma1125{QStringLiteral("Tahoma"), 11.25};
const ReportFont kTahoma975{QStringLiteral("Tahoma"), 9.75};
const ReportFont kArial975{QStringLiteral("Arial"), 9.75};
const ReportFont kArial1125{QStringLiteral("Arial"), 11.25};

// The order report as designed: a report of every band kind with a
// growing footer.
ReportLayout orderReport() {
  // Each rectangle is {left, top, width, height} in twips, with top measured from the top of its
  // band: the page-break test expects a detail item at 100 to print at its row top plus 100.
  ReportLayout r(QStringLiteral("drpRel_Pedidos"));
  r.caption = QStringLiteral("Vendas");
  r.width = 7320;
  r.reportHeader.height = 885;
  r.reportHeader.label("Label2", "Relatório de Pedidos", {45, 0, 6075, 435}, {"Arial", 18});
  // The caption "%i" is replaced by the text passed to setTitle; runTimeSettings checks this on
  // Label1.
  r.reportHeader.label("Label1", "%i", {45, 435, 6090, 300}, {"Arial", 12, true});
  r.pageHeader.height = 750;
  r.pageHeader.label("Label3", "Pedido", {0, 220, 900, 255}, kTahoma1125);
  r.pageHeader.label("Label4", "Data Pedido", {1000, 240, 1500, 255}, kTahoma1125);
  r.pageHeader.label("Label5", "Valor Pedido", {2500, 240, 1600, 255}, kTahoma1125);
  r.pageHeader.label("Label7", "Forma Pgto.", {3900, 240, 1800, 255}, kTahoma1125);
  r.pageHeader.label("Label6", "Staus", {5900, 255, 1400, 255}, kTahoma1125);
  r.pageHeader.rule("Shape1", 0, 540, 7200);
  r.detail.height = 375;
  r.detail.field("Text1", "ped_Ono", {0, 50, 900, 225}, kArial975);
  r.detail.field("Text2", "ped_Data", {1000, 50, 1500, 225}, kArial975);
  r.detail.field("Text6", "ped_Total", {2500, 50, 1600, 195}, kArial975, ReportFormat::Currency);
  // The field names ped_Forma_Pagamento, but the golden test's data names the column
  // ped_forma_pagamento; columns are found regardless of case, as column("PED_TOTAL") shows in
  // dataIsTheReportsOwnCopy.
  r.detail.field("Text4", "ped_Forma_Pagamento", {3900, 60, 2500, 195}, kArial975);
  r.detail.field("Text3", "ped_Status", {5900, 60, 1400, 195}, kArial975);
  r.pageFooter.height = 30;
  // The footer's design height; the three grows() labels can make it taller at print time.
  r.reportFooter.height = 1740;
  r.reportFooter.rule("Shape2", 0, 105, 7200);
  r.reportFooter.label("lblFormaPagamentoTitulo", "", {15, 300, 3420, 255}, kTahoma975);
  r.reportFooter.label("lblQuantidadeTitulo", "", {3900, 300, 1710, 255}, kTahoma975);
  r.reportFooter.label("lblSomaValorTotalTitulo", "", {5900, 285, 1400, 255}, kTahoma975);
  // With grows(), a label takes the height its lines need. In the golden test each of these three
  // gets two lines, 2 x 234 = 468 twips against 255 designed, so items below move down 213.
  r.reportFooter.label("lblFormaPagamento", "", {15, 600, 3420, 255}, kArial975).grows();
  r.reportFooter.label("lblQuantidade", "", {3900, 600, 1380, 255}, kArial975).grows();
  r.reportFooter.label("lblSomaValorTotal", "", {5895, 585, 1425, 255}, kArial975).grows();
  r.reportFooter.rule("Shape3", 0, 1020, 7200);
  r.reportFooter.label("Label9", "Pedidos", {0, 1200, 1020, 330}, kTahoma1125);
  // The design caption equals the element name and prints as is until setCaption replaces it.
  r.reportFooter.label("lblPedidos", "lblPedidos", {885, 1200, 1245, 315}, kArial1125);
  r.reportFooter.label("Label8", "Valor Total", {2500, 1215, 1620, 315}, kTahoma1125);
  r.reportFooter.label("lblTotal", "lblTotal", {3735, 1215, 1800, 330}, kArial1125);
  r.reportFooter.rule("Shape4", 0, 1650, 7200);
  return r;
}

// A missing file yields a marker text instead of a failure, so the QCOMPARE that uses it fails and
// shows which file was missing.
QString golden(const QString& name) {
  QFile f(testSourceDir() + QStringLiteral("/tests/reports/golden/") + name);
  if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<missing golden file %1>").arg(name);
  return QString::fromUtf8(f.readAll());
}

// The texts of the items of one element, in page order.
QStringList textsOf(const QList<PlacedItem>& items, const QString& name) {
  // One entry per printed occurrence, so a detail field gives one text per row and a group footer
  // one per group.
  QStringList out;
  for (const PlacedItem& it : items)
    if (it.name == name) out << it.text;
  return out;
}

// Returns the first item with that name, or nullptr. The pointer points into the caller's list and
// is valid only while that list lives.
const PlacedItem* itemOf(const QList<PlacedItem>& items, const QString& name) {
  for (const PlacedItem& it : items)
    if (it.name == name) return &it;
  return nullptr;
}
// The item lives in the list: a list made for the call is gone after it.
const PlacedItem* itemOf(QList<PlacedItem>&& items, const QString& name) = delete;

}  // namespace

// Each private slot is a test case run by Qt Test; a slot ending in _data supplies the rows for
// the slot of the same name.
class TstReportEngine : public QObject {
  Q_OBJECT
 private slots:
  void formatValue_data();
  void formatValue();
  void orderReportMatchesGolden();
  void runTimeSettings();
  void pageBreaksAndPageSums();
  void growingDetailPushesTheNextRows();
  void emptyReportPrintsHeadersAndFooter();
  void groupsByKeyIgnoringLetterCase();
  void nestedGroupsRestartWithTheOuterGroup();
  void sumsAddWholeCents();
  void dataIsTheReportsOwnCopy();
  void fieldLinesFitTheirBox_data();
  void fieldLinesFitTheirBox();
};

// currency selects ReportFormat::Currency over General, and dateColumn tells formatValue that the
// value's column is a date column.
void TstReportEngine::formatValue_data() {
  QTest::addColumn<QVariant>("value");
  QTest::addColumn<bool>("currency");
  QTest::addColumn<bool>("dateColumn");
  QTest::addColumn<QString>("expected");
  QTest::newRow("currency thousands") << QVariant(1234.5) << true << false << "R$ 1.234,50";
  QTest::newRow("currency zero") << QVariant(0) << true << false << "R$ 0,00";
  // 1234567.891 rounds to two decimals, with dots between thousands and a comma before the cents.
  QTest::newRow("currency millions") << QVariant(1234567.891) << true << false << "R$ 1.234.567,89";
  QTest::newRow("currency rounds half up") << QVariant(2.675) << true << false << "R$ 2,68";
  QTest::newRow("currency negative") << QVariant(-4.5) << true << false << "-R$ 4,50";
  // Numeric text is read as a number under Currency, while non-numeric text passes through
  // unchanged.
  QTest::newRow("currency numeric text") << QVariant(QStringLiteral("12.5")) << true << false << "R$ 12,50";
  QTest::newRow("currency on text") << QVariant(QStringLiteral("DINHEIRO")) << true << false << "DINHEIRO";
  QTest::newRow("currency null") << QVariant() << true << false << "";
  QTest::newRow("general integer") << QVariant(qint64(41)) << false << false << "41";
  QTest::newRow("general whole double") << QVariant(30.0) << false << false << "30";
  QTest::newRow("general decimal") << QVariant(12.5) << false << false << "12,5";
  QTest::newRow("general text") << QVariant(QStringLiteral("Rua A, 10")) << false << false << "Rua A, 10";
  QTest::newRow("general null") << QVariant() << false << false << "";
  QTest::newRow("general empty text") << QVariant(QString("")) << false << false << "";
  QTest::newRow("date value") << QVariant(QDate(2026, 12, 5)) << false << false << "05/12/2026";
  // ISO text becomes day/month/year only when its column is marked as a date; the last row shows
  // the same text left as is elsewhere.
  QTest::newRow("date column iso") << QVariant(QStringLiteral("2026-12-05")) << false << true << "05/12/2026";
  QTest::newRow("date column with midnight")
      << QVariant(QStringLiteral("2026-12-05 00:00:00")) << false << true << "05/12/2026";
  QTest::newRow("date column with time") << QVariant(QStringLiteral("2026-12-05 14:03:09")) << false << true
                                         << "05/12/2026 14:03:09";
  // February 31 is not a valid date, so the text prints unchanged.
  QTest::newRow("date column not a date") << QVariant(QStringLiteral("2026-02-31")) << false << true << "2026-02-31";
  QTest::newRow("iso text elsewhere") << QVariant(QStringLiteral("2026-12-05")) << false << false << "2026-12-05";
}

void TstReportEngine::formatValue() {
  QFETCH(QVariant, value);
  QFETCH(bool, currency);
  QFETCH(bool, dateColumn);
  QFETCH(QString, expected);
  QCOMPARE(ReportPages::formatValue(value, currency ? ReportFormat::Currency : ReportFormat::General, dateColumn),
           expected);
}

// Positions worked out by hand from the design: margins of 720 twips, the
// bands one under the other, the footer's three summary labels grown to
// two lines of 9.75 points (234 twips each) and what stands below them
// moved down by the growth of 213.
void TstReportEngine::orderReportMatchesGolden() {
  // Five columns and three orders. The footer captions set below hold the per-payment summary as
  // CRLF-separated lines.
  ReportLayout r = orderReport();
  ReportData data({"ped_Ono", "ped_Data", "ped_Total", "ped_forma_pagamento", "ped_Status"},
                  {{41, "2026-12-01", 10.0, "DINHEIRO", "CONCLUIDO"},
                   {42, "2026-12-15", 25.5, "VISA", "CONCLUIDO"},
                   {43, "2026-12-31", 0.0, "DINHEIRO", "CANCELADO"}});
  // Given in upper case, this still marks ped_Data as a date column.
  data.setDateColumns({"PED_DATA"});
  r.setDataSource(data);
  r.setTitle(QStringLiteral("sábado, 12 de dezembro de 2026"));
  // Section5 names the report footer here: lblTotal is found in it, and runTimeSettings shows
  // Section4 does not hold it. setCaption returns true only when the band holds a label of that
  // name.
  QVERIFY(r.setCaption("Section5", "lblFormaPagamentoTitulo", "Forma de Pagamento"));
  QVERIFY(r.setCaption("Section5", "lblQuantidadeTitulo", "Quantidade"));
  QVERIFY(r.setCaption("Section5", "lblSomaValorTotalTitulo", "Soma Total"));
  // Two lines, each ended by CRLF, make the three summary labels grow to two lines.
  QVERIFY(r.setCaption("Section5", "lblFormaPagamento", "DINHEIRO\r\nVISA\r\n"));
  QVERIFY(r.setCaption("Section5", "lblQuantidade", "2\r\n1\r\n"));
  QVERIFY(r.setCaption("Section5", "lblSomaValorTotal", "R$ 10,00\r\nR$ 25,50\r\n"));
  QVERIFY(r.setCaption("Section5", "lblPedidos", "3"));
  QVERIFY(r.setCaption("Section5", "lblTotal", "R$ 35,50"));

  const ReportPages pages(r);
  QCOMPARE(pages.count(), 1);
  // Without a paper size, ReportPages uses A4 portrait in twips, 11906 x 16838.
  QCOMPARE(pages.paperSize(), QSize(11906, 16838));
  QCOMPARE(ReportPages::describe(pages.page(0)), golden(QStringLiteral("reportengine_pedidos.txt")));
  // Asking for a page past the last one gives an empty list.
  QVERIFY(pages.page(1).isEmpty());
}

void TstReportEngine::runTimeSettings() {
  ReportLayout r = orderReport();
  QVERIFY(!r.setCaption("Section4", "lblTotal", "x"));  // the label is in another band
  QVERIFY(!r.setCaption("Section5", "Shape2", "x"));    // a rule has no caption
  QVERIFY(!r.setCaption("Section9", "lblTotal", "x"));
  // Only 1 and 2 are taken. Refused values return false and leave the orientation Portrait, while
  // 2 gives Landscape and swaps width and height of the paper.
  QVERIFY(!r.setOrientation(0));
  QVERIFY(!r.setOrientation(3));
  QCOMPARE(r.orientation, ReportOrientation::Portrait);
  QVERIFY(r.setOrientation(2));
  QCOMPARE(r.orientation, ReportOrientation::Landscape);
  QCOMPARE(ReportPages(r).paperSize(), QSize(16838, 11906));

  // The title prints wherever a caption holds "%i"; a layout made anew
  // has its design captions back.
  r.setTitle(QStringLiteral("domingo, 13 de dezembro de 2026"));
  // The return value is not checked here; the printed text below is what this step tests.
  r.setCaption("Section5", "lblTotal", "R$ 1,00");
  const QList<PlacedItem> items = ReportPages(r).page(0);
  QCOMPARE(textsOf(items, "Label1"), QStringList{"domingo, 13 de dezembro de 2026"});
  QCOMPARE(textsOf(items, "lblTotal"), QStringList{"R$ 1,00"});
  // A new orderReport() has neither the title nor the caption set above, so lblTotal shows its
  // design text.
  QCOMPARE(textsOf(ReportPages(orderReport()).page(0), "lblTotal"), QStringList{"lblTotal"});

  // An element without a font of its own prints in the report's.
  ReportLayout plain(QStringLiteral("x"));
  // This layout only sets a detail band and one label without a font, leaving the report's default
  // font, Arial 8.25.
  plain.detail.height = 300;
  plain.detail.label("L", "a", {0, 0, 100, 100});
  plain.setDataSource(ReportData({"c"}, {{1}}));
  const QList<PlacedItem> plainItems = ReportPages(plain).page(0);
  const PlacedItem* it = itemOf(plainItems, "L");
  QVERIFY(it);
  QCOMPARE(it->font, (ReportFont{"Arial", 8.25, false}));
}

// Paper 6000 x 4000 twips, margins 720: the body ends at 4000 - 720 - 260
// (page footer) = 3020. Page 1: report header 720..1320, page header
// ..1620, rows 1 and 2 (..2620); row 3 would end at 3120. Page 2: page
// header 720..1020 and four rows, the last ending at 3020 exactly. Page 3:
// rows 7 and 8 (..2020); the report footer (1100) would end at 3120 and
// goes to a page of its own.
void TstReportEngine::pageBreaksAndPageSums() {
  ReportLayout r(QStringLiteral("t"));
  r.reportHeader.height = 600;
  r.reportHeader.label("title", "Título", {0, 0, 3000, 300});
  r.pageHeader.height = 300;
  r.pageHeader.label("head", "Cabeçalho", {0, 0, 3000, 300});
  r.detail.height = 500;
  r.detail.field("n", "n", {0, 100, 1000, 300});
  r.pageFooter.height = 260;
  // pageSum and pageCount cover only the rows on their page. With v = n + 0.25, page 1 sums 1.25 +
  // 2.25 = 3.50 and page 2 sums 3.25 through 6.25 = 19.00.
  r.pageFooter.sum("pageSum", "v", {0, 10, 2000, 250}, {}, ReportFormat::Currency);
  r.pageFooter.count("pageCount", "v", {2000, 10, 1000, 250});
  r.reportFooter.height = 1100;
  r.reportFooter.sum("total", "v", {0, 100, 2000, 250}, {}, ReportFormat::Currency);
  r.reportFooter.count("orders", "n", {2000, 100, 1000, 250});
  ReportData data({"n", "v"}, {});
  // Rows n = 1..8 with v = n + 0.25; their total is 36 + 8 x 0.25 = 38.00.
  for (int i = 1; i <= 8; ++i) data.append({i, i + 0.25});
  r.setDataSource(data);

  // A small paper size forces the page breaks worked out above.
  const ReportPages pages(r, QSize(6000, 4000));
  QCOMPARE(pages.count(), 4);
  const QList<QStringList> rows{{"1", "2"}, {"3", "4", "5", "6"}, {"7", "8"}, {}};
  const QStringList sums{"R$ 3,50", "R$ 19,00", "R$ 15,50", "R$ 0,00"};
  const QStringList counts{"2", "4", "2", "0"};
  for (int p = 0; p < 4; ++p) {
    const QList<PlacedItem> items = pages.page(p);
    QCOMPARE(textsOf(items, "n"), rows[p]);
    QCOMPARE(textsOf(items, "title").size(), p == 0 ? 1 : 0);
    const PlacedItem* head = itemOf(items, "head");
    QVERIFY(head);
    // On page 1 the page header sits under the report header, at 720 + 600 = 1320; on later pages
    // it sits at the top margin.
    QCOMPARE(head->rect.top(), p == 0 ? 1320 : 720);
    const PlacedItem* foot = itemOf(items, "pageSum");
    QVERIFY(foot);
    // The page footer is always pinned at the end of the body, even on page 4, which holds only
    // the report footer.
    QCOMPARE(foot->rect.top(), 3020 + 10);
    QCOMPARE(foot->text, sums[p]);
    QCOMPARE(textsOf(items, "pageCount"), QStringList{counts[p]});
    QCOMPARE(textsOf(items, "total").size(), p == 3 ? 1 : 0);
  }
  const QList<PlacedItem> first = pages.page(0);
  QCOMPARE(itemOf(first, "n")->rect.top(), 1620 + 100);
  const QList<PlacedItem> last = pages.page(3);
  // The report footer opens page 4 below its page header, at 720 + 300 = 1020.
  QCOMPARE(itemOf(last, "total")->rect.top(), 1020 + 100);
  QCOMPARE(itemOf(last, "total")->text, QStringLiteral("R$ 38,00"));
  // The report-footer count runs over all eight rows, not just the rows of the last page.
  QCOMPARE(itemOf(last, "orders")->text, QStringLiteral("8"));
}

// A detail field that grows makes its own row taller: 3 lines of 10
// points need 3 x 240 twips, 420 more than the design's 300.
void TstReportEngine::growingDetailPushesTheNextRows() {
  ReportLayout r(QStringLiteral("g"));
  r.detail.height = 400;
  r.detail.field("obs", "obs", {0, 50, 3000, 300}, {"Arial", 10}).grows();
  r.detail.field("after", "n", {0, 350, 1000, 50});
  // Row 2 has three lines and grows. Rows 1 and 3 keep the design height; for row 3 the value is
  // Null.
  r.setDataSource(ReportData({"n", "obs"}, {{1, "uma linha"}, {2, "a\r\nb\r\nc"}, {3, QVariant()}}));
  const QList<PlacedItem> items = ReportPages(r).page(0);
  QList<int> tops, heights, afterTops;
  for (const PlacedItem& it : items) {
    if (it.name == QStringLiteral("obs")) {
      tops << it.rect.top();
      heights << it.rect.height();
    }
    if (it.name == QStringLiteral("after")) afterTops << it.rect.top();
  }
  // Row 1 covers 720..1120. Row 2 is 400 + 420 = 820 tall, covering 1120..1940, so row 3 starts at
  // 1940.
  QCOMPARE(tops, (QList<int>{720 + 50, 1120 + 50, 1120 + 820 + 50}));
  QCOMPARE(heights, (QList<int>{300, 720, 300}));
  // "after" lies below the growing field, so inside row 2 it moves down by the same 420.
  QCOMPARE(afterTops, (QList<int>{720 + 350, 1120 + 350 + 420, 1940 + 350}));
}

void TstReportEngine::emptyReportPrintsHeadersAndFooter() {
  ReportLayout r = orderReport();
  // A sum over no rows prints as zero in its format.
  r.reportFooter.sum("Function1", "ped_Total", {930, 1500, 1965, 345}, {}, ReportFormat::Currency);
  r.setDataSource(ReportData({"ped_Ono", "ped_Total"}, {}));
  const ReportPages pages(r);
  QCOMPARE(pages.count(), 1);
  const QList<PlacedItem> items = pages.page(0);
  QCOMPARE(textsOf(items, "Label3"), QStringList{"Pedido"});
  QVERIFY(textsOf(items, "Text1").isEmpty());
  QCOMPARE(textsOf(items, "Function1"), QStringList{"R$ 0,00"});
  // The footer follows the page header straight away.
  QCOMPARE(itemOf(items, "Shape2")->rect.top(), 720 + 885 + 750 + 105);
}

// Rows sorted by the database without regard to case: "Bebida" and
// "BEBIDA" are one group; Null and the empty text are two others.
void TstReportEngine::groupsByKeyIgnoringLetterCase() {
  ReportLayout r(QStringLiteral("g"));
  r.pageHeader.height = 200;
  r.pageHeader.label("head", "Categoria", {0, 0, 1000, 200});
  // The key is given in upper case while the column is ite_cat. The group's bands are then named
  // GroupHeader1 and GroupFooter1.
  ReportGroup& g = r.addGroup(QStringLiteral("ITE_CAT"));
  g.header.height = 300;
  g.header.field("cat", "ite_cat", {0, 0, 2000, 300});
  g.footer.height = 300;
  g.footer.sum("catTotal", "ite_Total", {2000, 0, 1500, 300}, {}, ReportFormat::Currency);
  g.footer.count("catCount", "ite_Total", {4000, 0, 500, 300});
  // A plain field in a group footer prints the value from the group's last row; the header shows
  // its first row, so "Bebida" appears rather than "BEBIDA".
  g.footer.field("lastName", "ite_Nome", {5000, 0, 2000, 300});
  r.detail.height = 250;
  r.detail.field("item", "ite_Nome", {200, 0, 2000, 250});
  r.reportFooter.height = 400;
  r.reportFooter.sum("grand", "ite_Total", {2000, 0, 1500, 300}, {}, ReportFormat::Currency);
  r.setDataSource(ReportData({"ite_cat", "ite_Nome", "ite_Total"}, {{QVariant(), "Avulso", 1.0},
                                                                    {"", "Sem categoria", 2.0},
                                                                    {"Bebida", "Suco", 5.0},
                                                                    {"BEBIDA", "Refrigerante", 7.5},
                                                                    {"Pizza", "Calabresa", 30.0},
                                                                    {"pizza", "Portuguesa", 42.9}}));
  QCOMPARE(r.groups.first().header.name, QStringLiteral("GroupHeader1"));
  QVERIFY(r.band("GroupFooter1"));

  const ReportPages pages(r);
  QCOMPARE(pages.count(), 1);
  const QList<PlacedItem> items = pages.page(0);
  QCOMPARE(textsOf(items, "cat"), (QStringList{"", "", "Bebida", "Pizza"}));
  // Bebida sums to 5 + 7.5 = 12.50 and Pizza to 30 + 42.9 = 72.90.
  QCOMPARE(textsOf(items, "catTotal"), (QStringList{"R$ 1,00", "R$ 2,00", "R$ 12,50", "R$ 72,90"}));
  QCOMPARE(textsOf(items, "catCount"), (QStringList{"1", "1", "2", "2"}));
  QCOMPARE(textsOf(items, "lastName"), (QStringList{"Avulso", "Sem categoria", "Refrigerante", "Portuguesa"}));
  QCOMPARE(textsOf(items, "grand"), QStringList{"R$ 88,40"});
  // Header, rows, footer of each group one under the other.
  QCOMPARE(itemOf(items, "cat")->rect.top(), 720 + 200);
  QCOMPARE(itemOf(items, "item")->rect.top(), 720 + 200 + 300);
  QCOMPARE(itemOf(items, "catTotal")->rect.top(), 720 + 200 + 300 + 250);
  // Four groups, each with header and footer of 300 + 300 = 600, plus six rows of 250, put the
  // report footer at 920 + 2400 + 1500 = 4820.
  QCOMPARE(itemOf(items, "grand")->rect.top(), 720 + 200 + 4 * 600 + 6 * 250);
}

void TstReportEngine::nestedGroupsRestartWithTheOuterGroup() {
  ReportLayout r(QStringLiteral("n"));
  ReportGroup& outer = r.addGroup(QStringLiteral("a"));
  outer.header.height = 100;
  outer.header.field("first", "a", {0, 0, 500, 100});
  outer.footer.height = 100;
  outer.footer.sum("outerSum", "v", {0, 0, 500, 100});
  ReportGroup& inner = r.addGroup(QStringLiteral("b"));
  inner.header.height = 100;
  inner.header.field("innerKey", "b", {0, 0, 500, 100});
  inner.footer.height = 100;
  inner.footer.sum("innerSum", "v", {0, 0, 500, 100});
  r.detail.height = 100;
  r.detail.field("row", "v", {0, 0, 500, 100});
  // The inner key stays "y" from the third row to the fourth, but the
  // outer group changes there: the inner group starts again.
  r.setDataSource(ReportData({"a", "b", "v"}, {{"A", "x", 1}, {"A", "x", 2}, {"A", "y", 4}, {"B", "y", 8}}));

  const QList<PlacedItem> items = ReportPages(r).page(0);
  QStringList seq;
  for (const PlacedItem& it : items) seq << it.name;
  QCOMPARE(seq, (QStringList{"first", "innerKey", "row", "row", "innerSum", "innerKey", "row", "innerSum", "outerSum",
                             "first", "innerKey", "row", "innerSum", "outerSum"}));
  // Without a Currency format, whole sums print with no decimals.
  QCOMPARE(textsOf(items, "innerSum"), (QStringList{"3", "4", "8"}));
  QCOMPARE(textsOf(items, "outerSum"), (QStringList{"7", "8"}));
  QCOMPARE(textsOf(items, "innerKey"), (QStringList{"x", "y", "y"}));
}

// 0.29 is kept as 0.28999...: a sum in floating point that is cut to the
// cent would print 0,86 for three of them.
void TstReportEngine::sumsAddWholeCents() {
  ReportLayout r(QStringLiteral("s"));
  r.detail.height = 100;
  r.reportFooter.height = 300;
  r.reportFooter.sum("money", "v", {0, 0, 2000, 300}, {}, ReportFormat::Currency);
  r.reportFooter.sum("plain", "v", {2000, 0, 2000, 300});
  r.reportFooter.count("n", "v", {4000, 0, 2000, 300});
  // The Null and the text "x" add nothing to the sums, so these come to 0.87.
  r.setDataSource(ReportData({"v"}, {{0.29}, {0.29}, {0.29}, {QVariant()}, {QStringLiteral("x")}}));
  const QList<PlacedItem> items = ReportPages(r).page(0);
  QCOMPARE(textsOf(items, "money"), QStringList{"R$ 0,87"});
  QCOMPARE(textsOf(items, "plain"), QStringList{"0,87"});
  // Null is not counted; a text is.
  QCOMPARE(textsOf(items, "n"), QStringList{"4"});

  ReportData big({"v"}, {});
  // 100000 x 0.1 must come to exactly 10.000,00; the sum is on the last page, where the report
  // footer prints.
  for (int i = 0; i < 100000; ++i) big.append({0.1});
  r.setDataSource(big);
  QCOMPARE(textsOf(ReportPages(r).page(ReportPages(r).count() - 1), "money"), QStringList{"R$ 10.000,00"});
}

void TstReportEngine::dataIsTheReportsOwnCopy() {
  {
    // The inner scope ends before removeDatabase, so db, the queries and the recordset no longer
    // exist when the connection is removed.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reportengine"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(db.open());
    QSqlQuery q(db);
    QVERIFY(q.exec("CREATE TABLE TB_Pedido (ped_Ono INTEGER, ped_Data DATE, ped_Total NUMERIC(12,2))"));
    QVERIFY(q.exec("INSERT INTO TB_Pedido VALUES (1, '2026-12-05', 10.5), (2, '2026-12-06', 3)"));

    QVERIFY(q.exec("SELECT ped_Ono, ped_Data, ped_Total FROM TB_Pedido ORDER BY ped_Ono"));
    // After next() the query stands on its first row, yet fromQuery still copies both rows, since
    // rowCount is 2 below.
    QVERIFY(q.next());  // a query already moved still gives every row
    ReportData fromQuery = ReportData::fromQuery(q);
    fromQuery.setDateColumns({"ped_data"});

    // The recordset runs on the same named connection. MoveNext leaves the first row, but the
    // printed totals still include R$ 10,50, so fromRecordset copies every row.
    Recordset rs(QStringLiteral("SELECT ped_Ono, ped_Total FROM TB_Pedido ORDER BY ped_Ono"), {},
                 QStringLiteral("reportengine"));
    rs.MoveNext();
    ReportLayout r(QStringLiteral("c"));
    r.detail.height = 100;
    r.detail.field("total", "PED_TOTAL", {0, 0, 1000, 100}, {}, ReportFormat::Currency);
    r.setDataSource(ReportData::fromRecordset(rs));
    const ReportPages pages(r);

    // What happens to the query, the recordset and the table afterwards
    // changes neither copy.
    QVERIFY(q.exec("DELETE FROM TB_Pedido"));
    rs.Open(QStringLiteral("SELECT 99 AS ped_Total"), {}, QStringLiteral("reportengine"));
    rs.Close();
    QCOMPARE(fromQuery.rowCount(), 2);
    QCOMPARE(fromQuery.columns(), (QStringList{"ped_Ono", "ped_Data", "ped_Total"}));
    // Column 1 is ped_Data, marked as a date above, so row 0 formats as day/month/year.
    QCOMPARE(ReportPages::formatValue(fromQuery.value(0, 1), ReportFormat::General, fromQuery.isDateColumn(1)),
             QStringLiteral("05/12/2026"));
    QCOMPARE(fromQuery.value(1, fromQuery.column("PED_TOTAL")).toDouble(), 3.0);
    QCOMPARE(textsOf(pages.page(0), "total"), (QStringList{"R$ 10,50", "R$ 3,00"}));
    // A row out of range gives an invalid QVariant, and an unknown column gives -1.
    QVERIFY(!fromQuery.value(5, 0).isValid());
    QCOMPARE(fromQuery.column("nope"), -1);

    // A forward-only query cannot go back: it gives the row it stands on
    // and those after.
    QVERIFY(q.exec("INSERT INTO TB_Pedido VALUES (7, NULL, 1), (8, NULL, 2), (9, NULL, 3)"));
    QSqlQuery forward(db);
    forward.setForwardOnly(true);
    QVERIFY(forward.exec("SELECT ped_Ono FROM TB_Pedido ORDER BY ped_Ono"));
    // Two steps leave the query on row 8; only 8 and 9 can still be read.
    QVERIFY(forward.next() && forward.next());
    const ReportData rest = ReportData::fromQuery(forward);
    QCOMPARE(rest.rowCount(), 2);
    QCOMPARE(rest.value(0, 0).toInt(), 8);
  }
  QSqlDatabase::removeDatabase(QStringLiteral("reportengine"));
}

// How a text is set in its box, checked against widths measured here on a
// device of 1440 dots per inch (a dot a twip): every line fits its box at
// the size it is set in, no size is below 70 % of the font, a text broken
// onto lines loses nothing, and one cut keeps its beginning and ends in an
// ellipsis.
void TstReportEngine::fieldLinesFitTheirBox_data() {
  QTest::addColumn<QString>("texto");
  QTest::addColumn<int>("largura");
  QTest::addColumn<int>("ajuste");  // ReportFit
  QTest::addColumn<int>("linhas");  // printed lines expected; 0: more than one
  QTest::addColumn<bool>("menor");  // some line set below the font's size
  QTest::addColumn<bool>("cortado");
  // ReportFit travels through the data table as an int and is cast back in the test slot.
  const int W = int(ReportFit::Wrap), C = int(ReportFit::Cut), WW = int(ReportFit::WordWrap);
  const QString rua = QStringLiteral("AVENIDA PROFESSOR DOUTOR JOSE CARLOS DE ALMEIDA PRADO JUNIOR FILHO 2");
  QTest::newRow("fits") << "DINHEIRO" << 2625 << W << 1 << false << false;
  QTest::newRow("a little too wide: smaller") << "MASTERCARD CREDITO" << 2000 << W << 1 << true << false;
  QTest::newRow("far too wide: broken") << rua << 2685 << W << 0 << false << false;
  QTest::newRow("far too wide, no further line: cut") << rua << 2685 << C << 1 << true << true;
  // Each CRLF line is set on its own line. The long street line is cut and set smaller, which
  // gives three lines with both flags true.
  QTest::newRow("a list: each line on its own") << "DINHEIRO\r\n" + rua + "\r\nVISA" << 3420 << C << 3 << true << true;
  QTest::newRow("wraps between words") << "1/2 CALABRESA / 1/2 QUATRO QUEIJOS" << 1500 << WW << 0 << false << false;
  QTest::newRow("a word wider than the box")
      << "1/3CALABRESA/1/3QUATROQUEIJOS/1/3PORTUGUESA" << 1200 << WW << 0 << false << false;
}

void TstReportEngine::fieldLinesFitTheirBox() {
  QFETCH(QString, texto);
  QFETCH(int, largura);
  QFETCH(int, ajuste);
  QFETCH(int, linhas);
  QFETCH(bool, menor);
  QFETCH(bool, cortado);
  const ReportFont fonte{QStringLiteral("Arial"), 9.75};
  // l holds the printed lines, each with its own text and point size.
  const QList<ReportLine> l = reportFieldLines(texto, fonte, largura, ReportFit(ajuste));
  if (linhas > 0)
    QCOMPARE(l.size(), linhas);
  else
    QVERIFY(l.size() > 1);
  // A one-pixel image at 1440 dots per inch, 1440 / 0.0254 dots per meter, makes QFontMetricsF
  // measure in twips.
  QImage twips(1, 1, QImage::Format_RGB32);
  twips.setDotsPerMeterX(qRound(1440 / 0.0254));
  twips.setDotsPerMeterY(qRound(1440 / 0.0254));
  bool algumMenor = false, algumCortado = false;
  QString juntos;
  for (const ReportLine& x : l) {
    // The smallest size allowed is 9.75 x 0.7 = 6.825 points, with a tiny tolerance for
    // floating-point error.
    QVERIFY2(x.pointSize >= 9.75 * 0.7 - 1e-9 && x.pointSize <= 9.75, qPrintable(x.text));
    QFont f(fonte.family);
    f.setPointSizeF(x.pointSize);
    // Without hinting, the measured advance follows the fractional point size instead of being
    // adjusted by hinting.
    f.setHintingPreference(QFont::PreferNoHinting);
    // The half-twip tolerance allows for rounding between the engine's measurement and this one.
    QVERIFY2(QFontMetricsF(f, &twips).horizontalAdvance(x.text) <= largura + 0.5, qPrintable(x.text));
    algumMenor |= x.pointSize < 9.75;
    algumCortado |= x.text.endsWith(u'…');
    juntos += x.text;
  }
  QCOMPARE(algumMenor, menor);
  QCOMPARE(algumCortado, cortado);
  // Whitespace is removed from both sides because breaking lines drops spaces and the CRLF
  // separators; the joined text is compared only when nothing was cut.
  static const QRegularExpression brancos(QStringLiteral("\\s+"));
  QString todo = texto;
  todo.remove(brancos);
  juntos.remove(brancos);
  if (!cortado) QCOMPARE(juntos, todo);
}

FRUMENTO_TEST_MAIN(TstReportEngine)
#include "tst_reportengine.moc"
