#include "shell/Schema.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>

#include "shell/Dados.h"
#include "shell/SqliteFunctions.h"

QString schemaSql() {
  QFile f(QStringLiteral(":/schema.sql"));
  // An unreadable resource gives an empty script, so criaBanco would still make a file whose only
  // content is the version stamp.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

void executaScript(const QString& connectionName, const QString& sql) {
  sqlite3* h = sqliteHandle(QSqlDatabase::database(connectionName, false));
  if (!h) throw AppError(kErroBanco, QStringLiteral("Conexão fechada"), QStringLiteral("SQLite"));
  char* err = nullptr;
  // sqlite3_exec runs every statement in the string in turn, where a QSqlQuery would run only the
  // first.
  const int rc = sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    const QString msg = QString::fromUtf8(err ? err : sqlite3_errstr(rc));
    sqlite3_free(err);
    // Extended result codes keep the primary code in the low byte, so variants such as
    // SQLITE_BUSY_SNAPSHOT still report kErroBancoEmUso.
    const int primary = rc & 0xFF;
    throw AppError(primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? kErroBancoEmUso : kErroBanco, msg,
                   QStringLiteral("SQLite"));
  }
}

int schemaVersion(const QString& connectionName) {
  return ValorUnico(QStringLiteral("PRAGMA user_version"), {}, connectionName).toInt();
}

bool criaBanco(const QString& file) {
  if (QFileInfo::exists(file)) return false;
  QDir().mkpath(QFileInfo(file).absolutePath());
  const QString conn = QStringLiteral("criaBanco");
  {
    openSqlite(conn, file, true);
    try {
      executaScript(conn, QStringLiteral("BEGIN;") + schemaSql() +
                              QStringLiteral(";PRAGMA user_version = %1;COMMIT;").arg(kSchemaVersionInicial));
    } catch (...) {
      QSqlDatabase::database(conn, false).close();
      QSqlDatabase::removeDatabase(conn);
      QFile::remove(file);
      throw;
    }
    QSqlDatabase::database(conn, false).close();
  }
  QSqlDatabase::removeDatabase(conn);
  return true;
}
