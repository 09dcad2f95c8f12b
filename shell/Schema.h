#pragma once

#include <QString>

// The main database's schema, compiled in from resources/schema.sql, and
// its version (PRAGMA user_version).
constexpr int kSchemaVersionInicial = 1;

QString schemaSql();
// Creates a new database file with the schema; an existing file is left
// alone and false is returned. Throws AppError when the file cannot be made.
bool criaBanco(const QString& file);
// Runs a script of several statements on an open SQLite connection.
void executaScript(const QString& connectionName, const QString& sql);
int schemaVersion(const QString& connectionName);
