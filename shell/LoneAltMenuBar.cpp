#include "shell/LoneAltMenuBar.h"

#include <QKeyEvent>

#include "platform/KeyFilter.h"

bool LoneAltMenuBar::eventFilter(QObject* watched, QEvent* event) {
  // Qt arms the bar on Alt's release unless it saw another key pressed
  // meanwhile. A window that takes that press first (an access key, even a
  // disabled button's) hides it, and the letter typed next opened a menu:
  // "s" opened "Sair". The key's override comes before its press and no
  // window takes it from the bar, so the bar learns of the press then.
  if (event->type() == QEvent::ShortcutOverride) {
    const auto* k = static_cast<QKeyEvent*>(event);
    if ((k->modifiers() & (Qt::AltModifier | Qt::MetaModifier)) && !KeyFilter::isModifierKey(k->key())) {
      QKeyEvent press(QEvent::KeyPress, k->key(), k->modifiers(), k->text());
      QMenuBar::eventFilter(watched, &press);
    }
  }
  return QMenuBar::eventFilter(watched, event);
}
