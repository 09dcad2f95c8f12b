#pragma once

#include <QObject>
#include <QString>

// The windows' controls carry the names client code and tests find them by.
template <class W>
W* named(W* w, const QString& name) {
  w->setObjectName(name);
  return w;
}
