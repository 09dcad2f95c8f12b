#include "platform/Form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>
#include <algorithm>

#include "platform/FormRegistry.h"
#include "platform/KeyFilter.h"
#include "platform/Twips.h"

namespace {
constexpr int kPictureSize = 20;

QPointer<QMdiArea> g_childArea;

QLabel* pictureLabel(QWidget* parent, const char* name, const QString& resource) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setPixmap(QIcon(resource).pixmap(kPictureSize, kPictureSize));
  l->setFixedSize(kPictureSize, kPictureSize);
  l->setMouseTracking(true);
  return l;
}

class FocusColours : public QObject {
 public:
  FocusColours(QWidget* box, unsigned int lostBgr) : QObject(box), m_lost(colorFromBgr(lostBgr)) { set(box, m_lost); }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::FocusIn) set(static_cast<QWidget*>(o), colorFromBgr(0xC0FFC0));
    if (e->type() == QEvent::FocusOut) set(static_cast<QWidget*>(o), m_lost);
    return false;
  }

 private:
  static void set(QWidget* w, const QColor& c) {
    // A closed box keeps the style's disabled look.
    QPalette p = w->palette();
    p.setColor(QPalette::Active, QPalette::Base, c);
    p.setColor(QPalette::Inactive, QPalette::Base, c);
    w->setPalette(p);
  }
  QColor m_lost;
};

// Presses a button on the key press whose shortcut it claimed, and keeps
// that key press from the focused box (typing, a list search).
class PressOnKey : public QObject {
 public:
  PressOnKey(QAbstractButton* button, QKeyCombination key) : m_button(button), m_key(key) {
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    qApp->removeEventFilter(this);
    deleteLater();
    if (static_cast<QKeyEvent*>(e)->keyCombination() != m_key) return false;
    if (m_button && m_button->isEnabled()) {
      if (m_button->focusPolicy() & Qt::TabFocus) m_button->setFocus(Qt::ShortcutFocusReason);
      m_button->click();
    }
    return true;
  }

 private:
  QPointer<QAbstractButton> m_button;
  QKeyCombination m_key;
};
}  // namespace

Form::Form(const QString& name, QWidget* parent) : QDialog(parent) {
  setObjectName(name);
  setMouseTracking(true);
  FormRegistry::add(this);

  Command1 = new QPushButton(this);
  Command1->setObjectName(QStringLiteral("Command1"));
  Command1->setAutoDefault(false);
  Command1->setFocusPolicy(Qt::NoFocus);
  Command1->setGeometry(-40, -40, 5, 13);  // outside the visible area
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });

  imgClose_Over = pictureLabel(this, "imgClose_Over", QStringLiteral(":/chrome/close.svg"));
  imgClose = pictureLabel(this, "imgClose", QStringLiteral(":/chrome/close_hover.svg"));
  imgMax_Over = pictureLabel(this, "imgMax_Over", QStringLiteral(":/chrome/max.svg"));
  imgMax = pictureLabel(this, "imgMax", QStringLiteral(":/chrome/max_hover.svg"));
  imgMin_Over = pictureLabel(this, "imgMin_Over", QStringLiteral(":/chrome/min.svg"));
  imgMin = pictureLabel(this, "imgMin", QStringLiteral(":/chrome/min_hover.svg"));
  for (QLabel* l : {imgClose_Over, imgClose, imgMax_Over, imgMax, imgMin_Over, imgMin}) l->installEventFilter(this);

  setChrome(Chrome{});
}

Form::~Form() { FormRegistry::remove(this); }

void Form::setChrome(const Chrome& chrome) {
  m_chrome = chrome;
  Qt::WindowFlags f = windowFlags();
  f.setFlag(Qt::FramelessWindowHint, chrome.frameless);
  setWindowFlags(f);
  Command1->setEnabled(chrome.cancelButton);
  const bool all = chrome.buttons == Buttons::All;
  imgMax_Over->setVisible(all);
  imgMin_Over->setVisible(all);
  imgClose_Over->setVisible(chrome.buttons != Buttons::None);
  imgClose->hide();
  imgMax->hide();
  imgMin->hide();
  layoutPictureButtons();
}

void Form::Retangulo(QWidget* widget, int radius) {
  if (!widget) return;
  if (radius <= 0) {
    widget->clearMask();
    return;
  }
  QPainterPath path;
  path.addRoundedRect(QRectF(widget->rect()), radius / 2.0, radius / 2.0);
  widget->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

bool Form::unload() { return close(); }

int Form::showModal() {
  // A child window of the main frame is never modal.
  if (m_chrome.child && g_childArea) {
    show();
    return QDialog::Rejected;
  }
  // Kept in front of the window it was opened from (the main frame when
  // that was one of its children): a window manager may otherwise put it
  // behind, where nothing can be reached.
  QWidget* dono = QApplication::activeWindow();
  if (!dono && g_childArea) dono = g_childArea->window();
  if (isWindow() && dono && dono != this) {
    winId();
    if (QWindow* janela = windowHandle()) janela->setTransientParent(dono->windowHandle());
  }
  return exec();
}

void Form::setChildArea(QMdiArea* area) { g_childArea = area; }

QMdiArea* Form::childArea() { return g_childArea; }

void Form::setVisible(bool visible) {
  if (visible && m_chrome.child && g_childArea && !m_sub && !m_unloading) attachToChildArea();
  QDialog::setVisible(visible);
  if (!m_sub) return;
  if (visible) {
    // Nothing inside a frame hidden in the notification area or minimised
    // can be seen: it comes back with the window.
    QWidget* frame = g_childArea->window();
    if (frame->isMinimized()) frame->setWindowState(frame->windowState() & ~Qt::WindowMinimized);
    if (!frame->isVisible()) frame->show();
    m_sub->show();
    m_sub->raise();
    g_childArea->setActiveSubWindow(m_sub);
    focusInside();
  } else {
    m_sub->hide();
  }
}

void Form::attachToChildArea() {
  const QPoint design = pos();
  const QSize size = this->size();
  // A system window keeps its title bar inside the frame too.
  m_sub = g_childArea->addSubWindow(this, m_chrome.frameless ? Qt::SubWindow | Qt::FramelessWindowHint : Qt::SubWindow);
  m_sub->setObjectName(objectName() + QStringLiteral("_Child"));
  // The frame remembers how it last got the focus itself, and when that was
  // by Tab it hands the focus to its first box on every later activation
  // (the telephone of the order, its number selected) instead of back to
  // where it was. The Tab round skips the frame, and the focus-in that a
  // dialog's show sends it while the frame has no keyboard is dropped.
  m_sub->setFocusPolicy(Qt::ClickFocus);
  m_sub->installEventFilter(this);
  if (m_chrome.frameless) {
    m_sub->setContentsMargins(0, 0, 0, 0);
    m_sub->resize(size);
  } else {
    m_sub->adjustSize();
  }
  // A push button that had the focus would take the default away for good:
  // out of a top-level dialog nothing gives it back. Enter is handled in
  // keyPressEvent instead.
  for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
  const QRect area = g_childArea->viewport()->rect();
  QPoint p = placeFor(m_chrome.place, size, area);
  if (m_chrome.place == Place::Design) p = design;
  if (p.y() < 0) p.setY(design.y());
  moveWithin(p);
}

void Form::focusInside() {
  QWidget* now = QApplication::focusWidget();
  if (now && isAncestorOf(now)) return;
  const auto takes = [this](QWidget* w) {
    return w && w != this && isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(this) &&
           (w->focusPolicy() & Qt::TabFocus);
  };
  // Back where it was when the window was left, else the first control in
  // the tab order that can take it (the frame's own choice may be a
  // disabled one, which leaves the window without the focus).
  QWidget* target = focusWidget();
  for (QWidget* w = nextInFocusChain(); !takes(target) && w && w != this; w = w->nextInFocusChain()) target = w;
  if (takes(target)) target->setFocus(Qt::OtherFocusReason);
}

void Form::moveWithin(QPoint to) {
  if (!m_sub || !g_childArea) return;
  const QRect area = g_childArea->viewport()->rect();
  to.setX(std::max(0, std::min(to.x(), area.width() - m_sub->width())));
  to.setY(std::max(0, std::min(to.y(), area.height() - m_sub->height())));
  m_sub->move(to);
}

QPoint Form::placeFor(Place place, const QSize& size, const QRect& screen) {
  const int left = screen.x() + (screen.width() - size.width()) / 2;
  switch (place) {
    case Place::CentreTop200:
      return {left, screen.y() + 200 / kTwipsPerPixel};
    case Place::CentreTop500:
      return {left, screen.y() + 500 / kTwipsPerPixel};
    case Place::CentreBoth:
      return {left, screen.y() + (screen.height() - size.height()) / 2};
    case Place::CentreH:
    case Place::Design:
      break;
  }
  return {left, -1};
}

void Form::installFocusColours(QWidget* box, unsigned int lostBgr) {
  box->installEventFilter(new FocusColours(box, lostBgr));
}

void Form::Command1_Click() {
  if (m_chrome.cancelButton) unload();
}

void Form::imgClose_Click() { unload(); }

void Form::applyActivation() {
  for (QWidget* frame : m_frames) Retangulo(frame, 5);
  if (m_chrome.frameless) Retangulo(this, m_chrome.radius);
  placeOnScreen(true);
}

void Form::placeOnScreen(bool mapped) {
  if (m_sub || m_chrome.place == Place::Design || !isWindow()) return;
  QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!s) return;
  // Just after the window is mapped a reparenting window manager may not
  // have settled: the frame may read smaller than the window, and the
  // window's place as 0,0. Placing on those figures threw the window to
  // the screen's middle or top. The window's own size stands for such a
  // frame, and the height kept is the one it was given, not one read back.
  const QRect client = geometry();
  QRect frame = frameGeometry();
  if (!frame.contains(client)) frame = client;
  const QPoint margin = client.topLeft() - frame.topLeft();
  QPoint p = placeFor(m_chrome.place, frame.size(), s->availableGeometry());
  if (p.y() < 0) p.setY(m_placedTop ? *m_placedTop - margin.y() : frame.y());
  const QPoint to = p + margin;
  m_placedTop = to.y();
  // Once mapped, the place is sent even where Qt thinks the window already
  // is: after mapping a window at a place of its own, openbox may keep it
  // at 0,0 in its books, and the message boxes it centres over the window
  // then open in the screen's corner until the window is configured again.
  if (QWindow* w = windowHandle(); w && mapped)
    w->setFramePosition(p);
  else
    setGeometry(QRect(to, client.size()));
}

void Form::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Placed before it is mapped as well: a window manager may hand the
  // activation late or not at all, and until then the window would stand
  // centred on the main frame (at the screen's edge when the frame is).
  if (!e->spontaneous()) placeOnScreen(false);
}

QAbstractButton* Form::buttonFor(const QKeyEvent* e) const {
  if (e->modifiers() != Qt::AltModifier) return nullptr;
  const QKeySequence pressed(e->keyCombination());
  QAbstractButton* disabled = nullptr;
  for (QAbstractButton* b : findChildren<QAbstractButton*>()) {
    if (!b->isVisibleTo(this) || QKeySequence::mnemonic(b->text()) != pressed) continue;
    if (b->isEnabled()) return b;
    if (!disabled) disabled = b;
  }
  return disabled;
}

bool Form::event(QEvent* e) {
  // A child window shares its top-level window with the main frame's menu
  // bar; Alt+letter of one of its own buttons goes to that button, not to a
  // menu title with the same letter. A disabled button keeps its key too:
  // pressed again after a save, Alt+S opened "Sair", whose next key ended
  // the program.
  if (e->type() == QEvent::ShortcutOverride && m_sub) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (QAbstractButton* b = buttonFor(k)) {
      k->accept();
      new PressOnKey(b, k->keyCombination());
      return true;
    }
  }
  if (e->type() == QEvent::WindowActivate) {
    applyActivation();
    Form_Activate();
  }
  return QDialog::event(e);
}

void Form::closeEvent(QCloseEvent* e) {
  if (!m_unloading && !queryUnload()) {
    e->ignore();
    return;
  }
  m_unloading = true;
  e->accept();
  setProperty("frumento_unloaded", true);
  FormRegistry::remove(this);
  if (m_sub) {
    m_sub->hide();
    m_sub->deleteLater();
  }
  deleteLater();
}

void Form::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    if (m_chrome.cancelButton) Command1->click();
    e->accept();
    return;
  }
  // Enter presses the push button that has the focus: the hidden Command1
  // where the keyboard reaches it, and any button of a child window (their
  // buttons are not auto-default there).
  const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  auto* focused = qobject_cast<QPushButton*>(focusWidget());
  if (enter && !(e->modifiers() & ~Qt::KeypadModifier) && focused && focused->hasFocus() && isAncestorOf(focused) &&
      (focused == Command1 || m_sub)) {
    e->accept();
    if (focused->isEnabled()) focused->click();
    return;
  }
  QDialog::keyPressEvent(e);
}

void Form::mousePressEvent(QMouseEvent* e) {
  m_anchor = e->position().toPoint();
  QDialog::mousePressEvent(e);
}

void Form::mouseMoveEvent(QMouseEvent* e) {
  buttonsAtRest();
  if (m_chrome.draggable && (e->buttons() & Qt::LeftButton)) {
    const QPoint delta = e->position().toPoint() - m_anchor;
    if (m_sub)
      moveWithin(m_sub->pos() + delta);
    else
      move(pos() + delta);
    if (m_placedTop) m_placedTop = geometry().y();
  }
  QDialog::mouseMoveEvent(e);
}

void Form::paintEvent(QPaintEvent* e) {
  QDialog::paintEvent(e);
  if (!m_chrome.frameless) return;
  // A window without a frame gets an outline along its rounded edge, so
  // that overlapping windows are told apart.
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(palette().color(QPalette::Dark), 2);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const double r = m_chrome.radius / 2.0;
  p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), r, r);
}

void Form::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  layoutPictureButtons();
  if (m_chrome.frameless && isVisible()) Retangulo(this, m_chrome.radius);
}

bool Form::eventFilter(QObject* watched, QEvent* e) {
  const bool picture = watched == imgClose_Over || watched == imgClose || watched == imgMax_Over || watched == imgMax ||
                       watched == imgMin_Over || watched == imgMin;
  if (watched == m_sub && m_sub && e->type() == QEvent::FocusIn && !m_sub->hasFocus()) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
  }
  if (!picture) return QDialog::eventFilter(watched, e);
  if (e->type() == QEvent::MouseMove) {
    auto hover = [this](QLabel* rest, QLabel* lit) {
      if (!rest->isVisible()) return;
      buttonsAtRest();
      rest->hide();
      lit->show();
      lit->raise();
    };
    if (watched == imgClose_Over) hover(imgClose_Over, imgClose);
    if (watched == imgMax_Over) hover(imgMax_Over, imgMax);
    if (watched == imgMin_Over) hover(imgMin_Over, imgMin);
    return true;
  }
  if (e->type() == QEvent::MouseButtonRelease && watched == imgClose) {
    imgClose_Click();
    return true;
  }
  if (e->type() == QEvent::MouseButtonPress) return true;
  return false;
}

void Form::buttonsAtRest() {
  if (m_chrome.buttons == Buttons::None) return;
  imgClose->hide();
  imgMax->hide();
  imgMin->hide();
  imgClose_Over->show();
  if (m_chrome.buttons == Buttons::All) {
    imgMax_Over->show();
    imgMin_Over->show();
  }
}

void Form::layoutPictureButtons() {
  const int y = 6;
  int x = width() - kPictureSize - 8;
  for (auto [rest, lit] : {std::pair{imgClose_Over, imgClose}, {imgMax_Over, imgMax}, {imgMin_Over, imgMin}}) {
    rest->move(x, y);
    lit->move(x, y);
    rest->raise();
    x -= kPictureSize + 2;
  }
}
