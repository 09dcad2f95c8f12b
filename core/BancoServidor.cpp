/*
 * Turns the hosted database's script into statements and runs them on an open connection. The
 * script is chosen by the connection's driver, its comment lines are dropped, and the rest is
 * split on ';'. Failed statements become an AppError that carries the database's own text.
 */
#include "core/BancoServidor.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "core/Dados.h"

AppError erroServidor(const QSqlError& error) {
  QString text = error.databaseText();
  // Uses the driver's text when the database gives none.
  if (text.isEmpty()) text = error.driverText();
  return AppError(kErroBanco, text.trimmed(), QStringLiteral("Servidor"));
}

QStringList comandosServidor(const QString& driverName) {
  // Any driver other than QPSQL gets the SQL Server script.
  const QString name = driverName == QStringLiteral("QPSQL") ? QStringLiteral(":/hosted/postgresql.sql")
                                                             : QStringLiteral(":/hosted/sqlserver.sql");
  QFile f(name);
  // An unreadable resource gives an empty list, which criaTabelasServidor turns into an error.
  if (!f.open(QIODevice::ReadOnly)) return {};
  QString text;
  for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n'))
    if (!line.trimmed().startsWith(QStringLiteral("--"))) text += line + u'\n';
  QStringList out;
  for (const QString& s : text.split(u';')) {
    if (!s.trimmed().isEmpty()) out << s.trimmed();
  }
  return out;
}

void criaTabelasServidor(const QString& connectionName) {
  // The false argument means the connection is not opened here; it must already be open.
  QSqlDatabase db = QSqlDatabase::database(connectionName, false);
  const QStringList comandos = comandosServidor(db.driverName());
  if (comandos.isEmpty())
    throw AppError(kErroBanco, QStringLiteral("Script do servidor ausente"), QStringLiteral("Frumento"));
  for (const QString& c : comandos) {
    QSqlQuery q(db);
    // The first failing statement throws, and the statements after it are not run.
    if (!q.exec(c)) throw erroServidor(q.lastError());
  }
}
