#include <malloc.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <new>
#include <optional>

#include "core/Dados.h"
#include "platform/FileDialog.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "reports/FrmRelatorioLayouts.h"
#include "reports/engine/ReportPdf.h"
#include "reports/engine/ReportPreview.h"
#include "tests/common/TestBase.h"
#include "tests/common/Umask.h"
#include "ui/Formularios.h"

// What the engine puts on paper and on screen: page pictures, PDF files
// read back with pdftotext, printing, and the preview window.
namespace {

const ReportFont kCalibri975{QStringLiteral("Calibri"), 9.75};

// The payment-method report of a month: a period line in the header, one
// line per method and the sum of the column in the footer.
ReportLayout paymentReport(const QVector<QVariantList>& rows) {
  ReportLayout r(QStringLiteral("drpRel_Forma_Pagamento"));
  r.caption = QStringLiteral("Forma de Pagamento");
  r.width = 7470;
  r.reportHeader.height = 1140;
  r.reportHeader.label("Label1", "%i", {45, 435, 6090, 300}, {"Calibri", 12, true});
  r.reportHeader.label("Label2", "Relatório de Forma de Pagamento", {45, 0, 6075, 435}, {"Calibri", 18});
  r.reportHeader.label("lblPeriodo", "Periodo", {60, 750, 6090, 300}, {"Calibri", 12, true});
  r.pageHeader.height = 750;
  r.pageHeader.rule("Shape1", 0, 540, 7320);
  r.pageHeader.label("Label3", "Forma de Pagamento", {0, 220, 2655, 255}, {"Tahoma", 11.25});
  r.pageHeader.label("Label4", "Valor", {2940, 225, 1275, 255}, {"Tahoma", 11.25}).align(ReportAlign::Right);
  r.detail.height = 330;
  r.detail.field("Text1", "ped_forma_pagamento", {0, 45, 2625, 225}, kCalibri975, ReportFormat::Currency);
  r.detail.field("Text2", "somadeped_Total", {2910, 15, 1305, 225}, kCalibri975, ReportFormat::Currency)
      .align(ReportAlign::Right);
  r.pageFooter.height = 360;
  r.reportFooter.height = 765;
  r.reportFooter.label("Label8", "Total", {2040, 150, 750, 360}, {"Tahoma", 14.25});
  r.reportFooter.rule("Shape2", 15, 135, 7320);
  r.reportFooter.sum("Function1", "SomaDePed_Total", {2970, 255, 1245, 240}, {}, ReportFormat::Currency)
      .align(ReportAlign::Right);
  r.setDataSource(ReportData({"ped_Forma_Pagamento", "SomaDeped_total"}, rows));
  r.setTitle(QStringLiteral("sábado, 12 de dezembro de 2026"));
  r.setCaption("Section4", "lblPeriodo", "Período: De 01/12/2026 a 31/12/2026");
  return r;
}

ReportLayout longList(const QString& name, int rows) {
  ReportLayout r(name);
  r.caption = QStringLiteral("Relatório - Todos Produtos");
  r.pageHeader.height = 500;
  r.pageHeader.label("Label3", "Código", {45, 220, 975, 255}, {"Tahoma", 9.75});
  r.detail.height = 315;
  r.detail.field("Text1", "pro_ID", {45, 50, 705, 225});
  r.detail.field("Text2", "pro_Produto", {800, 50, 4000, 225});
  ReportData d({"pro_ID", "pro_Produto"}, {});
  for (int i = 1; i <= rows; ++i) d.append({i, QStringLiteral("Produto %1").arg(i)});
  r.setDataSource(d);
  return r;
}

// What a tool prints, or none when it fails (its errors go to the log).
std::optional<QString> toolOutput(const QString& tool, const QStringList& args) {
  QProcess p;
  p.start(tool, args);
  if (!processEnds(p) || p.exitCode() != 0) {
    qWarning().noquote() << tool << "failed:" << QString::fromLocal8Bit(p.readAllStandardError());
    return std::nullopt;
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

// pdftotext's text of a PDF (pages first..last, 0 for all).
QString pdfText(const QString& file, int first = 0, int last = 0) {
  QStringList args{QStringLiteral("-layout")};
  if (first) args << QStringLiteral("-f") << QString::number(first) << QStringLiteral("-l") << QString::number(last);
  args << file << QStringLiteral("-");
  return toolOutput(QStringLiteral("pdftotext"), args).value_or(QStringLiteral("<pdftotext failed>"));
}

// pdfinfo's value of a key ("Pages", "Page size").
QString pdfInfo(const QString& file, const QString& key) {
  for (const QString& line : toolOutput(QStringLiteral("pdfinfo"), {file}).value_or(QString()).split(u'\n'))
    if (line.startsWith(key + u':')) return line.mid(key.size() + 1).trimmed();
  return {};
}

// The first page's size in points, rounded.
QSize pdfPageSize(const QString& file) {
  const QStringList parts = pdfInfo(file, QStringLiteral("Page size")).split(u' ');
  if (parts.size() < 3) return {};
  return QSize(qRound(parts[0].toDouble()), qRound(parts[2].toDouble()));
}

// pdffonts' lines of the fonts of a PDF: name, type, encoding, embedded,
// subset, with a map to characters.
QStringList pdfFonts(const QString& file) {
  const std::optional<QString> out = toolOutput(QStringLiteral("pdffonts"), {file});
  if (!out) return {};
  return out->split(u'\n', Qt::SkipEmptyParts).mid(2);
}

// A page of a PDF as poppler draws it, in grey at dpi.
QImage pdfPage(const QString& file, int page, int dpi) {
  const QString prefix = file + QStringLiteral("-page");
  if (!toolOutput(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                   QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-png"),
                   QStringLiteral("-singlefile"), file, prefix}))
    return {};
  return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
}

bool isWhite(const QImage& image, int x, int y) { return image.pixel(x, y) == qRgb(255, 255, 255); }

// The smallest rectangle holding every pixel that is not white between
// the rows from and to.
QRect inkBox(const QImage& image, int from, int to) {
  QRect box;
  for (int y = std::max(0, from); y < std::min(to, image.height()); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (!isWhite(image, x, y)) box |= QRect(x, y, 1, 1);
  return box;
}

// The words of a PDF with their boxes in points, as pdftotext -bbox finds
// them, page by page in its reading order.
struct PdfWord {
  int page;
  QString text;
  QRectF box;
};
QList<PdfWord> pdfWords(const QString& file) {
  QList<PdfWord> out;
  const QString html =
      toolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")}).value_or(QString());
  static const QRegularExpression tag(
      QStringLiteral("<page |<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" "
                     "yMax=\"([-0-9.]+)\">([^<]*)</word>"));
  int page = 0;
  for (auto it = tag.globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (m.captured(0).startsWith(QStringLiteral("<page"))) {
      ++page;
      continue;
    }
    out.append({page, m.captured(5),
                QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                       QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
  }
  return out;
}

// A report printed to a PDF through Qt's engine, as the print dialog's
// "print to file" does.
bool printToPdf(const ReportLayout& r, const QString& file) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(file);
  printer.setPageSize(QPageSize(QPageSize::A4));
  return ReportPrinter::print(r, &printer);
}

ReportLayout withCategorySalesCaptions(ReportLayout r, const ReportData& d) {
  r.setDataSource(d);
  r.setTitle(QStringLiteral("sábado, 12 de dezembro de 2026"));
  r.setCaption(QStringLiteral("Section4"), QStringLiteral("lblCategoria"), QStringLiteral("Categoria : TODOS"));
  r.setCaption(QStringLiteral("Section4"), QStringLiteral("lblPeriodo"), QStringLiteral("Período: Todos"));
  return r;
}

// The category-sales report of a few categories, flavour names long enough
// to take two lines, over more than one page.
ReportLayout categorySales() {
  ReportLayout r = drpRel_Venda_Categoria();
  ReportData d({"ite_cat", "ite_Nome", "Quantidade", "Total"}, {});
  for (int c = 1; c <= 6; ++c)
    for (int i = 1; i <= 14; ++i)
      d.append({QStringLiteral("CATEGORIA %1").arg(c),
                i % 3 ? QStringLiteral("PRODUTO %1.%2").arg(c).arg(i)
                      : QStringLiteral("1/2 CALABRESA ACEBOLADA / 1/2 QUATRO QUEIJOS COM BORDA DE CATUPIRY %1").arg(i),
                i, 10.5 * i});
  return withCategorySalesCaptions(r, d);
}

// Every product sold over two years of the demo database (`demo_data
// --clients 2000 --orders 20000`): category, name, quantity and cents, the
// flavours alone and as halves, the longest halves taking two lines.
ReportLayout demoSales() {
  ReportData d({"ite_cat", "ite_Nome", "Quantidade", "Total"}, {});
  QFile f(testSourceDir() + QStringLiteral("/tests/reports/data/vendas_por_categoria.txt"));
  if (!f.open(QIODevice::ReadOnly)) return ReportLayout(QStringLiteral("missing"));
  for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
    const QStringList c = line.split(u'|');
    if (c.size() == 4) d.append({c[0], c[1], c[2].toLongLong(), c[3].toLongLong() / 100.0});
  }
  return withCategorySalesCaptions(drpRel_Venda_Categoria(), d);
}

// The preview of that name after closing it with the answer given.
ReportPreview* closePreviewAnswering(ReportPreview* preview, int answer) {
  const QString name = preview->objectName();
  MessageBox::setNextAnswer(answer);
  preview->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return ReportPreview::find(name);
}

// The process's resident memory now, in MB.
double residenteMb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly))
    for (const QByteArray& linha : status.readAll().split('\n'))
      if (linha.startsWith("VmRSS:")) return linha.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return -1;
}

}  // namespace

// Makes the PDF writer's packer thread fail as running out of memory does.
class ReportPdfFaults {
 public:
  static void failPacking(int page) {
    ReportPdf::s_beforePacking = [page](int packing) {
      if (packing == page) throw std::bad_alloc();
    };
  }
  static void packSoundly() { ReportPdf::s_beforePacking = nullptr; }
};

class TstReportEngineOutput : public QObject {
  Q_OBJECT
 private slots:
  void cleanup();
  void pagePictureIsToScale_data();
  void pagePictureIsToScale();
  void linesOfAGrownLabelStayAboveWhatFollows();
  void pdfShowsFiguresAndPeriod();
  void pdfOfManyPages();
  void pdfPagesComeInTheirOrder();
  void pdfToAFolderThatIsNotThere();
  void pdfsAreForTheirOwnerOnly_data();
  void pdfsAreForTheirOwnerOnly();
  void pdfShowsWhatPrintingDoes();
  void pdfCutsTheBoldQtMakesAtTheBoxSide();
  void pdfWordsLieWherePrintingPutsThem();
  void pdfReadsInTheOrderOfPrinting_data();
  void pdfReadsInTheOrderOfPrinting();
  void printsTurnedToTheReportsOrientation();
  void previewOpensNotModalAndAsksBeforeClosing();
  void previewOfTheSameReportIsReused();
  void previewKeepsItsOwnRows();
  void previewTurnsPages();
  void previewLaysOutPagesAsTheyAreShown();
  void previewExportsPdf();
  void packingThatFailsFailsOnlyTheExport_data();
  void packingThatFailsFailsOnlyTheExport();
  void exportShowsItsProgressAndCanBeCancelled();
  void closingThePreviewGivesItsMemoryBack();
};

void TstReportEngineOutput::cleanup() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* p = qobject_cast<ReportPreview*>(w); p && p->isVisible()) {
      MessageBox::setNextAnswer(MessageBox::Yes);
      p->close();
    }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  MessageBox::takeShown();
}

void TstReportEngineOutput::pagePictureIsToScale_data() {
  QTest::addColumn<int>("dpi");
  QTest::newRow("96 dpi") << 96;
  QTest::newRow("192 dpi") << 192;
}

// No margins: a rule 1440 twips (one inch) from the paper's corner, one
// inch long, lies from dpi to 2 dpi pixels; a label one inch further.
void TstReportEngineOutput::pagePictureIsToScale() {
  QFETCH(int, dpi);
  ReportLayout r(QStringLiteral("scale"));
  r.leftMargin = r.topMargin = r.rightMargin = r.bottomMargin = 0;
  r.reportHeader.height = 5000;
  r.reportHeader.rule("rule", 1440, 1440, 1440);
  r.reportHeader.label("text", "MMMM", {2880, 2880, 1440, 400}, {"Arial", 20, true});
  r.reportHeader.label("right", "MM", {2880, 4320, 2880, 400}, {"Arial", 20, true}).align(ReportAlign::Right);
  const ReportPages pages(r);
  const QImage image = ReportPrinter::pageImage(pages, 0, dpi);
  QCOMPARE(image.width(), qRound(11906.0 * dpi / 1440));
  QCOMPARE(image.height(), qRound(16838.0 * dpi / 1440));

  const int mid = dpi + dpi / 2;
  QVERIFY(!isWhite(image, mid, dpi - 1) || !isWhite(image, mid, dpi));
  QVERIFY(isWhite(image, mid, dpi - dpi / 10));
  QVERIFY(isWhite(image, mid, dpi + dpi / 10));
  QVERIFY(isWhite(image, dpi - dpi / 10, dpi));
  QVERIFY(isWhite(image, 2 * dpi + dpi / 10, dpi));

  // Ink of each label only inside its box's columns, from its top: the
  // first left-aligned from 2 inches, the second right-aligned to 4.
  const QRect left = inkBox(image, 2 * dpi - dpi / 4, 3 * dpi - dpi / 4);
  QVERIFY2(left.left() >= 2 * dpi && left.left() < 2 * dpi + dpi / 8, qPrintable(QString::number(left.left())));
  QVERIFY(left.right() < 3 * dpi);
  QVERIFY(left.top() >= 2 * dpi && left.top() < 2 * dpi + dpi / 4);
  const QRect right = inkBox(image, 3 * dpi - dpi / 4, image.height());
  QVERIFY2(right.right() < 4 * dpi && right.right() > 4 * dpi - dpi / 8, qPrintable(QString::number(right.right())));
  QVERIFY(right.left() > 3 * dpi);
  QVERIFY(right.top() >= 3 * dpi);
}

// A label of several lines pushes a rule below it down by the room its
// lines take; every line is drawn in that room, whatever font stands in
// for the one named and however wide it spaces its lines.
void TstReportEngineOutput::linesOfAGrownLabelStayAboveWhatFollows() {
  ReportLayout r(QStringLiteral("grown"));
  r.leftMargin = r.topMargin = r.rightMargin = r.bottomMargin = 0;
  r.reportHeader.height = 2000;
  r.reportHeader.label("lines", "", {1440, 1440, 2880, 255}, {"Arial", 9.75}).grows();
  r.reportHeader.rule("below", 0, 1800, 7200);
  QStringList linhas;
  for (int i = 0; i < 7; ++i) linhas << QStringLiteral("Cartão Mgjy %1").arg(i);
  QVERIFY(r.setCaption(QStringLiteral("Section4"), QStringLiteral("lines"), linhas.join(QStringLiteral("\r\n"))));
  const ReportPages pages(r);
  const int dpi = 96;
  const QImage image = ReportPrinter::pageImage(pages, 0, dpi);
  // The rule alone reaches the paper's left edge.
  int regra = -1;
  for (int y = 0; y < image.height() && regra < 0; ++y)
    if (!isWhite(image, 2, y)) regra = y;
  QVERIFY(regra > 0);
  const int crescimento = 7 * ReportFont{QStringLiteral("Arial"), 9.75}.lineHeight() - 255;
  QVERIFY(std::abs(regra - (1800 + crescimento) * dpi / 1440.0) < 1.5);  // a pen a pixel wide, smoothed
  const QRect texto = inkBox(image, dpi, regra - 1);
  QVERIFY(texto.top() >= dpi);
  QVERIFY(texto.height() > 6 * dpi * 9.75 / 72);  // seven lines, not one
  QVERIFY2(inkBox(image, regra + 3, image.height()).isEmpty(),
           qPrintable(QStringLiteral("ink below the rule at %1").arg(inkBox(image, regra + 3, image.height()).top())));
}

// The payment-method example of December 2026: DINHEIRO 10,00 + 15,00
// and a cancelled order (0,00), VISA 25,50.
void TstReportEngineOutput::pdfShowsFiguresAndPeriod() {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("forma.pdf"));
  QVERIFY(ReportPrinter::writePdf(paymentReport({{"DINHEIRO", 25.0}, {"VISA", 25.5}}), file));
  QCOMPARE(pdfInfo(file, QStringLiteral("Pages")), QStringLiteral("1"));
  QCOMPARE(pdfPageSize(file), QSize(595, 842));  // A4
  const QString text = pdfText(file);
  for (const QString& s :
       {QStringLiteral("Relatório de Forma de Pagamento"), QStringLiteral("sábado, 12 de dezembro de 2026"),
        QStringLiteral("Período: De 01/12/2026 a 31/12/2026"), QStringLiteral("DINHEIRO"), QStringLiteral("R$ 25,00"),
        QStringLiteral("VISA"), QStringLiteral("R$ 25,50"), QStringLiteral("Total"), QStringLiteral("R$ 50,50")})
    QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" not in:\n") + text));
  // Lines in the order of the rows, the total under them.
  QVERIFY(text.indexOf(QStringLiteral("DINHEIRO")) < text.indexOf(QStringLiteral("VISA")));
  QVERIFY(text.indexOf(QStringLiteral("R$ 25,50")) < text.indexOf(QStringLiteral("R$ 50,50")));
}

void TstReportEngineOutput::pdfOfManyPages() {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("lista.pdf"));
  const ReportLayout r = longList(QStringLiteral("lista"), 150);
  const int pages = ReportPages(r).count();
  QVERIFY(pages > 2);
  QVERIFY(ReportPrinter::writePdf(r, file));
  QCOMPARE(pdfInfo(file, QStringLiteral("Pages")).toInt(), pages);
  // The column captions on every page; the last product on the last.
  for (int p = 1; p <= pages; ++p) QVERIFY(pdfText(file, p, p).contains(QStringLiteral("Código")));
  QVERIFY(pdfText(file, pages, pages).contains(QStringLiteral("Produto 150")));
  QVERIFY(!pdfText(file, 1, 1).contains(QStringLiteral("Produto 150")));
}

// Pages are packed apart from their painting: each page of the file still
// holds the rows the layout put on it, in its order, page after page.
void TstReportEngineOutput::pdfPagesComeInTheirOrder() {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("ordem.pdf"));
  const ReportLayout r = longList(QStringLiteral("ordem"), 700);
  const ReportPages laidOut(r);
  const int pages = laidOut.count();
  QVERIFY(pages > 12);
  QVERIFY(ReportPrinter::writePdf(r, file));
  QCOMPARE(pdfInfo(file, QStringLiteral("Pages")).toInt(), pages);
  static const QRegularExpression produto(QStringLiteral("Produto \\d+"));
  for (int p = 0; p < pages; ++p) {
    QStringList expected;
    for (const PlacedItem& it : laidOut.page(p))
      if (it.name == QLatin1String("Text2")) expected << it.text;
    QStringList found;
    for (auto m = produto.globalMatch(pdfText(file, p + 1, p + 1)); m.hasNext();) found << m.next().captured(0);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(found, expected);
  }
}

void TstReportEngineOutput::pdfToAFolderThatIsNotThere() {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("nada/r.pdf"));
  QVERIFY(!ReportPrinter::writePdf(longList(QStringLiteral("x"), 3), file));
  QVERIFY(!QFile::exists(file));
}

// Reports list clients and takings: saved from the preview or printed to a
// file from the print dialog, they are for their owner alone.
void TstReportEngineOutput::pdfsAreForTheirOwnerOnly_data() { umaskRows(); }

void TstReportEngineOutput::pdfsAreForTheirOwnerOnly() {
  QFETCH(int, mascara);
  QFETCH(int, anterior);
  QTemporaryDir dir;
  const QString exported = dir.filePath(QStringLiteral("exportado.pdf"));
  const QString printed = dir.filePath(QStringLiteral("impresso.pdf"));
  fileBefore(exported, anterior);
  fileBefore(printed, anterior);
  const UmaskScope comMascara{mode_t(mascara)};
  const ReportLayout r = longList(QStringLiteral("clientes"), 3);
  QVERIFY(ReportPrinter::writePdf(r, exported));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(printed);
  QVERIFY(ReportPrinter::print(r, &printer));
  for (const QString& file : {exported, printed}) {
    QCOMPARE(pdfInfo(file, QStringLiteral("Pages")), QStringLiteral("1"));
    QCOMPARE(modoDe(file), 0600);
  }
}

// The export writes its PDF itself; printing goes through Qt's own PDF
// engine. Drawn by the same reader, their pages are the same picture: the
// same glyphs where printing puts them (kerned, set smaller to fit, cut at
// the side of a box), rules and colours; the text reads back as written,
// letters joined in one glyph as their letters.
void TstReportEngineOutput::pdfShowsWhatPrintingDoes() {
  ReportLayout r(QStringLiteral("igual"));
  r.caption = QStringLiteral("Pedidos do mês");
  r.reportHeader.height = 1800;
  r.reportHeader.label("Label2", "Relatório de Pedidos", {45, 0, 6075, 435}, {"Calibri", 18});
  r.reportHeader.label("Label1", "%i", {45, 435, 6090, 300}, {"Calibri", 12, true}).color(QColor(139, 26, 26));
  // Wider than its box at its size: set smaller.
  r.reportHeader.label("Label5", "Confirmação fiável WAVE", {45, 800, 3000, 300}, {"Tahoma", 12});
  // Its first letter reaches left of the box, where it is cut.
  r.reportHeader.label("Label6", "jjj", {4000, 0, 2000, 1400}, {"Tahoma", 72});
  // Bold asked of a family with no bold face (fonts-dejavu-extra): made
  // bold by Qt.
  QVERIFY(QFontDatabase::hasFamily(QStringLiteral("DejaVu Math TeX Gyre")));
  r.reportHeader.label("Label7", "Negrito sintético", {0, 1300, 3000, 400}, {"DejaVu Math TeX Gyre", 14, true});
  r.reportHeader.rule("Shape1", 0, 1750, 7200).color(QColor(31, 58, 147));
  r.pageHeader.height = 400;
  r.pageHeader.label("Label3", "Valor Pedido", {0, 50, 1600, 255}, {"Tahoma", 11.25}).color(QColor(31, 58, 147));
  r.pageHeader.label("Label4", "Forma Pgto.", {2000, 50, 1800, 255}, {"Tahoma", 11.25}).align(ReportAlign::Center);
  r.detail.height = 315;
  r.detail.field("Text1", "ped_Ono", {0, 50, 900, 225}, {"Arial", 9.75});
  r.detail.field("Text2", "ped_Total", {900, 50, 1500, 225}, {"Arial", 9.75}, ReportFormat::Currency)
      .align(ReportAlign::Right);
  r.detail.field("Text3", "ped_Forma", {2500, 50, 2500, 225}, {"Tahoma", 9.75});
  ReportData d({"ped_Ono", "ped_Total", "ped_Forma"}, {});
  const QStringList formas{QStringLiteral("Cartão Visa"), QStringLiteral("Vale Refeição"),
                           QStringLiteral("Outros - PIX"), QStringLiteral("Dinheiro")};
  for (int i = 1; i <= 60; ++i) d.append({i, 10 + i * 7.35, formas[i % formas.size()]});
  r.setDataSource(d);
  r.setTitle(QStringLiteral("sábado, 12 de dezembro de 2026"));

  QTemporaryDir dir;
  const QString exported = dir.filePath(QStringLiteral("exportado.pdf"));
  const QString printed = dir.filePath(QStringLiteral("impresso.pdf"));
  QVERIFY(ReportPrinter::writePdf(r, exported));
  QVERIFY(printToPdf(r, printed));

  const int pages = pdfInfo(printed, QStringLiteral("Pages")).toInt();
  QVERIFY(pages >= 2);
  QCOMPARE(pdfInfo(exported, QStringLiteral("Pages")).toInt(), pages);
  QCOMPARE(pdfInfo(exported, QStringLiteral("Title")), r.caption);
  QCOMPARE(pdfPageSize(exported), QSize(595, 842));

  // Every font embedded, each with its map back to characters.
  const QStringList fonts = pdfFonts(exported);
  QVERIFY(fonts.size() >= 2);
  for (const QString& f : fonts) {
    const QStringList cols = f.split(u' ', Qt::SkipEmptyParts);
    QVERIFY2(cols.size() >= 7 && cols[cols.size() - 5] == u"yes" && cols[cols.size() - 3] == u"yes", qPrintable(f));
  }

  const QString text = pdfText(exported);
  for (const QString& s : {QStringLiteral("Relatório de Pedidos"), QStringLiteral("sábado, 12 de dezembro de 2026"),
                           QStringLiteral("Confirmação fiável WAVE"), QStringLiteral("jjj"),
                           QStringLiteral("Negrito sintético"), QStringLiteral("Valor Pedido"),
                           QStringLiteral("Forma Pgto."), QStringLiteral("Vale Refeição"), QStringLiteral("R$ 451,00")})
    QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" not in:\n") + text));
  QCOMPARE(pdfText(exported, pages, pages).count(QStringLiteral("Valor Pedido")), 1);

  // Pixels that differ by more than half the scale, against the pixels
  // inked at all: the edges of glyphs smoothed a little otherwise are
  // allowed, a glyph out of place by a pixel is not.
  const int dpi = 200;
  const auto dots = [&](int twips) { return twips * dpi / 1440; };
  for (int p = 1; p <= pages; ++p) {
    const QImage a = pdfPage(exported, p, dpi), b = pdfPage(printed, p, dpi);
    QVERIFY(!a.isNull() && a.size() == b.size());
    qint64 inked = 0, apart = 0;
    for (int y = 0; y < a.height(); ++y) {
      const uchar* la = a.constScanLine(y);
      const uchar* lb = b.constScanLine(y);
      for (int x = 0; x < a.width(); ++x) {
        inked += la[x] < 250 || lb[x] < 250;
        apart += std::abs(la[x] - lb[x]) > 128;
      }
    }
    QVERIFY(inked > 1000);
    QVERIFY2(apart * 1000 < inked,
             qPrintable(QStringLiteral("page %1: %2 of %3 pixels apart").arg(p).arg(apart).arg(inked)));
    if (p > 1) continue;
    // Nothing beside the box of "jjj" (left margin 720), where its glyphs
    // reach inside it.
    const QRect beside(dots(720 + 4000) - dpi / 5, dots(720), dpi / 5 - 1, dots(1700));
    const QRect inside(dots(720 + 4000) + 1, dots(720), dpi / 5, dots(1700));
    const auto ink = [](const QImage& i, const QRect& r) {
      int n = 0;
      for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += !isWhite(i, x, y);
      return n;
    };
    QVERIFY(ink(a, inside) > 0);
    QCOMPARE(ink(a, beside), 0);
    QCOMPARE(ink(b, beside), 0);
  }
}

// Qt makes bold a face that has none by drawing its glyphs again a little
// to the left: that copy too stays inside the box. The "T" of this face
// starts a hundredth of its size right of its origin, less than the copy
// moves.
void TstReportEngineOutput::pdfCutsTheBoldQtMakesAtTheBoxSide() {
  ReportLayout r(QStringLiteral("negrito"));
  r.reportHeader.height = 1400;
  QVERIFY(QFontDatabase::hasFamily(QStringLiteral("DejaVu Math TeX Gyre")));
  r.reportHeader.label("Label1", "T", {4000, 0, 2000, 1400}, {"DejaVu Math TeX Gyre", 72, true});
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("negrito.pdf"));
  QVERIFY(ReportPrinter::writePdf(r, file));
  const int dpi = 200;
  const QImage page = pdfPage(file, 1, dpi);
  QVERIFY(!page.isNull());
  // The box's left side, past the left margin of 720 twips.
  const int side = (720 + 4000) * dpi / 1440;
  const QImage beside = page.copy(side - dpi / 5, 0, dpi / 5 - 1, page.height());
  const QImage inside = page.copy(side + 1, 0, dpi / 5, page.height());
  QVERIFY(!inkBox(inside, 0, inside.height()).isNull());
  QCOMPARE(inkBox(beside, 0, beside.height()), QRect());
}

// What a reader highlights or copies of a word is its box: in the export
// each word's box is where printing puts it, whatever the face's ascent,
// descent and line gap (the titles' 18 and 12 points most of all).
void TstReportEngineOutput::pdfWordsLieWherePrintingPutsThem() {
  QTemporaryDir dir;
  const QString exported = dir.filePath(QStringLiteral("exportado.pdf"));
  const QString printed = dir.filePath(QStringLiteral("impresso.pdf"));
  ReportLayout r = paymentReport({{"DINHEIRO", 25.0}, {"VISA", 25.5}});
  r.detail.field("Text3", "ped_Forma_Pagamento", {4400, 45, 2000, 225}, {"DejaVu Sans", 9.75});
  QVERIFY(ReportPrinter::writePdf(r, exported));
  QVERIFY(printToPdf(r, printed));
  const QList<PdfWord> a = pdfWords(exported), b = pdfWords(printed);
  QVERIFY(a.size() > 15);
  QCOMPARE(a.size(), b.size());
  for (const PdfWord& w : a) {
    double nearest = 1e9;
    for (const PdfWord& v : b)
      if (v.page == w.page && v.text == w.text)
        nearest = std::min(
            nearest, std::max({std::abs(v.box.left() - w.box.left()), std::abs(v.box.top() - w.box.top()),
                               std::abs(v.box.right() - w.box.right()), std::abs(v.box.bottom() - w.box.bottom())}));
    QVERIFY2(nearest < 0.05, qPrintable(QStringLiteral("%1: %2 pt off").arg(w.text).arg(nearest)));
  }
}

void TstReportEngineOutput::pdfReadsInTheOrderOfPrinting_data() {
  QTest::addColumn<bool>("demo");
  QTest::newRow("long names") << false;
  QTest::newRow("demo database") << true;
}

// A reader copying the text of the category-sales report gets it in the
// same order from the export as from a printed PDF: each category's caption
// over its products, its total under them. Readers order blocks of text by
// their exact edges: a hair's difference from where printing puts a glyph
// copies a line elsewhere.
void TstReportEngineOutput::pdfReadsInTheOrderOfPrinting() {
  QFETCH(bool, demo);
  QTemporaryDir dir;
  const QString exported = dir.filePath(QStringLiteral("exportado.pdf"));
  const QString printed = dir.filePath(QStringLiteral("impresso.pdf"));
  const ReportLayout r = demo ? demoSales() : categorySales();
  QVERIFY(ReportPrinter::writePdf(r, exported));
  QVERIFY(printToPdf(r, printed));
  const auto texts = [](const QList<PdfWord>& words) {
    QStringList out;
    for (const PdfWord& w : words) out << w.text;
    return out;
  };
  const QStringList a = texts(pdfWords(exported)), b = texts(pdfWords(printed));
  QVERIFY(a.contains(QStringLiteral("CATUPIRY")));
  QCOMPARE(a, b);
}

void TstReportEngineOutput::printsTurnedToTheReportsOrientation() {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("impresso.pdf"));
  ReportLayout r = longList(QStringLiteral("paisagem"), 100);
  QVERIFY(r.setOrientation(2));
  QVERIFY(printToPdf(r, file));
  QCOMPARE(pdfPageSize(file), QSize(842, 595));
  // Laid out again for the landscape paper: fewer rows to a page.
  QCOMPARE(pdfInfo(file, QStringLiteral("Pages")).toInt(), ReportPages(r, QSize(16838, 11906)).count());
  QVERIFY(ReportPages(r, QSize(16838, 11906)).count() > ReportPages(r, QSize(11906, 16838)).count());
  QVERIFY(pdfText(file).contains(QStringLiteral("Produto 100")));
}

void TstReportEngineOutput::previewOpensNotModalAndAsksBeforeClosing() {
  QPointer<ReportPreview> preview = ReportPreview::showReport(paymentReport({{"VISA", 25.5}}));
  QVERIFY(preview);
  QCOMPARE(preview->objectName(), QStringLiteral("drpRel_Forma_Pagamento"));
  QCOMPARE(preview->windowTitle(), QStringLiteral("Forma de Pagamento"));
  QVERIFY(preview->isVisible());
  QVERIFY(!preview->isModal());
  QVERIFY(!QApplication::activeModalWidget());
  QCOMPARE(ReportPreview::find(QStringLiteral("drpRel_Forma_Pagamento")), preview.data());
  QCOMPARE(preview->findChild<QLabel*>("pageText")->text(), QStringLiteral("Página 1 de 1"));
  // Unloading the program's windows (a change of user) leaves it open.
  QVERIFY(!FormRegistry::openForms().contains(preview.data()));
  MessageBox::takeShown();
  DescarregaFormularios();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(preview && preview->isVisible());
  QVERIFY(MessageBox::shown().isEmpty());
  QVERIFY(!preview->findChild<QLabel*>("pagePicture")->pixmap().isNull());

  MessageBox::takeShown();
  QCOMPARE(closePreviewAnswering(preview, MessageBox::No), preview.data());
  QVERIFY(preview);
  QVERIFY(preview->isVisible());
  const QList<MessageBox::Shown> asked = MessageBox::takeShown();
  QCOMPARE(asked.size(), 1);
  QCOMPARE(asked[0].text, QStringLiteral("Aborta Impressão?"));
  QCOMPARE(asked[0].style, MessageBox::YesNo | MessageBox::Question);
  QCOMPARE(asked[0].title, MessageBox::programTitle());

  QVERIFY(!closePreviewAnswering(preview, MessageBox::Yes));
  QVERIFY(!preview);
  QCOMPARE(textos(MessageBox::takeShown()), QStringList{"Aborta Impressão?"});
}

void TstReportEngineOutput::previewOfTheSameReportIsReused() {
  ReportPreview* first = ReportPreview::showReport(paymentReport({{"VISA", 25.5}}));
  ReportLayout other = paymentReport({{"DINHEIRO", 7.0}});
  other.setCaption("Section4", "lblPeriodo", "Período: Todos");
  ReportPreview* second = ReportPreview::showReport(other);
  QCOMPARE(second, first);
  const QString text = ReportPages::describe(second->pages().page(0));
  QVERIFY(text.contains(QStringLiteral("\"Período: Todos\"")));
  QVERIFY(text.contains(QStringLiteral("\"R$ 7,00\"")));
  QVERIFY(!text.contains(QStringLiteral("VISA")));

  // Another report has a preview of its own.
  ReportPreview* list = ReportPreview::showReport(longList(QStringLiteral("drpRel_Produtos"), 2));
  QVERIFY(list != first);
  QVERIFY(first->isVisible() && list->isVisible());
}

// The rows come from a recordset that the next report window reuses: the
// open preview still prints the rows it was given.
void TstReportEngineOutput::previewKeepsItsOwnRows() {
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("preview"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(db.open());
    QSqlQuery q(db);
    QVERIFY(q.exec("CREATE TABLE TB_Pedido (ped_Forma_Pagamento TEXT, ped_Total NUMERIC(12,2))"));
    QVERIFY(q.exec("INSERT INTO TB_Pedido VALUES ('DINHEIRO', 10), ('visa', 25.5), ('Dinheiro', 15)"));
    Recordset rs;
    rs.Open(QStringLiteral("SELECT upper(ped_Forma_Pagamento) AS ped_Forma_Pagamento, sum(ped_Total) AS "
                           "SomaDeped_total FROM TB_Pedido GROUP BY upper(ped_Forma_Pagamento) ORDER BY 1"),
            {}, QStringLiteral("preview"));
    ReportLayout r = paymentReport({});
    r.setDataSource(ReportData::fromRecordset(rs));
    ReportPreview* preview = ReportPreview::showReport(r);

    rs.Open(QStringLiteral("SELECT 'PIX' AS ped_Forma_Pagamento, 1 AS SomaDeped_total"), {}, QStringLiteral("preview"));
    rs.Close();
    QVERIFY(q.exec("DELETE FROM TB_Pedido"));
    preview->showPage(0);
    const QString text = ReportPages::describe(preview->pages().page(0));
    QVERIFY(text.contains(QStringLiteral("\"DINHEIRO\"")));
    QVERIFY(text.contains(QStringLiteral("\"R$ 25,00\"")));
    QVERIFY(text.contains(QStringLiteral("\"R$ 50,50\"")));
    QVERIFY(!text.contains(QStringLiteral("PIX")));
  }
  cleanup();
  QSqlDatabase::removeDatabase(QStringLiteral("preview"));
}

void TstReportEngineOutput::previewTurnsPages() {
  ReportPreview* preview = ReportPreview::showReport(longList(QStringLiteral("paginas"), 150));
  const int pages = preview->pages().count();
  QVERIFY(pages > 2);
  auto* label = preview->findChild<QLabel*>("pageText");
  auto* next = preview->findChild<QToolButton*>("next");
  auto* last = preview->findChild<QToolButton*>("last");
  auto* first = preview->findChild<QToolButton*>("first");
  auto* previous = preview->findChild<QToolButton*>("previous");
  QVERIFY(label && next && last && first && previous);
  QVERIFY(!previous->isEnabled());
  QTest::mouseClick(next, Qt::LeftButton);
  QCOMPARE(preview->currentPage(), 1);
  QCOMPARE(label->text(), QStringLiteral("Página 2 de %1").arg(pages));
  QTest::mouseClick(last, Qt::LeftButton);
  QCOMPARE(preview->currentPage(), pages - 1);
  QVERIFY(!next->isEnabled());
  preview->showPage(pages + 5);
  QCOMPARE(preview->currentPage(), pages - 1);
  QTest::mouseClick(first, Qt::LeftButton);
  QCOMPARE(preview->currentPage(), 0);

  // The same by keyboard.
  preview->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(preview));
  QTest::keyClick(preview, Qt::Key_PageDown);
  QCOMPARE(preview->currentPage(), 1);
  QTest::keyClick(preview, Qt::Key_End, Qt::ControlModifier);
  QCOMPARE(preview->currentPage(), pages - 1);
  QTest::keyClick(preview, Qt::Key_PageUp);
  QCOMPARE(preview->currentPage(), pages - 2);
  QTest::keyClick(preview, Qt::Key_Home, Qt::ControlModifier);
  QCOMPARE(preview->currentPage(), 0);
  MessageBox::takeShown();
  MessageBox::setNextAnswer(MessageBox::No);
  QTest::keyClick(preview, Qt::Key_Escape);
  QCOMPARE(textos(MessageBox::takeShown()), QStringList{"Aborta Impressão?"});
  QVERIFY(preview->isVisible());

  auto* picture = preview->findChild<QLabel*>("pagePicture");
  const int width100 = picture->width();
  preview->setZoom(200);
  QVERIFY(qAbs(picture->width() - 2 * width100) <= 2);
  auto* zoom = preview->findChild<QComboBox*>("zoomBox");
  QVERIFY(zoom);
  QCOMPARE(zoom->currentText(), QStringLiteral("200%"));
  zoom->setCurrentIndex(zoom->findData(50));
  QCOMPARE(preview->zoom(), 50);
  QVERIFY(qAbs(2 * picture->width() - width100) <= 2);
}

// The first page shows at once, laid out alone; the pages after it are laid
// out as they are shown, and the rest a slice at a time while the window
// waits for events; the last is shown once it exists, and then the count is
// known. The pages come out as when laid out all at once.
void TstReportEngineOutput::previewLaysOutPagesAsTheyAreShown() {
  const ReportLayout r = longList(QStringLiteral("sob_demanda"), 400);
  const ReportPages todas(r);
  const int pages = todas.count();
  QVERIFY(pages > 5);
  ReportPreview* preview = ReportPreview::showReport(r);
  auto* label = preview->findChild<QLabel*>("pageText");
  QCOMPARE(preview->pages().laidOut(), 2);  // the first, and the second begun
  QVERIFY(!preview->pages().complete());
  QCOMPARE(label->text(), QStringLiteral("Página 1 de 2 ou mais"));
  QVERIFY(preview->findChild<QToolButton*>("next")->isEnabled());
  preview->showPage(2);
  QCOMPARE(preview->pages().laidOut(), 4);
  QCOMPARE(label->text(), QStringLiteral("Página 3 de 4 ou mais"));
  preview->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(preview));
  QTest::keyClick(preview, Qt::Key_End, Qt::ControlModifier);
  QTRY_VERIFY(preview->pages().complete());
  QTRY_COMPARE(preview->currentPage(), pages - 1);
  QCOMPARE(label->text(), QStringLiteral("Página %1 de %1").arg(pages));
  for (int i : {0, 2, pages - 1})
    QCOMPARE(ReportPages::describe(preview->pages().page(i)), ReportPages::describe(todas.page(i)));
  // A page past the end shows the last.
  preview->showPage(pages + 3);
  QCOMPARE(preview->currentPage(), pages - 1);
}

void TstReportEngineOutput::previewExportsPdf() {
  QTemporaryDir dir;
  ReportPreview* preview = ReportPreview::showReport(paymentReport({{"VISA", 25.5}}));
  FileDialog::setNextFileName(dir.filePath(QStringLiteral("saida")));
  preview->exportar();
  const QString file = dir.filePath(QStringLiteral("saida.pdf"));
  QVERIFY(QFile::exists(file));
  QVERIFY(pdfText(file).contains(QStringLiteral("R$ 25,50")));

  // A cancelled choice writes nothing; a file that cannot be written is told.
  FileDialog::setNextFileName(QString());
  preview->exportar();
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"saida.pdf"});
  MessageBox::takeShown();
  FileDialog::setNextFileName(dir.filePath(QStringLiteral("nada/r.pdf")));
  preview->exportar();
  const QList<MessageBox::Shown> shown = MessageBox::takeShown();
  QCOMPARE(shown.size(), 1);
  QVERIFY(shown[0].text.startsWith(QStringLiteral("Não foi possível gravar o arquivo ")));
}

void TstReportEngineOutput::packingThatFailsFailsOnlyTheExport_data() {
  QTest::addColumn<int>("page");  // from the end when negative
  QTest::newRow("the first") << 0;
  QTest::newRow("one past those packed ahead") << 6;
  QTest::newRow("the last, packed as the file ends") << -1;
}

// Memory that runs out while a page is packed, away from the screen's
// thread: the export fails with its box, no part of the file is left, and
// the program goes on to export the same report whole.
void TstReportEngineOutput::packingThatFailsFailsOnlyTheExport() {
  QFETCH(int, page);
  QTemporaryDir dir;
  const ReportLayout r = longList(QStringLiteral("semMemoria"), 400);
  const int pages = ReportPages(r).count();
  QVERIFY(pages > 8);
  ReportPreview* preview = ReportPreview::showReport(r);
  const QString file = dir.filePath(QStringLiteral("r.pdf"));
  const auto sound = qScopeGuard([] { ReportPdfFaults::packSoundly(); });
  ReportPdfFaults::failPacking(page < 0 ? pages + page : page);
  MessageBox::takeShown();
  FileDialog::setNextFileName(file);
  preview->exportar();
  const QList<MessageBox::Shown> shown = MessageBox::takeShown();
  QCOMPARE(shown.size(), 1);
  QCOMPARE(shown[0].text, QStringLiteral("Não foi possível gravar o arquivo ") + QDir::toNativeSeparators(file));
  QCOMPARE(shown[0].style, int(MessageBox::Exclamation));
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());

  ReportPdfFaults::packSoundly();
  FileDialog::setNextFileName(file);
  preview->exportar();
  QVERIFY(MessageBox::takeShown().isEmpty());
  QCOMPARE(pdfInfo(file, QStringLiteral("Pages")).toInt(), pages);
}

// A report of many pages takes its time: a window tells the pages done of
// the total while the program keeps answering, and "Cancelar" stops the
// export with no part of the new file written and the old one kept.
void TstReportEngineOutput::exportShowsItsProgressAndCanBeCancelled() {
  QTemporaryDir dir;
  const ReportLayout r = longList(QStringLiteral("andamento"), 400);
  const int pages = ReportPages(r).count();
  QVERIFY(pages > 5);
  ReportPreview* preview = ReportPreview::showReport(r);

  // What the progress window showed at each turn of the event loop.
  struct Visto {
    int maximo = -1;
    int valor = -1;
    QString texto;
  };
  QList<Visto> vistos;
  int paraCancelar = -1;  // cancels once this many pages are done
  QTimer olho;
  olho.setInterval(0);
  QObject::connect(&olho, &QTimer::timeout, [&] {
    auto* w = preview->findChild<QProgressDialog*>(QStringLiteral("frmAndamentoRelatorio"));
    if (!w || !w->isVisible()) return;
    vistos.append({w->maximum(), w->value(), w->labelText()});
    if (paraCancelar >= 0 && w->maximum() == pages && w->value() >= paraCancelar) {
      const QList<QPushButton*> botoes = w->findChildren<QPushButton*>();
      QCOMPARE(botoes.size(), 1);
      QCOMPARE(botoes[0]->text(), QStringLiteral("Cancelar"));
      QTest::mouseClick(botoes[0], Qt::LeftButton);
    }
  });
  olho.start();

  FileDialog::setNextFileName(dir.filePath(QStringLiteral("inteiro.pdf")));
  preview->exportar();
  QCOMPARE(pdfInfo(dir.filePath(QStringLiteral("inteiro.pdf")), QStringLiteral("Pages")).toInt(), pages);
  QVERIFY(!vistos.isEmpty());
  QCOMPARE(vistos.last().maximo, pages);
  QCOMPARE(vistos.last().valor, pages);
  QVERIFY2(vistos.last().texto.contains(QStringLiteral(" de %1").arg(pages)), qPrintable(vistos.last().texto));
  // Counted up page by page, not shown only at the end.
  QSet<int> valores;
  for (const Visto& v : vistos)
    if (v.maximo == pages) valores.insert(v.valor);
  QVERIFY(valores.size() > pages / 2);
  QVERIFY(!preview->findChild<QProgressDialog*>(QStringLiteral("frmAndamentoRelatorio")));

  // Cancelled half-way over a file already there.
  const QString antigo = dir.filePath(QStringLiteral("antigo.pdf"));
  {
    QFile f(antigo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("o de ontem");
  }
  vistos.clear();
  paraCancelar = pages / 2;
  MessageBox::takeShown();
  FileDialog::setNextFileName(antigo);
  preview->exportar();
  olho.stop();
  QVERIFY(!vistos.isEmpty());
  QVERIFY(vistos.last().valor < pages);
  QFile f(antigo);
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(f.readAll(), QByteArray("o de ontem"));
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"antigo.pdf", "inteiro.pdf"}));
  // A cancel is the user's own: no box about it.
  QVERIFY(MessageBox::takeShown().isEmpty());
}

FRUMENTO_TEST_MAIN(TstReportEngineOutput)
// A report of a million rows, its preview closed: what it held goes back
// to the system at once, under the program's heap policy (which keeps
// freed blocks in the heap for the next print).
void TstReportEngineOutput::closingThePreviewGivesItsMemoryBack() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  QSKIP("A sanitizer's allocator keeps freed memory: there is no heap of ours to give back");
#endif
  ReportPrinter::keepPageBuffers();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  malloc_trim(0);
  const double antes = residenteMb();
  QPointer<ReportPreview> preview = ReportPreview::showReport(longList(QStringLiteral("drpMemoria"), 1'000'000));
  QVERIFY(QTest::qWaitForWindowExposed(preview));
  const double aberto = residenteMb();
  QVERIFY2(aberto - antes > 60, qPrintable(QStringLiteral("%1 -> %2 MB").arg(antes).arg(aberto)));
  QVERIFY(!closePreviewAnswering(preview, MessageBox::Yes));
  QVERIFY(!preview);
  // At most a quarter of it left.
  QTRY_VERIFY2(residenteMb() - antes < (aberto - antes) / 4,
               qPrintable(QStringLiteral("%1 -> %2 -> %3 MB").arg(antes).arg(aberto).arg(residenteMb())));
}

#include "tst_reportengine_output.moc"
