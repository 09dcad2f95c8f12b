#pragma once

// Helpers of the tests of database copies and restores.

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

#include "core/Dados.h"

// Some megabytes of rows beside the program's tables, so that one copy of
// the whole file takes a while.
inline void lastro(const QString& file, int megabytes) {
  openSqlite(QStringLiteral("lastro"), file);
  Executa(QStringLiteral("CREATE TABLE Lastro (b BLOB)"), {}, QStringLiteral("lastro"));
  Executa(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                         "INSERT INTO Lastro SELECT randomblob(1048576) FROM n"),
          {megabytes}, QStringLiteral("lastro"));
  QSqlDatabase::database(QStringLiteral("lastro"), false).close();
  QSqlDatabase::removeDatabase(QStringLiteral("lastro"));
}

// The categories of a database file, in key order, joined by ",".
inline QString categorias(const QString& file) {
  openSqlite(QStringLiteral("leitura"), file);
  QStringList out;
  {
    Recordset rs(QStringLiteral("SELECT cat_Categoria FROM TB_Categoria ORDER BY cat_ID"), {},
                 QStringLiteral("leitura"));
    for (; !rs.eof(); rs.MoveNext()) out << rs.text(QStringLiteral("cat_Categoria"));
  }
  QSqlDatabase::database(QStringLiteral("leitura"), false).close();
  QSqlDatabase::removeDatabase(QStringLiteral("leitura"));
  return out.join(u',');
}

// The id of a process that has ended.
inline qint64 pidTerminado() {
  QProcess p;
  p.start(QStringLiteral("true"), {});
  p.waitForFinished();
  return p.processId() ? p.processId() : 999999;
}

// Another counter holding the database's exclusive lock until solta() (or
// its end): a copy waits at its first read meanwhile, for as long as the
// program's lock timeout, set to `esperaMs` while this lives, allows.
class BancoPreso {
 public:
  BancoPreso(const QString& file, int esperaMs) : m_busy(busyTimeout()) {
    openSqlite(kNome, file);
    m_preso = QSqlQuery(QSqlDatabase::database(kNome)).exec(QStringLiteral("BEGIN EXCLUSIVE"));
    setBusyTimeout(esperaMs);
  }
  ~BancoPreso() {
    setBusyTimeout(m_busy);
    QSqlDatabase::database(kNome, false).close();
    QSqlDatabase::removeDatabase(kNome);
  }
  BancoPreso(const BancoPreso&) = delete;
  BancoPreso& operator=(const BancoPreso&) = delete;
  bool preso() const { return m_preso; }
  void solta() { QSqlQuery(QSqlDatabase::database(kNome)).exec(QStringLiteral("ROLLBACK")); }

 private:
  inline static const QString kNome = QStringLiteral("banco_preso");
  int m_busy;
  bool m_preso = false;
};
