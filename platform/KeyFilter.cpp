#include "platform/KeyFilter.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QWidget>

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
    if (event->type() != QEvent::KeyPress || m_busy) return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    const QString text = ke->text();
    if (text.size() != 1) return false;
    // Tab and Esc move the focus or press the cancel button; they are no
    // typed characters.
    if (text[0] == u'\t' || text[0].unicode() == 27 || ke->key() == Qt::Key_Backtab) return false;
    if (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
      // Shortcuts (copy, paste, select all) are no typed characters.
      if (text[0].unicode() != kDel) return false;
    }
    const QChar out = KeyFilter::apply(m_family, text[0]);
    if (out.isNull()) return true;
    if (out == text[0]) return false;
    QKeyEvent changed(QEvent::KeyPress, ke->key(), ke->modifiers(), QString(out), ke->isAutoRepeat(),
                      ushort(ke->count()));
    m_busy = true;
    QCoreApplication::sendEvent(watched, &changed);
    m_busy = false;
    return true;
  }

 private:
  KeyFilter::Family m_family;
  bool m_busy = false;
};

}  // namespace

namespace KeyFilter {

QChar apply(Family family, QChar c) {
  const char16_t u = c.unicode();
  switch (family) {
    case Family::Upper: return c.toUpper();
    case Family::Lower: return c.toLower();
    case Family::PlainUpper: return plainUpper(c);
    case Family::Search:
      if (editingKey(u) || (u >= 43 && u <= 46) || digit(u) || u == u' ' || asciiLetter(u)) return plainUpper(c);
      return {};
    case Family::WholeNumber: return (digit(u) || editingKey(u)) ? c : QChar();
    case Family::Money:
      return (digit(u) || editingKey(u) || u == u'.' || u == u',' || u == u' ') ? c : QChar();
  }
  return c;
}

void install(QWidget* box, Family family) {
  if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->lineEdit()) box = combo->lineEdit();
  box->installEventFilter(new FilterObject(family, box));
}

}  // namespace KeyFilter
