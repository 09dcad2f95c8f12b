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

// Brings an open database up to the newest schema through the steps kept
// here, each in one transaction with its version bump. A database below the
// first step's version is left alone until the step that brings it there
// (the widening of the names, at login) has run; steps run again harmlessly.
// Throws AppError.
void migraBanco(const QString& connectionName);
// The version migraBanco brings a database to.
int schemaVersionAtual();
