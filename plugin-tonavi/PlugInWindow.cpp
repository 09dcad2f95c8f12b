/*
 * This dialog joins the capture, the detector and the protocol. It builds a fixed layout, owns the
 * capture context and the PlugInCore, and serves as both the capture host and the protocol's view.
 * The detector thread reaches it only through queued calls, so digits, redraws and lost-input
 * reports run on the window thread in order. Each tick drives both the core's watchdog and the
 * reopening of a lost input. The on/off button's caption doubles as the capture state. Ending goes
 * through endPlugIn and finishWhenIdle, which wait for any open message box before destroying the
 * capture and emitting finished.
 */
#include "plugin-tonavi/PlugInWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <algorithm>

#include "platform/MessageBox.h"
#include "platform/TonaviMessages.h"
#include "plugin-tonavi/TonaviSettings.h"

namespace {
const QString kAtivar = QStringLiteral("&Ativar");
const QString kDesativar = QStringLiteral("Desativar");
const QString kAguarde = QStringLiteral("Aguarde...");
const QString kLigado = QStringLiteral("tonavi Ligado");
const QString kDesligado = QStringLiteral("tonavi Desligado");
const QString kSemSom = QStringLiteral("tonavi Aguardando áudio");

template <class W>
W* place(W* w, const char* name, int x, int y, int width, int height) {
  // Sets the object name and the absolute geometry, and returns the widget with its own type so
  // the caller can keep it.
  w->setObjectName(QString::fromLatin1(name));
  w->setGeometry(x, y, width, height);
  return w;
}

// A caption; a width of 0 is the width of its text.
QLabel* label(QWidget* parent, const QString& text, int x, int y, int width) {
  auto* l = new QLabel(text, parent);
  // The label is 16 pixels tall; with a width of 0, it takes the text's advance plus 2.
  l->setGeometry(x, y, width > 0 ? width : l->fontMetrics().horizontalAdvance(text) + 2, 16);
  return l;
}

// The width at which a line box shows the longest of the texts whole,
// unscrolled: the box's frame as its style draws it, the margins the box
// keeps inside it, the cursor after the text and the glyphs' overhangs.
int widthForTexts(QLineEdit* box, const QStringList& texts) {
  const QFontMetrics fm = box->fontMetrics();
  int widest = 0;
  for (const QString& t : texts) widest = std::max(widest, fm.horizontalAdvance(t));
  constexpr int kInnerMargin = 2;  // each side, as the box lays out its text
  const QMargins m = box->textMargins();
  // The text's share is the widest advance, one pixel for the cursor, any negative bearing on
  // either side, the inner margins and the box's own text margins.
  const int text = widest + 1 + std::max(0, -fm.minLeftBearing()) + std::max(0, -fm.minRightBearing()) +
                   2 * kInnerMargin + m.left() + m.right();
  QStyleOptionFrame o;
  o.initFrom(box);
  // On a probe frame 1000 pixels wide, whatever the style's contents rectangle leaves out is the
  // frame, and that amount is added to the text width.
  o.rect = QRect(0, 0, 1000, 22);
  o.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, box) : 0;
  o.state |= QStyle::State_Sunken;
  const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &o, box);
  return text + (o.rect.width() - contents.width());
}
}  // namespace

SpectrumView::SpectrumView(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::Box);
  setFrameShadow(QFrame::Plain);
  setStyleSheet(QStringLiteral("color: grey"));
}

void SpectrumView::setSpectrum(const std::array<int32_t, kSpectrumBins>& m, double perPixel, int32_t threshold) {
  m_m = m;
  m_f = perPixel;
  m_t = threshold;
  update();
}

void SpectrumView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int w = width(), h = height();
  p.fillRect(rect(), palette().color(QPalette::Base));
  p.setPen(Qt::black);
  for (int k = 0; k < kSpectrumBins; ++k) {
    // m_f is the value per pixel: with f = 357, a magnitude of 10000 draws a bar 28 pixels tall.
    // Bin k fills the columns from k*w/128 up to just before the next bin's, so a view narrower
    // than 128 pixels leaves some bins with no column.
    const int y = h - int(m_m[k] / m_f);
    for (int x = k * w / kSpectrumBins; x <= (k + 1) * w / kSpectrumBins - 1; ++x) p.drawLine(x, h, x, y);
  }
  // The threshold is drawn as a horizontal line at the same scale as the bars.
  const int y = h - int(m_t / m_f);
  p.drawLine(0, y, w, y);
}

PlugInWindow::PlugInWindow(AudioBackend* backend, TickSource* ticks, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_backend(backend),
      m_ticks(ticks),
      m_core(this) {
  setObjectName(QStringLiteral("IDD_MAIN"));
  setWindowTitle(QStringLiteral("tonavi - Quelt Sistemas"));
  label(this, QStringLiteral("Driver de áudio:"), 10, 8, 150);
  m_devices = place(new QComboBox(this), "cboDriver", 10, 26, 300, 22);
  // The captions over the row of boxes each take the width of their text
  // and stand a space apart, whatever the font: each box starts under its
  // caption, the status box takes what is left of the row, and at least what
  // its longest text needs; the row, and the window with it, widens for it.
  const int space = fontMetrics().horizontalAdvance(QStringLiteral("  "));
  int x = 10;
  // Puts a caption at x, then moves x past the wider of the caption and its boxes plus the space.
  // It returns the x where the caption, and so its boxes, begin.
  const auto column = [&](const QString& caption, int boxes) {
    const int at = x;
    const int width = label(this, caption, at, 56, 0)->width();
    x = at + std::max(width, boxes) + space;
    return at;
  };
  int at = column(QStringLiteral("Sensibilidade"), 68);
  m_sensitivity = place(new QLineEdit(this), "txtSensibilidade", at, 74, 50, 22);
  m_sensitivity->setEnabled(false);
  m_sensitivity->setAlignment(Qt::AlignCenter);
  m_sensitivityBar = place(new QScrollBar(Qt::Vertical, this), "vsbSensibilidade", at + 52, 74, 16, 22);
  // The bar only holds 0 to 2 and is put back to 1 after each arrow, so both arrows always have
  // room to move.
  m_sensitivityBar->setRange(0, 2);
  m_sensitivityBar->setValue(1);
  at = column(QStringLiteral("Dígito"), 40);
  m_digit = place(new QLineEdit(this), "txtDigito", at, 74, 40, 22);
  m_digit->setReadOnly(true);
  m_digit->setAlignment(Qt::AlignCenter);
  at = column(QStringLiteral("Nível"), 50);
  m_level = place(new QLineEdit(this), "txtNivel", at, 74, 50, 22);
  m_level->setReadOnly(true);
  m_level->setAlignment(Qt::AlignRight);
  m_status = new QLineEdit(this);
  // The status box takes at least the room left up to 310, and more when its longest text needs
  // it.
  const int status = std::max(310 - x, widthForTexts(m_status, {kLigado, kDesligado, kSemSom}));
  m_status = place(m_status, "txtStatus", x, 74, status, 22);
  const int right = x + status;  // where the row, the spectrum and the sequence end
  m_spectrum = place(new SpectrumView(this), "fraEspectro", 10, 104, right - 10, 56);
  label(this, QStringLiteral("Sequencia enviada"), 10, 164, 150);
  m_sequence = place(new QLineEdit(this), "txtSequencia", 10, 180, right - 10, 22);
  m_sequence->setReadOnly(true);
  m_warnings = place(new QCheckBox(QStringLiteral("Sempre mostrar aviso de finalização forçada do tonavi"), this),
                     "chkMostrarAvisos", 10, 206, 420, 18);
  const int buttons = right + 10;
  m_save = place(new QPushButton(QStringLiteral("&Salvar"), this), "btnSalvar", buttons, 26, 110, 26);
  m_ok = place(new QPushButton(QStringLiteral("&Ok"), this), "btnOk", buttons, 58, 110, 26);
  m_end = place(new QPushButton(QStringLiteral("&Desativar PlugIn"), this), "btnDesativarPlugIn", buttons, 90, 110, 26);
  m_onOff = place(new QPushButton(kAtivar, this), "btnAtivar", buttons, 122, 110, 26);
  // The window is at least 441 wide; otherwise its width is the buttons' right edge plus 11.
  setFixedSize(std::max(441, buttons + 110 + 11), 230);
  m_onOff->hide();

  connect(m_onOff, &QPushButton::clicked, this, &PlugInWindow::onOffClicked);
  connect(m_save, &QPushButton::clicked, this, &PlugInWindow::saveClicked);
  connect(m_ok, &QPushButton::clicked, this, &PlugInWindow::okClicked);
  connect(m_end, &QPushButton::clicked, this, &PlugInWindow::endByOperator);
  connect(m_sensitivityBar, &QScrollBar::actionTriggered, this, &PlugInWindow::sensitivityAction);
  connect(m_ticks, &TickSource::tick, &m_core, &PlugInCore::tick);
  connect(m_ticks, &TickSource::tick, this, &PlugInWindow::reopenLostCapture);
}

PlugInWindow::~PlugInWindow() {
  m_ticks->stop();
  CaptureDestroy(&m_ctx);
}

void PlugInWindow::startUp(const QString& managerPath) {
  m_ticks->start();
  CaptureInit(&m_ctx, this, m_backend);
  // The button starts out as "&Ativar", so this click starts capture on the selected device.
  m_onOff->click();
  hide();
  m_core.announce(managerPath);
}

// --- capture -------------------------------------------------------------

int PlugInWindow::selectedDeviceId() const {
  // Returns -1 when the list has no selection; otherwise it returns the device id stored with the
  // entry.
  return m_devices->currentIndex() < 0 ? -1 : m_devices->currentData().toInt();
}

void PlugInWindow::stopCapture() {
  m_lost = false;
  CaptureStop(&m_ctx);
  CaptureClose(&m_ctx);
  // Clears any buffer signal left over from the stopped capture, so the next detector wait does
  // not return on it at once.
  m_ctx.event.reset();
}

void PlugInWindow::startCapture() {
  if (CaptureStart(&m_ctx, selectedDeviceId())) {
    m_onOff->setText(kDesativar);
    m_devices->setEnabled(false);
    m_status->setText(kLigado);
  }
}

void PlugInWindow::onOffClicked() {
  // Compares the first nine characters with "&Ativar". Any other caption, including "Desativar"
  // and "Aguarde...", counts as on and switches capture off.
  if (m_onOff->text().left(9) != kAtivar) {
    stopCapture();
    m_onOff->setText(kAtivar);
    m_devices->setEnabled(true);
    m_status->setText(kDesligado);
    return;
  }
  startCapture();
}

void PlugInWindow::saveClicked() {
  // A save in progress ignores further clicks until its last step clears m_saving.
  if (m_saving) return;
  m_saving = true;
  if (m_onOff->text() == kDesativar) {
    stopCapture();
    m_onOff->setText(kAguarde);
    m_devices->setEnabled(true);
    m_status->setText(kDesligado);
  }
  // The waits let the sound system let go of the input before it reopens.
  QTimer::singleShot(m_saveDelay, this, [this] {
    if (!TonaviSettings::write(m_warnings->isChecked() ? 1 : 0, m_devices->currentIndex(), GetSensitivity(&m_ctx)))
      showBox(QStringLiteral("Não foi possível gravar as configurações do tonavi."), MessageBox::Exclamation,
              QStringLiteral("tonavi - Quelt"));
    QTimer::singleShot(m_saveDelay, this, [this] {
      QTimer::singleShot(m_saveDelay, this, [this] {
        // Settings are written after one delay, and capture starts after three. It starts whether
        // or not it was running before the save, unless the plug-in has finished in the meantime.
        if (!m_finished) startCapture();
        m_saving = false;
      });
    });
  });
}

void PlugInWindow::okClicked() {
  if (m_core.manager() != 0)
    hide();
  else
    endByOperator();
}

void PlugInWindow::endByOperator() {
  m_endedByOperator = true;
  m_core.end();
}

void PlugInWindow::sensitivityAction(int action) {
  int delta = 0;
  // The up arrow raises the value, the down arrow lowers it.
  if (action == QAbstractSlider::SliderSingleStepSub) delta = 1;
  if (action == QAbstractSlider::SliderSingleStepAdd) delta = -1;
  // The clamped value is read by DetectorDecide on the next block, so it changes the threshold
  // from then on.
  const int v = TonaviSettings::clampSensitivity(GetSensitivity(&m_ctx) + delta);
  SetSensitivity(&m_ctx, v);
  m_sensitivity->setText(QString::number(v));
  // actionTriggered arrives before the slider applies the action, so the reset to 1 waits for the
  // event loop; set at once, the step would land after the reset.
  QTimer::singleShot(0, m_sensitivityBar, [bar = m_sensitivityBar] { bar->setValue(1); });
}

void PlugInWindow::redraw() {
  if (!IsRunning(&m_ctx)) return;
  // Sound has arrived, so a status that was waiting for it goes back to on.
  if (m_status->text() == kSemSom) m_status->setText(kLigado);
  const int32_t t = GetThreshold(&m_ctx);
  const auto m = GetSpectrum(&m_ctx);
  // The scale is at least 10000. Example: a max of 20000 and a threshold of 5000 in a 56-pixel
  // view give f ≈ 357 and a level of 14.
  const int32_t scale = std::max({FftGetMax(&m_ctx.fft), t, int32_t(10000)});
  const int h = m_spectrum->height();
  const double f = double(scale) / h;
  const int level = int(t / f);
  m_spectrum->setSpectrum(m, f, t);
  m_level->setText(QString::number(level));
  // level is the threshold's height in pixels, and the core reports it to the manager.
  m_core.levelReport(level, m_level->text());
}

void PlugInWindow::captureLost(const QString&) {
  // A lost input of a capture switched off or already stopped changes nothing.
  if (m_onOff->text() != kDesativar || (!IsStarting(&m_ctx) && !IsRunning(&m_ctx))) return;
  stopCapture();
  // stopCapture clears m_lost, so the flag has to be set after it.
  m_lost = true;
  m_status->setText(kSemSom);
}

void PlugInWindow::reopenLostCapture() {
  // This runs on every tick while the input is lost and the caption says capture should be on.
  if (!m_lost || m_finished || m_onOff->text() != kDesativar) return;
  // m_quiet keeps warn from showing a box for each failed reopen attempt.
  m_quiet = true;
  const bool opened = CaptureStart(&m_ctx, selectedDeviceId());
  m_quiet = false;
  // Until sound arrives the status keeps saying that it waits for it; an
  // input that opens and stays silent is lost again and reopened.
  if (opened) m_lost = false;
}

// --- CaptureHost ---------------------------------------------------------

void PlugInWindow::showSensitivity(const QString& text) { m_sensitivity->setText(text); }

void PlugInWindow::showWarningsChecked(bool on) { m_warnings->setChecked(on); }

void PlugInWindow::fillDevices(const QList<std::pair<QString, int>>& listed, int selectPosition) {
  m_devices->clear();
  for (const auto& [name, id] : listed) m_devices->addItem(name, id);
  // A position outside the list leaves no selection, so selectedDeviceId then returns -1.
  m_devices->setCurrentIndex(selectPosition >= 0 && selectPosition < listed.size() ? selectPosition : -1);
}

void PlugInWindow::warn(const QString& text, const QString& caption) {
  if (m_quiet) return;
  showBox(text, MessageBox::Exclamation, caption);
}

void PlugInWindow::postDigit(char digit, quint32) {
  // The call is queued to this object's thread; the arrival tick is dropped.
  QMetaObject::invokeMethod(
      this, [this, digit] { m_core.digit(digit); }, Qt::QueuedConnection);
}

void PlugInWindow::postRedraw() {
  QMetaObject::invokeMethod(
      this, [this] { redraw(); }, Qt::QueuedConnection);
}

void PlugInWindow::postCaptureLost(const QString& why) {
  QMetaObject::invokeMethod(
      this, [this, why] { captureLost(why); }, Qt::QueuedConnection);
}

// --- PlugInView ----------------------------------------------------------

bool PlugInWindow::warningsChecked() { return m_warnings->isChecked(); }

void PlugInWindow::hideWindow() { hide(); }

void PlugInWindow::showWindow() {
  // The window is made off the screen; bring it where it can be seen.
  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  showNormal();
}

void PlugInWindow::setOnOffCaption(const QString& caption) { m_onOff->setText(caption); }

void PlugInWindow::showDigit(const QString& digit) { m_digit->setText(digit); }

void PlugInWindow::setSequenceText(const QString& text) { m_sequence->setText(text); }

void PlugInWindow::insertSequence(const QString& text) { m_sequence->insert(text); }

void PlugInWindow::showBox(const QString& text, int style, const QString& caption) {
  // m_boxDepth counts boxes open in nested event loops. An end requested while a box is open is
  // tried again once that box closes.
  ++m_boxDepth;
  MessageBox::show(text, style, caption, isVisible() ? this : nullptr);
  --m_boxDepth;
  if (m_endPending) finishWhenIdle();
}

void PlugInWindow::endPlugIn() {
  m_ticks->stop();
  m_endPending = true;
  finishWhenIdle();
}

void PlugInWindow::finishWhenIdle() {
  // A box shown as the plug-in ends stays up until it is answered.
  QTimer::singleShot(0, this, [this] {
    // This runs only once, guarded by m_finished, and an open box defers it until the box returns.
    if (m_finished || m_boxDepth > 0) return;
    m_finished = true;
    hide();
    CaptureDestroy(&m_ctx);
    // The result code tells an end chosen by the operator apart from every other end, which
    // returns 1.
    emit finished(m_endedByOperator ? Tonavi::kEndedByOperator : 1);
  });
}

void PlugInWindow::closeEvent(QCloseEvent* e) {
  // The title bar has no close button; Alt+F4 ends the plug-in like its button.
  e->ignore();
  endByOperator();
}
