#include "platform/KeyFilter.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QObject>
#include <QPlainTextEdit>
#include <QShortcutEvent>
#include <QTextEdit>
#include <QWidget>

#include "platform/KeyRepeat.h"

namespace {

constexpr char16_t kBackspace = 8, kEnter = 13, kDel = 127;

bool editingKey(char16_t u) { return u == kBackspace || u == kEnter || u == kDel; }
bool digit(char16_t u) { return u >= u'0' && u <= u'9'; }
bool asciiLetter(char16_t u) { return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z'); }

QChar plainUpper(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') ? QChar(char16_t(u - 32)) : c;
}

class FilterObject : public QObject {
 public:
  FilterObject(KeyFilter::Family f, QObject* parent) : QObject(parent), m_family(f) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (m_busy) return false;
    if (event->type() == QEvent::InputMethod) return inputMethod(watched, static_cast<QInputMethodEvent*>(event));
    if (event->type() != QEvent::KeyPress) return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    const QString text = ke->text();
    if (text.isEmpty()) return false;
    // Tab and Esc move the focus or press the cancel button; they are no
    // typed characters.
    if (text[0] == u'\t' || text[0].unicode() == 27 || ke->key() == Qt::Key_Backtab) return false;
    // Shortcuts (copy, paste, select all) are no typed characters.
    if (KeyFilter::isCommandKey(*ke) && text[0].unicode() != kDel) return false;
    const QString out = KeyFilter::apply(m_family, text);
    if (out.isEmpty()) return true;
    if (out == text) return false;
    QKeyEvent changed(QEvent::KeyPress, ke->key(), ke->modifiers(), out, ke->isAutoRepeat(), ushort(ke->count()));
    resend(watched, &changed);
    return true;
  }

 private:
  // Text composed with dead keys or compose is committed, not typed.
  bool inputMethod(QObject* watched, QInputMethodEvent* e) {
    const QString commit = e->commitString();
    if (commit.isEmpty()) return false;
    const QString out = KeyFilter::apply(m_family, commit);
    if (out == commit) return false;
    QInputMethodEvent changed(e->preeditString(), e->attributes());
    changed.setCommitString(out, e->replacementStart(), e->replacementLength());
    resend(watched, &changed);
    return true;
  }

  void resend(QObject* watched, QEvent* e) {
    m_busy = true;
    QCoreApplication::sendEvent(watched, e);
    m_busy = false;
  }

  KeyFilter::Family m_family;
  bool m_busy = false;
};

bool printable(const QString& text) {
  for (const char32_t u : text.toUcs4())
    if (QChar::isPrint(u)) return true;
  return false;
}

// Takes the text out of command keys before any widget sees them.
class CommandKeyGuard : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    if (!KeyFilter::isCommandKey(*ke) || !printable(ke->text())) return false;
    QKeyEvent bare(QEvent::KeyPress, ke->key(), ke->modifiers(), ke->nativeScanCode(), ke->nativeVirtualKey(),
                   ke->nativeModifiers(), QString(), ke->isAutoRepeat(), ushort(ke->count()), ke->device());
    QCoreApplication::sendEvent(watched, &bare);
    // The bare key went up through the parents already.
    ke->accept();
    return true;
  }
};

// Space on the button with the focus presses it as the key goes down: the
// button's own press waits for the key to come up, and a key typed before
// that reached the button's window. Set on each button as it takes the
// focus, so that it comes after the application's own filters (the keys a
// window that came by itself must not take go elsewhere first).
class SpaceOnButton : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    if ((ke->key() != Qt::Key_Space && ke->key() != Qt::Key_Select) || ke->isAutoRepeat() ||
        (ke->modifiers() & ~Qt::KeypadModifier))
      return false;
    auto* b = qobject_cast<QAbstractButton*>(watched);
    if (!b) return false;
    // Up again, the key finds the button no longer down and does nothing.
    b->click();
    return true;
  }
};

// A key that presses a button presses it at once, before the next key is
// read. Qt presses a button by its access key (Alt+S), and a message box's
// button by its letter ("s" for "&Sim"), with a click shown for 100 ms that
// lands at its end; a key typed meanwhile reached the same box, whose
// default button took a Return after "n".
class ButtonKeys : public QObject {
 public:
  explicit ButtonKeys(QObject* parent) : QObject(parent), m_space(new SpaceOnButton(this)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Shortcut:
        return accessKey(watched, static_cast<QShortcutEvent*>(event));
      case QEvent::KeyPress:
        return boxLetter(watched, static_cast<QKeyEvent*>(event));
      case QEvent::FocusIn:
        if (qobject_cast<QAbstractButton*>(watched)) watched->installEventFilter(m_space);
        return false;
      default:
        return false;
    }
  }

 private:
  // A button's own access key (Qt sends it no other); one shared by two
  // buttons moves the focus between them, as Qt does.
  static bool accessKey(QObject* watched, QShortcutEvent* e) {
    auto* b = qobject_cast<QAbstractButton*>(watched);
    if (!b || e->isAmbiguous()) return false;
    if (b->isEnabled()) {
      if (b->isCheckable() && (b->focusPolicy() & Qt::TabFocus)) b->setFocus();
      b->click();
    }
    return true;
  }

  // A letter without Alt or Ctrl that reaches a message box (its button
  // with the focus lets it go by): the button of that letter.
  static bool boxLetter(QObject* watched, QKeyEvent* e) {
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (!box || (e->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))) return false;
    const int key = e->key() & ~int(Qt::KeyboardModifierMask);
    if (!key) return false;
    for (QAbstractButton* b : box->buttons()) {
      const QKeySequence access = b->shortcut();
      if (access.isEmpty() || access[0].key() != key) continue;
      b->click();
      return true;
    }
    return false;
  }

  SpaceOnButton* m_space;
};

// A key held down presses one button. The keyboard repeats it while it is
// held, and each repeat would press the button of the box that the first
// press opened (a second ticket printed, the kitchen box answered). The
// repeats of a key that presses or answers (Enter, Space, Esc, an access
// key, any key at a message box) are dropped, with their shortcut; those
// that type (Backspace, a letter, a blank in a box) go on.
class HeldKeys : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
    if (!watched->isWidgetType()) return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    if (!KeyRepeat::isRepeat(*ke) || !presses(static_cast<QWidget*>(watched), *ke)) return false;
    // An override taken: no shortcut fires on it.
    ke->accept();
    return true;
  }

 private:
  static bool presses(QWidget* w, const QKeyEvent& e) {
    if (KeyFilter::isModifierKey(e.key())) return false;
    if (qobject_cast<QMessageBox*>(w->window())) return true;
    if (e.modifiers() & (Qt::AltModifier | Qt::MetaModifier)) return true;
    switch (e.key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Escape:
        return true;
      case Qt::Key_Space:
      case Qt::Key_Select:
        return !typesText(w);
      default:
        return false;
    }
  }

  static bool typesText(QWidget* w) {
    if (auto* l = qobject_cast<QLineEdit*>(w)) return !l->isReadOnly();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return !p->isReadOnly();
    if (auto* t = qobject_cast<QTextEdit*>(w)) return !t->isReadOnly();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->isEditable();
    return qobject_cast<QAbstractSpinBox*>(w) != nullptr;
  }
};

template <class Filter>
void installOnce(const QString& nome) {
  if (!qApp || qApp->findChild<QObject*>(nome, Qt::FindDirectChildrenOnly)) return;
  auto* filter = new Filter(qApp);
  filter->setObjectName(nome);
  qApp->installEventFilter(filter);
}

void installGuardOnce() {
  installOnce<CommandKeyGuard>(QStringLiteral("CommandKeyGuard"));
  installOnce<ButtonKeys>(QStringLiteral("ButtonKeys"));
  // Installed last, it sees a key first: a repeat it drops presses nothing.
  installOnce<HeldKeys>(QStringLiteral("HeldKeys"));
}

}  // namespace

namespace KeyFilter {

bool isModifierKey(int key) {
  switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
      return true;
    default:
      return false;
  }
}

bool isCommandKey(const QKeyEvent& e) {
  const Qt::KeyboardModifiers held = e.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (!held) return false;
  if (held == (Qt::ControlModifier | Qt::AltModifier)) {
    const QString t = e.text();
    const bool plain = t.size() == 1 && (asciiLetter(t[0].unicode()) || digit(t[0].unicode()) || t[0] == u' ');
    if (printable(t) && !plain) return false;
  }
  return true;
}

QChar apply(Family family, QChar c) {
  const char16_t u = c.unicode();
  switch (family) {
    case Family::Upper:
      return c.toUpper();
    case Family::Lower:
      return c.toLower();
    case Family::PlainUpper:
      return plainUpper(c);
    case Family::Search:
      if (editingKey(u) || (u >= 43 && u <= 46) || digit(u) || u == u' ' || asciiLetter(u)) return plainUpper(c);
      return {};
    case Family::WholeNumber:
      return (digit(u) || editingKey(u)) ? c : QChar();
    case Family::Money:
      return (digit(u) || editingKey(u) || u == u'.' || u == u',' || u == u' ') ? c : QChar();
  }
  return c;
}

QString apply(Family family, const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      // No filter but the case ones lets such a character through.
      char32_t u = QChar::surrogateToUcs4(c, text[++i]);
      if (family == Family::Upper) u = QChar::toUpper(u);
      if (family == Family::Lower) u = QChar::toLower(u);
      if (family == Family::Upper || family == Family::Lower || family == Family::PlainUpper)
        out += QString::fromUcs4(&u, 1);
      continue;
    }
    const QChar f = apply(family, c);
    if (!f.isNull()) out += f;
  }
  return out;
}

void install(QWidget* box, Family family) {
  // A combo box's editor hands its focus to the combo box, which gets the
  // keys and passes them on to the editor unfiltered: both are filtered.
  if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->lineEdit())
    combo->lineEdit()->installEventFilter(new FilterObject(family, combo->lineEdit()));
  box->installEventFilter(new FilterObject(family, box));
}

}  // namespace KeyFilter

// Each program linking the windows gets the guard as its application starts.
Q_COREAPP_STARTUP_FUNCTION(installGuardOnce)
