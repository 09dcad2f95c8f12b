/*
 * Closes and removes each named connection that still exists, skipping names never added or
 * already removed.
 */
#include "core/ScopedConnections.h"

#include <QSqlDatabase>

ScopedConnections::~ScopedConnections() {
  for (const QString& n : m_names) {
    if (!QSqlDatabase::contains(n)) continue;
    {
      QSqlDatabase db = QSqlDatabase::database(n, false);
      if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(n);
  }
}
