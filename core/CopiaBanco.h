#pragma once

#include <QString>
#include <functional>

// Copies of the main database file. A copy is always a consistent snapshot
// taken through SQLite's online backup, so it may run while this or another
// program writes to the database.
namespace CopiaBanco {

// Writes a snapshot of the database `origem` to the file `destino`, readable
// by its owner only, replacing an older file of that name only once the new
// copy is complete. Other programs go on writing meanwhile: the file is
// copied without a lock and then brought up to date under one short read
// lock (with a rollback journal), or read in one read transaction (WAL,
// where readers never hold writers off). Temporaries that a killed copy left in the folder are
// removed first. The folder of `destino` must exist. Throws AppError (53
// source missing, 76 folder missing, 61 disk full, kErroBancoEmUso when the
// file stayed locked longer than the lock timeout, 75 anything else). `andamento` hears,
// on the thread that copies, the bytes copied so far and the file's size.
using Andamento = std::function<void(qint64 copiados, qint64 total)>;
void copia(const QString& origem, const QString& destino, const Andamento& andamento = {});

// Empty when `arquivo` is an intact SQLite database holding the program's
// seven tables; otherwise why it is not.
QString verifica(const QString& arquivo);

// Where a restore put the database it replaced.
struct CopiaAnterior {
  QString caminho;  // the file that holds it; empty when there was no database
  QString motivo;   // why it is not the file asked for; empty when it is
};

// Replaces the content of the database `banco` by that of `backup` (which
// verifica accepted), writing it into the live file under the database's own
// write lock and in one transaction, so that every connection, of this or
// another program, reads the restored data next and goes on writing to it. A
// copy of the old database, readable by its owner only, replaces
// `copiaAnterior` once the restore is done; when it cannot take that name it
// is kept beside it under another ("<name>.guardada.mdb"), never removed. A
// restore that fails keeps none and throws AppError (kErroBancoEmUso when
// the lock could not be had in time); once the data is written nothing
// throws. `andamento` hears, on the thread that restores, the bytes of both
// files dealt with so far.
CopiaAnterior restaura(const QString& backup, const QString& banco, const QString& copiaAnterior,
                       const Andamento& andamento = {});

// Removes, from `pasta`, the temporaries of copies whose process no longer
// runs (a copy killed midway). Returns how many files went.
int removeTemporariosAbandonados(const QString& pasta);

// Removes the temporaries that copies of this process are writing now, with
// their journals: for an end of the process that runs no destructor. Any
// thread; the copies' own threads may still be writing them.
void removeTemporariosEmCurso();

// The QTemporaryFile template of a file written beside `alvo` and renamed to
// it once complete: hidden, and naming this process and computer, so that
// removeTemporariosAbandonados knows it once its process is gone.
QString modeloTemporario(const QString& alvo);

}  // namespace CopiaBanco
