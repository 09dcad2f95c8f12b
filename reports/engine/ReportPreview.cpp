/*
 * The preview window of a report, one per report name. Pages are laid out lazily: showPage and
 * drawPage ask ReportPages only as far as the page shown, and while the report is incomplete a
 * zero-interval timer runs layOutSome in short slices until the count is known. drawPage renders
 * the current page as an image at the zoom's resolution. Open previews live in a list of their own
 * rather than in FormRegistry, and showReport reuses the one found by name. Printing and export
 * run through ReportPrinter under an Andamento dialog that keeps events flowing and lets the job
 * be cancelled.
 */
#include "reports/engine/ReportPreview.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/FileDialog.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"

namespace {
// When the icon theme has no such icon, the button shows its text alone (for example "|<"), so the
// bar still reads.
QToolButton* toolButton(QWidget* parent, const char* name, const QString& icon, const QString& text,
                        const QString& tip) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setIcon(QIcon::fromTheme(icon));
  b->setText(text);
  b->setToolTip(tip);
  b->setToolButtonStyle(b->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
  b->setAutoRaise(true);
  return b;
}

// The zoom box's choices in percent. setZoom selects the item whose data equals the zoom, so a
// zoom outside this list (anything from 10 to 400 is accepted) leaves the box with no item
// selected.
const int kZooms[] = {50, 75, 100, 125, 150, 200};

// The window of a print or export: a report of years takes a minute, so it
// says how far it got, keeps the windows painting and lets the job be
// cancelled. verbo says what is done to each page ("Exportando").
class Andamento {
 public:
  // A range of 0 to 0 shows a busy bar until a total is known. A minimum duration of 0, show and
  // processEvents put the window on screen before the first page is worked on. With autoClose and
  // autoReset off, the window stays as it is when the value reaches the maximum, and it goes when
  // this object does.
  Andamento(QWidget* pai, const QString& verbo) : m_janela(pai), m_verbo(verbo) {
    m_janela.setObjectName(QStringLiteral("frmAndamentoRelatorio"));
    m_janela.setWindowTitle(QStringLiteral("Frumento"));
    m_janela.setLabelText(QStringLiteral("Preparando as páginas..."));
    m_janela.setCancelButtonText(QStringLiteral("Cancelar"));
    m_janela.setWindowModality(Qt::ApplicationModal);
    m_janela.setAutoClose(false);
    m_janela.setAutoReset(false);
    m_janela.setMinimumDuration(0);
    m_janela.setRange(0, 0);
    m_janela.show();
    QCoreApplication::processEvents();
  }
  // A negative total means pages are still being laid out, and feitas counts them. Otherwise, with
  // a total of 120, feitas 0 reads "página 1 de 120" and feitas 120 reads "página 120 de 120"
  // through the min. The range is at least 1, so a report of no pages does not fall back to a busy
  // bar. Returning false tells the job to stop.
  ReportProgress progresso() {
    return [this](int feitas, int total) {
      if (total < 0) {
        m_janela.setLabelText(QStringLiteral("Preparando as páginas... %1").arg(feitas));
      } else {
        if (m_janela.maximum() != total) m_janela.setRange(0, std::max(total, 1));
        m_janela.setLabelText(
            QStringLiteral("%1 página %2 de %3").arg(m_verbo).arg(std::min(feitas + 1, total)).arg(total));
        m_janela.setValue(feitas);
      }
      QCoreApplication::processEvents();
      return !m_janela.wasCanceled();
    };
  }
  bool cancelado() const { return m_janela.wasCanceled(); }

 private:
  QProgressDialog m_janela;
  QString m_verbo;
};

// The open previews. They are not among the program's windows: unloading
// every window (a change of user) leaves them open, as printed reports
// stand apart from the windows.
QList<QPointer<ReportPreview>>& previews() {
  // Guarded pointers become null when a preview is destroyed; find prunes them.
  static QList<QPointer<ReportPreview>> list;
  return list;
}
}  // namespace

// Taken out of FormRegistry at once and kept in previews() instead.
ReportPreview::ReportPreview(const QString& name) : Form(name) {
  FormRegistry::remove(this);
  previews().append(this);
  setChrome(plainWindow());
  setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
  setModal(false);

  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(4, 4, 4, 4);
  m_first =
      toolButton(this, "first", QStringLiteral("go-first"), QStringLiteral("|<"), QStringLiteral("Primeira página"));
  m_previous = toolButton(this, "previous", QStringLiteral("go-previous"), QStringLiteral("<"),
                          QStringLiteral("Página anterior"));
  m_pageText = new QLabel(this);
  m_pageText->setObjectName(QStringLiteral("pageText"));
  m_next = toolButton(this, "next", QStringLiteral("go-next"), QStringLiteral(">"), QStringLiteral("Próxima página"));
  m_last = toolButton(this, "last", QStringLiteral("go-last"), QStringLiteral(">|"), QStringLiteral("Última página"));
  // While the rest of a long report is laid out, a page at a time.
  m_busy = new QLabel(QStringLiteral("Preparando as páginas..."), this);
  m_busy->setObjectName(QStringLiteral("layingOut"));
  m_busy->hide();
  // An interval of 0 fires whenever the event loop is idle, so laying out proceeds between paints
  // and keys.
  m_layOut = new QTimer(this);
  m_layOut->setInterval(0);
  connect(m_layOut, &QTimer::timeout, this, [this] { layOutSome(); });
  auto* zoomBox = new QComboBox(this);
  zoomBox->setObjectName(QStringLiteral("zoomBox"));
  for (int z : kZooms) zoomBox->addItem(QStringLiteral("%1%").arg(z), z);
  // Index 2 is 100%, matching m_zoom's initial value. It is set before the signal is connected, so
  // no setZoom or drawPage runs during construction.
  zoomBox->setCurrentIndex(2);
  auto* print = toolButton(this, "print", QStringLiteral("document-print"), QStringLiteral("Imprimir"),
                           QStringLiteral("Imprimir o relatório"));
  auto* exportPdf = toolButton(this, "exportPdf", QStringLiteral("document-save-as"), QStringLiteral("Exportar"),
                               QStringLiteral("Exportar o relatório para um arquivo PDF"));
  for (QWidget* w : {static_cast<QWidget*>(m_first), static_cast<QWidget*>(m_previous),
                     static_cast<QWidget*>(m_pageText), static_cast<QWidget*>(m_next), static_cast<QWidget*>(m_last)})
    bar->addWidget(w);
  bar->addSpacing(12);
  bar->addWidget(zoomBox);
  bar->addSpacing(12);
  bar->addWidget(m_busy);
  bar->addStretch();
  bar->addWidget(print);
  bar->addWidget(exportPdf);

  m_picture = new QLabel;
  m_picture->setObjectName(QStringLiteral("pagePicture"));
  m_picture->setAlignment(Qt::AlignCenter);
  m_scroll = new QScrollArea(this);
  m_scroll->setObjectName(QStringLiteral("pageArea"));
  m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  m_scroll->setBackgroundRole(QPalette::Dark);
  m_scroll->setWidget(m_picture);
  m_scroll->setWidgetResizable(false);

  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  box->addLayout(bar);
  box->addWidget(m_scroll, 1);

  connect(m_first, &QToolButton::clicked, this, [this] { showPage(0); });
  // showPage clamps the index, so these need no bounds check of their own.
  connect(m_previous, &QToolButton::clicked, this, [this] { showPage(m_page - 1); });
  connect(m_next, &QToolButton::clicked, this, [this] { showPage(m_page + 1); });
  connect(m_last, &QToolButton::clicked, this, [this] { showLastPage(); });
  connect(zoomBox, &QComboBox::currentIndexChanged, this,
          [this, zoomBox](int i) { setZoom(zoomBox->itemData(i).toInt()); });
  connect(print, &QToolButton::clicked, this, [this] { imprimir(); });
  connect(exportPdf, &QToolButton::clicked, this, [this] { exportar(); });

  // By keyboard: Page Down/Up turn pages, Ctrl+Home/End go to the first and
  // last, Ctrl+P prints, Esc closes (with the question); the arrows scroll.
  const auto key = [this](QKeySequence k, auto action) {
    auto* s = new QShortcut(k, this);
    connect(s, &QShortcut::activated, this, action);
  };
  key(QKeySequence(Qt::Key_PageDown), [this] { showPage(m_page + 1); });
  key(QKeySequence(Qt::Key_PageUp), [this] { showPage(m_page - 1); });
  key(QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { showPage(0); });
  key(QKeySequence(Qt::CTRL | Qt::Key_End), [this] { showLastPage(); });
  key(QKeySequence::Print, [this] { imprimir(); });
  key(QKeySequence(Qt::Key_Escape), [this] { close(); });
  // Tool buttons take focus only by Tab, so a click leaves focus on the scroll area, where the
  // arrow keys scroll.
  for (QToolButton* b : findChildren<QToolButton*>()) b->setFocusPolicy(Qt::TabFocus);
  m_scroll->setFocusPolicy(Qt::StrongFocus);
  setFocusProxy(m_scroll);

  QScreen* s = QGuiApplication::primaryScreen();
  // 1024x768 stands in when there is no primary screen. The window is at most 980 wide and nine
  // tenths of the available height.
  const QRect avail = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
  resize(std::min(avail.width(), 980), avail.height() * 9 / 10);
}

// The report is planned from scratch here; the overload below takes pages already planned.
ReportPreview* ReportPreview::showReport(ReportLayout report) { return showReport(ReportPages(report)); }

ReportPreview* ReportPreview::showReport(const ReportPages& pages) {
  const QString name = pages.layout().name;
  // A preview already open under this name is handed the new report instead of a second window
  // being opened.
  ReportPreview* w = find(name);
  if (!w) w = new ReportPreview(name);
  w->setReport(pages);
  w->QWidget::show();
  w->raise();
  w->activateWindow();
  w->m_scroll->setFocus();
  return w;
}

// A preview whose frumento_unloaded property is true is passed over, so the next show creates a
// fresh window.
ReportPreview* ReportPreview::find(const QString& reportName) {
  previews().removeAll(nullptr);
  for (ReportPreview* p : previews())
    if (p->objectName() == reportName && !p->property("frumento_unloaded").toBool()) return p;
  return nullptr;
}

// A new report always starts at page 0 and drops any pending request for the last page.
void ReportPreview::setReport(const ReportPages& pages) {
  m_report = pages.layout();
  m_pages = pages;
  setWindowTitle(m_report.caption);
  m_page = 0;
  m_wantsLast = false;
  drawPage();
}

void ReportPreview::showPage(int index) {
  m_wantsLast = false;
  // Laid out only as far as the page shown.
  index = std::max(index, 0);
  // hasPage lays out as far as index. When that page does not exist, the last page laid out is
  // shown instead: with 12 pages, index 15 becomes 11. With no pages, nothing changes.
  if (!m_pages.hasPage(index)) index = m_pages.laidOut() - 1;
  if (index < 0) return;
  m_page = index;
  drawPage();
}

void ReportPreview::showLastPage() {
  // Until the count is known, the request is only recorded; layOutSome honours it once laying out
  // ends.
  if (!m_pages.complete()) {
    m_wantsLast = true;
    return;
  }
  showPage(m_pages.laidOut() - 1);
}

void ReportPreview::layOutSome() {
  // Slices short enough that a key or a paint never waits long for them.
  const bool done = m_pages.layOutFor(20);
  if (!done) {
    const int pages = m_pages.laidOut();
    m_pageText->setText(QStringLiteral("Página %1 de %2 ou mais").arg(m_page + 1).arg(pages));
    m_next->setEnabled(true);
    m_last->setEnabled(true);
    return;
  }
  // The page drawn at the next turn, apart from the slice.
  m_layOut->stop();
  // Deferred to the next turn of the event loop, so the redraw is not added to the slice's time. A
  // pending last-page request is served now that the count is final.
  QTimer::singleShot(0, this, [this] {
    if (m_wantsLast)
      showLastPage();
    else
      drawPage();
  });
}

void ReportPreview::setZoom(int percent) {
  // The blocker keeps the box's change signal from re-entering setZoom.
  m_zoom = std::clamp(percent, 10, 400);
  if (auto* box = findChild<QComboBox*>(QStringLiteral("zoomBox"))) {
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(box->findData(m_zoom));
  }
  drawPage();
}

void ReportPreview::drawPage() {
  // Past the page shown, the count is known once the report is laid out to
  // its end (the last page asked for).
  m_pages.hasPage(m_page);
  const int pages = m_pages.laidOut();
  m_pageText->setText(
      (m_pages.complete() ? QStringLiteral("Página %1 de %2") : QStringLiteral("Página %1 de %2 ou mais"))
          .arg(pages ? m_page + 1 : 0)
          .arg(pages));
  m_first->setEnabled(m_page > 0);
  m_previous->setEnabled(m_page > 0);
  const bool complete = m_pages.complete();
  // Next and last stay enabled on the last known page while more may follow.
  m_next->setEnabled(m_page + 1 < pages || !complete);
  m_last->setEnabled(m_page + 1 < pages || !complete);
  m_busy->setVisible(!complete);
  if (complete) {
    m_layOut->stop();
    unsetCursor();
  } else if (!m_layOut->isActive()) {
    m_layOut->start();
    setCursor(Qt::BusyCursor);
  }
  // With no pages, the label reads "Página 0 de 0" and the picture is cleared.
  if (!pages) {
    m_picture->clear();
    return;
  }
  const double ratio = devicePixelRatioF();
  // Example: 96 logical dpi, 150% zoom and a pixel ratio of 2 render at 288 dpi. The label is then
  // sized to the image divided by the ratio, because the scroll area does not resize its widget.
  QImage image = ReportPrinter::pageImage(m_pages, m_page, qRound(logicalDpiX() * m_zoom / 100.0 * ratio));
  image.setDevicePixelRatio(ratio);
  m_picture->setPixmap(QPixmap::fromImage(image));
  m_picture->resize(image.size() / ratio);
}

void ReportPreview::imprimir() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageOrientation(m_report.orientation == ReportOrientation::Landscape ? QPageLayout::Landscape
                                                                                  : QPageLayout::Portrait);
  printer.setDocName(m_report.caption);
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  bool impresso = false;
  {
    // The progress window is scoped so that it closes before any message box. A cancelled job
    // returns with no message.
    Andamento andamento(this, QStringLiteral("Imprimindo"));
    impresso = ReportPrinter::print(m_report, &printer, andamento.progresso());
    if (andamento.cancelado()) return;
  }
  if (!impresso)
    MessageBox::show(QStringLiteral("Não foi possível imprimir o relatório."), MessageBox::Exclamation, QString(),
                     this);
}

void ReportPreview::exportar() {
  QString file = FileDialog::getSaveFileName(this, QStringLiteral("Exportar"),
                                             QDir::home().filePath(m_report.caption + QStringLiteral(".pdf")),
                                             QStringLiteral("PDF (*.pdf)"));
  if (file.isEmpty()) return;
  // A name typed without a suffix gets ".pdf".
  if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".pdf");
  bool gravado = false;
  {
    Andamento andamento(this, QStringLiteral("Exportando"));
    gravado = ReportPrinter::writePdf(m_report, file, andamento.progresso());
    if (andamento.cancelado()) return;
  }
  if (!gravado)
    MessageBox::show(QStringLiteral("Não foi possível gravar o arquivo ") + QDir::toNativeSeparators(file),
                     MessageBox::Exclamation, QString(), this);
}

ReportPreview::~ReportPreview() {
  // Once the window, its pages and its copy of the rows are gone.
  QTimer::singleShot(0, qApp, &ReportPrinter::returnFreePages);
}

bool ReportPreview::queryUnload() {
  // Only Yes lets the window close.
  return MessageBox::show(QStringLiteral("Aborta Impressão?"), MessageBox::YesNo | MessageBox::Question, QString(),
                          this) == MessageBox::Yes;
}
