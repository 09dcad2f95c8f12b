#pragma once

#include <QString>
#include <QStringList>

#include "core/AppError.h"

class QSqlError;

// The hosted database's tables as the online copy and the version check use
// them (resources/hosted), in the dialect of a connection's driver: QPSQL
// (PostgreSQL) or QODBC (SQL Server).
QStringList comandosServidor(const QString& driverName);
// Creates the hosted tables on an open connection. Throws AppError.
void criaTabelasServidor(const QString& connectionName);
// An AppError for a failed statement on the hosted database.
AppError erroServidor(const QSqlError& error);
