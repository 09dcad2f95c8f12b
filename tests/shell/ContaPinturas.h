#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

// Counts the paint events of a widget while it lives: a window that keeps
// painting shows the program is not hung.
struct ContaPinturas : QObject {
  int* n;
  ContaPinturas(QWidget* w, int* contador) : n(contador) { w->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++*n;
    return false;
  }
};
