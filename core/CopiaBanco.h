#pragma once

#include <QString>

// Copies of the main database file. A copy is always a consistent snapshot
// taken through SQLite's online backup, so it may run while this or another
// program writes to the database.
namespace CopiaBanco {

// Writes a snapshot of the database `origem` to the file `destino`, replacing
// an older file of that name only once the new copy is complete. The folder
// of `destino` must exist. Throws AppError (53 source missing, 76 folder
// missing, 75 anything else).
void copia(const QString& origem, const QString& destino);

// Empty when `arquivo` is an intact SQLite database holding the program's
// seven tables; otherwise why it is not.
QString verifica(const QString& arquivo);

// Replaces the content of the database `banco` by that of `backup` (which
// verifica accepted): a snapshot of the backup is written next to the
// database and renamed over it while the database is locked against
// writers, so the database is either the old one or the new one. A copy of
// the old database is kept first at `copiaAnterior`. Every connection of this
// program to the database must be closed. Throws AppError.
void restaura(const QString& backup, const QString& banco, const QString& copiaAnterior);

}  // namespace CopiaBanco
