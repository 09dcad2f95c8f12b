#pragma once

// A list query read a page at a time by key: each page goes on from the
// values of the list's sort columns in a row already read, the row's own key
// the last of them, so a row another counter adds or deletes between two
// pages neither hides a row nor shows one twice (an OFFSET would).

#include <QStringList>
#include <QVariant>

#include "core/Localizar.h"

namespace PaginaChave {

// lista: a query ending in its ORDER BY, whose result has the columns of
// ordem (ascending, the last unique and never Null; a "+" before a name
// keeps the planner off that column's index). valores: a row's values of
// those columns.

// At most limite rows after the row with valores (nullptr: from the first).
Localizar::Sql depois(const Localizar::Sql& lista, const QStringList& ordem, const QVariantList* valores, int limite);
// At most limite rows before it (nullptr: the last ones), the nearest first:
// the reverse of the list's order.
Localizar::Sql antes(const Localizar::Sql& lista, const QStringList& ordem, const QVariantList* valores, int limite);
// At most limite rows from the one at posicao (0: the first).
Localizar::Sql salta(const Localizar::Sql& lista, const QStringList& ordem, qint64 posicao, int limite);
// The number of rows of lista.
Localizar::Sql conta(const Localizar::Sql& lista);

// A sort column's name in the result (without its "+").
QString nome(const QString& coluna);

}  // namespace PaginaChave
