#pragma once

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "core/AppError.h"

class QSqlError;

// Shared data access of the main program: the connections, the two shared
// recordsets and the SQL buffer. Values always travel as bound parameters
// ('?' placeholders); strSQL holds the statement text that runs.

// Connection names.
inline const QString kCnBanco = QStringLiteral("cnBanco");
inline const QString kCnAuxiliar = QStringLiteral("cnAuxiliar");
inline const QString kCnServidor = QStringLiteral("cnServidor");

inline QString strSQL;
inline QString strConexao;

// The database file: the database folder followed by "Frumento.mdb".
QString caminhoArquivoBanco();
// The setting Banco/Diario of the program folder is "WAL": the database is
// used by this computer only and commits with one sync (write-ahead log);
// otherwise a rollback journal, which works in a shared network folder.
bool diarioWal();

QSqlDatabase cnBanco();
QSqlDatabase cnAuxiliar();
QSqlDatabase cnServidor();

// Opens cnBanco when it is closed. Throws AppError when the open fails.
void AbreConexao();
// Replaces cnAuxiliar by a newly opened connection. Throws AppError.
void AbreConexaoAuxiliar();
// Opens cnServidor when it is closed; never shows a box. True when open.
bool AbreConexaoServidor();
void FechaConexao();
void FechaConexaoAuxiliar();
void FechaConexaoServidor();
void FechaRecordset();
void FechaRecordset2();

// Milliseconds a statement waits for a lock held by another connection
// before it fails with "database in use".
void setBusyTimeout(int ms);
int busyTimeout();
// Called, on the statement's own thread, when a statement of a connection
// opened by openSqlite starts waiting for such a lock (the screen shows
// that the program is busy). nullptr: nobody is told.
void setAvisoEspera(void (*aviso)());

// Opens a connection of our own to an SQLite file (never creating it) with
// the program's text comparison. Throws AppError.
QSqlDatabase openSqlite(const QString& connectionName, const QString& file, bool create = false);

// The error number of an SQLite result code (primary or extended): locked
// or busy, a unique key refused, or any other database failure.
qint32 numeroErroSqlite(int code);
// The description of a failure with an SQLite result code: for a full disk
// or a database that cannot be written, what happened and what to do, in
// Portuguese; otherwise `text`, SQLite's own.
QString textoErroSqlite(int code, const QString& text);
// The error of a statement sent over a connection that is not open.
AppError conexaoFechada(const QString& connection);
// An open connection by name. Throws conexaoFechada when it is not open.
QSqlDatabase conexaoAberta(const QString& connection);

// An AppError for a failed database call.
AppError dbError(const QSqlError& error, const QString& source = QStringLiteral("SQLite"));

// A query's rows, read at once, with a current row that moves.
class Recordset {
 public:
  Recordset() = default;
  // A recordset of its own, opened at once (see Open).
  Recordset(const QString& sql, const QVariantList& params, const QString& connection = kCnBanco) {
    Open(sql, params, connection);
  }
  // Runs sql with its bound values over the named connection (cnBanco by
  // default), replacing what was open. Throws AppError.
  void Open(const QString& sql, const QVariantList& params = {}, const QString& connection = kCnBanco);
  void Close();
  int State() const { return m_open ? 1 : 0; }
  bool isOpen() const { return m_open; }

  int RecordCount() const { return int(m_rows.size()); }
  bool eof() const { return m_pos >= m_rows.size(); }
  bool bof() const { return m_pos < 0 || m_rows.isEmpty(); }
  void MoveFirst() { m_pos = 0; }
  void MoveLast() { m_pos = m_rows.isEmpty() ? 0 : m_rows.size() - 1; }
  void MoveNext() {
    if (m_pos < m_rows.size()) ++m_pos;
  }
  void MovePrevious() {
    if (m_pos >= 0) --m_pos;
  }
  int AbsolutePosition() const { return int(m_pos); }

  // The current row's value of a column (names compare without regard to
  // case). Throws AppError when there is no current row or no such column.
  QVariant value(const QString& column) const;
  QVariant value(int index) const;
  // The value as text; Null gives the empty text.
  QString text(const QString& column) const { return value(column).toString(); }
  bool isNull(const QString& column) const { return value(column).isNull(); }

  int FieldCount() const { return int(m_columns.size()); }
  QString FieldName(int i) const { return m_columns.value(i); }
  const QStringList& columns() const { return m_columns; }
  const QVector<QVariantList>& rows() const { return m_rows; }

 private:
  int column(const QString& name) const;
  QStringList m_columns;
  QVector<QVariantList> m_rows;
  qsizetype m_pos = 0;
  bool m_open = false;
};

inline Recordset rsDados;
inline Recordset rsDados2;

// Runs one INSERT, UPDATE or DELETE with bound values on the auxiliary
// connection (cmdAuxiliar); returns the rows affected. Throws AppError.
int Executa(const QString& sql, const QVariantList& params = {}, const QString& connection = kCnAuxiliar);
// A single value of a query (first column of the first row), or an invalid
// QVariant when there is no row. Throws AppError.
QVariant ValorUnico(const QString& sql, const QVariantList& params = {}, const QString& connection = kCnBanco);
// Whether the database holds a table of that name. Throws AppError.
bool existeTabela(const QString& tabela, const QString& connection = kCnBanco);

// A write transaction: BEGIN IMMEDIATE on construction, ROLLBACK unless
// commit() ran. Throws AppError.
class Transaction {
 public:
  explicit Transaction(const QString& connection = kCnAuxiliar);
  ~Transaction();
  void commit();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

 private:
  QString m_connection;
  bool m_done = false;
};

// Highest key + 1 (or 1) of a table; run it inside a Transaction so that
// the key stays ours until the insert commits. Table and column are names
// from the program, never from input.
qint64 ProximaChave(const QString& table, const QString& column, const QString& connection = kCnAuxiliar);

// A LIKE pattern matching text literally; use with ESCAPE '\'.
QString escapeLike(const QString& text);
