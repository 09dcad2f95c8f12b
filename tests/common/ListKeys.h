#pragma once

#include <QHeaderView>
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

// The rows of a key-order table: the keys typed while the list is held
// back, and where the keys before Enter leave the selection ("first",
// "last", "pages 3").
inline void addListKeyRows() {
  QTest::addColumn<QString>("teclas");
  QTest::addColumn<QString>("linha");
  QTest::newRow("Enter alone") << "enter"
                               << "first";
  QTest::newRow("Ctrl+End, Enter") << "ctrl+end enter"
                                   << "last";
  QTest::newRow("Ctrl+End, a key, Enter") << "ctrl+end backspace enter"
                                          << "first";
  QTest::newRow("Page Down x3, Enter") << "pgdn pgdn pgdn enter"
                                       << "pages 3";
}

// Whole rows in a page, as drawn: a page down moves by that many.
inline int wholeRowsInPage(const ListaView* list) {
  return list->viewport()->height() / list->verticalHeader()->defaultSectionSize();
}

// The row a table row's keys leave selected.
inline int expectedListRow(const QString& where, int lastRow, int page) {
  if (where == QLatin1String("last")) return lastRow;
  if (where == QLatin1String("pages 3")) return 3 * page;
  return 0;
}
