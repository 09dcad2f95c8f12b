#pragma once

#include <QtTest>

#include "pickers/SearchDialog.h"
#include "platform/FormRegistry.h"
#include "ui/ListaView.h"

// A find or pick dialog opened as an operator sees it: shown, active, and
// (withRows) its first rows listed; nullptr when it does not get there.
template <typename Dialog = SearchDialog>
Dialog* openSearchDialog(WindowName name, bool withRows = true) {
  auto* d = qobject_cast<Dialog*>(FormRegistry::instance(name));
  if (!d) return nullptr;
  d->show();
  if (!QTest::qWaitForWindowActive(d)) return nullptr;
  if (withRows && !QTest::qWaitFor([d] { return !d->lstLista->lista()->readingFirst(); }, 30'000)) return nullptr;
  return d;
}
