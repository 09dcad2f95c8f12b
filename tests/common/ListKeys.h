#pragma once

#include <QLineEdit>
#include <QtTest>

#include "ui/ListaView.h"

// Types keys ("enter", "backspace", "ctrl+end", "pgdn", blank-separated)
// where an operator types them: Backspace in the search box, the moving keys
// in the list, Enter wherever the last key went.
inline void typeListKeys(QLineEdit* box, ListaView* list, const QString& keys) {
  QWidget* focus = box;
  for (const QString& k : keys.split(u' ')) {
    if (k == QLatin1String("enter")) {
      QTest::keyClick(focus, Qt::Key_Return);
    } else if (k == QLatin1String("backspace")) {
      focus = box;
      focus->setFocus();
      QTest::keyClick(focus, Qt::Key_Backspace);
    } else {
      focus = list;
      list->setFocus();
      if (k == QLatin1String("ctrl+end"))
        QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier);
      else
        QTest::keyClick(list, Qt::Key_PageDown);
    }
  }
}
