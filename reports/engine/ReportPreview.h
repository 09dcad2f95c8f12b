#pragma once

// How a report window hands over its report: fill the layout's run-time
// settings (data source, title, captions, orientation), then
//
//   ReportPreview::showReport(std::move(report));    // the preview, not modal
//   ReportPrinter::print(report, &printer);          // straight to a printer
//   ReportPrinter::writePdf(report, "/tmp/r.pdf");   // a PDF file
//
// The preview window is named after the report (ReportLayout::name), one
// per report: showing a report whose preview is open hands that window the
// new report. Closing it asks "Aborta Impressão?"; only Yes closes it (and
// unloads it: the next show starts afresh). It offers printing and export
// to PDF, and keeps its own copy of the rows. Previews are not among the
// loaded windows of FormRegistry: unloading every window leaves them open.

#include <QPointer>

#include "platform/Form.h"
#include "reports/engine/ReportLayout.h"
#include "reports/engine/ReportPages.h"
#include "reports/engine/ReportPrinter.h"

class QLabel;
class QScrollArea;
class QTimer;
class QToolButton;

class ReportPreview : public Form {
  Q_OBJECT
 public:
  // Shows the report in its preview (created or reused), not modal, in
  // front; returns the window.
  static ReportPreview* showReport(ReportLayout report);
  // The same with its pages planned already (as far as its first page, say,
  // away from the screen's thread); the rest is laid out in the window.
  static ReportPreview* showReport(const ReportPages& pages);
  // The open preview of the named report, nullptr when none.
  static ReportPreview* find(const QString& reportName);
  ~ReportPreview() override;

  const ReportLayout& report() const { return m_report; }
  const ReportPages& pages() const { return m_pages; }
  int currentPage() const { return m_page; }  // from 0
  void showPage(int index);
  // The last page: at once when every page is laid out, else once it is
  // (unless another page is asked for meanwhile).
  void showLastPage();

  // The commands of the preview's tool bar: print asks for the printer,
  // export for the PDF file to write; both report a failure in a box.
  void imprimir();
  void exportar();
  // Zoom in percent of the paper's real size.
  void setZoom(int percent);
  int zoom() const { return m_zoom; }

 protected:
  bool queryUnload() override;

 private:
  explicit ReportPreview(const QString& name);
  void setReport(const ReportPages& pages);
  void drawPage();
  // A slice of the laying out of the rest of the pages.
  void layOutSome();

  ReportLayout m_report;
  ReportPages m_pages;
  int m_page = 0;
  int m_zoom = 100;
  QScrollArea* m_scroll = nullptr;
  QLabel* m_picture = nullptr;
  QLabel* m_pageText = nullptr;
  QToolButton* m_first = nullptr;
  QToolButton* m_previous = nullptr;
  QToolButton* m_next = nullptr;
  QToolButton* m_last = nullptr;
  QLabel* m_busy = nullptr;
  QTimer* m_layOut = nullptr;
  bool m_wantsLast = false;
};
