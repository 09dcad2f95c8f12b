#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "core/AppError.h"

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

// Hears of a step before it runs: its place among the steps to run (from
// 1), their count, and its name as the program shows it.
using AvisoPasso = std::function<void(int passo, int total, const QString& nome)>;

// Hears, while a step runs, how far it has gone in thousandths: the pages of
// the database it has read against all of them. Called from inside the
// step's statements, on the thread that runs them; never 1000 before the
// step has ended.
using AvisoAndamento = std::function<void(int milesimos)>;

// Brings an open database up to the newest schema through the steps kept
// here, each in one transaction with its version bump. A database below the
// first step's version is left alone until the step that brings it there
// (the widening of the names, at login) has run; steps run again harmlessly.
// Throws AppError.
void migraBanco(const QString& connectionName, const AvisoPasso& aviso = {}, const AvisoAndamento& andamento = {});
// The version migraBanco brings a database to.
int schemaVersionAtual();
// True when the database has had every step.
bool esquemaAtual(const QString& connectionName);
// The login's update: the widening of the names (its failure kept in
// *falhaNomes; the other steps still run), then migraBanco. Throws AppError
// when a later step fails.
void atualizaEsquema(const QString& connectionName, const AvisoPasso& aviso, std::optional<AppError>* falhaNomes,
                     const AvisoAndamento& andamento = {});

// Empty when `arquivo` is missing (its open reports that) or is a database
// holding the program's tables; otherwise why it is not the program's
// database (an empty file, another program's database, no database at all).
// Reads only: nothing is written into the file.
QString motivoNaoEhBancoFrumento(const QString& arquivo);
