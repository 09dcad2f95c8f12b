#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "core/Dados.h"

// Another counter's write under way on the program's database, over a
// connection of its own: lock() holds the database (BEGIN EXCLUSIVE) until
// release(). Meanwhile the program's reads wait for the lock as long as the
// test may take to let it go (busyMs), however busy the machine.
class OtherCounterLock {
 public:
  explicit OtherCounterLock(int busyMs = 120'000) { setBusyTimeout(busyMs); }
  ~OtherCounterLock() {
    if (m_locked) m_query.exec(QStringLiteral("ROLLBACK"));
    m_query = QSqlQuery();
    QSqlDatabase::database(kName, false).close();
    QSqlDatabase::removeDatabase(kName);
    setBusyTimeout(200);
  }
  OtherCounterLock(const OtherCounterLock&) = delete;
  OtherCounterLock& operator=(const OtherCounterLock&) = delete;

  bool lock() { return m_locked = m_query.exec(QStringLiteral("BEGIN EXCLUSIVE")); }
  bool release() { return !(m_locked = !m_query.exec(QStringLiteral("ROLLBACK"))); }
  QString error() const { return m_query.lastError().text(); }

 private:
  static constexpr const char* kName = "cnOutroBalcao";
  QSqlQuery m_query{openSqlite(QString::fromLatin1(kName), caminhoArquivoBanco())};
  bool m_locked = false;
};
