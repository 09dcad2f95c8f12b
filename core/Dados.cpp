#include "core/Dados.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iterator>

#include "core/Ajustes.h"
#include "core/Globals.h"
#include "core/ServidorConfig.h"
#include "core/SqliteFunctions.h"

namespace {
int g_busyTimeoutMs = 5000;
std::atomic<void (*)()> g_avisoEspera{nullptr};

// SQLite's own busy timeout (the same pauses, the same limit, passed as the
// handler's argument) that also says when a statement starts to wait.
int esperaBloqueio(void* limite, int vezes) {
  static constexpr int kPausas[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
  constexpr int kN = int(std::size(kPausas));
  const int ms = int(reinterpret_cast<intptr_t>(limite));
  int feito = 0;
  for (int i = 0; i < std::min(vezes, kN); ++i) feito += kPausas[i];
  if (vezes > kN) feito += (vezes - kN) * kPausas[kN - 1];
  int pausa = vezes < kN ? kPausas[vezes] : kPausas[kN - 1];
  if (feito + pausa > ms) pausa = ms - feito;
  if (pausa <= 0) return 0;
  if (vezes == 0)
    if (void (*aviso)() = g_avisoEspera.load()) aviso();
  sqlite3_sleep(pausa);
  return 1;
}

QSqlDatabase connection(const QString& name) {
  return QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false) : QSqlDatabase();
}

void closeConnection(const QString& name) {
  if (!QSqlDatabase::contains(name)) return;
  QSqlDatabase db = QSqlDatabase::database(name, false);
  if (db.isOpen()) db.close();
}

// A statement run with its bound values on an open connection. Throws AppError.
QSqlQuery runBound(const QString& sql, const QVariantList& params, const QString& conn, bool forwardOnly) {
  QSqlDatabase db = conexaoAberta(conn);
  QSqlQuery q(db);
  q.setForwardOnly(forwardOnly);
  // Once another connection has changed the schema, SQLite may fail the
  // first statement that fires triggers writing into the substring index
  // ("no such table") while it reloads the schema; it prepares again.
  if (!q.prepare(sql) && !q.prepare(sql)) throw dbError(q.lastError());
  for (const QVariant& p : params) q.addBindValue(p);
  if (!q.exec()) throw dbError(q.lastError());
  return q;
}

}  // namespace

bool diarioWal() {
  // Read once per configuration folder: connections open often.
  static QHash<QString, bool> lido;
  const QString arquivo = Ajustes::arquivo();
  const auto it = lido.constFind(arquivo);
  if (it != lido.constEnd()) return *it;
  const bool wal = Ajustes::valor(QStringLiteral("Banco"), QStringLiteral("Diario"))
                       .compare(QStringLiteral("WAL"), Qt::CaseInsensitive) == 0;
  lido.insert(arquivo, wal);
  return wal;
}

QString caminhoArquivoBanco() { return strCaminhoBanco + QStringLiteral("Frumento.mdb"); }

QSqlDatabase cnBanco() { return connection(kCnBanco); }
QSqlDatabase cnAuxiliar() { return connection(kCnAuxiliar); }
QSqlDatabase cnServidor() { return connection(kCnServidor); }

void setBusyTimeout(int ms) { g_busyTimeoutMs = ms; }
void setAvisoEspera(void (*aviso)()) { g_avisoEspera = aviso; }
int busyTimeout() { return g_busyTimeoutMs; }

qint32 numeroErroSqlite(int code) {
  switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return kErroBancoEmUso;
    case SQLITE_CONSTRAINT:
      if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY) return kErroChaveDuplicada;
      return kErroBanco;
    default:
      return kErroBanco;
  }
}

AppError conexaoFechada(const QString& name) {
  return AppError(3704, QStringLiteral("A operação não é permitida quando a conexão %1 está fechada.").arg(name),
                  QStringLiteral("Frumento"));
}

QSqlDatabase conexaoAberta(const QString& name) {
  QSqlDatabase db = connection(name);
  if (!db.isOpen()) throw conexaoFechada(name);
  return db;
}

QString textoErroSqlite(int code, const QString& text) {
  const QString nl = QStringLiteral("\r\n");
  // Not the program's fault: the user is told what to do, in Portuguese.
  switch (code & 0xFF) {
    case SQLITE_FULL:
      return QStringLiteral("Disco cheio: não há espaço para gravar no banco de dados. Nada foi gravado.") + nl +
             QStringLiteral("Libere espaço no disco e tente novamente.");
    case SQLITE_READONLY:
      return QStringLiteral("O banco de dados está protegido contra gravação. Nada foi gravado.") + nl +
             QStringLiteral(
                 "Peça ao Administrador do sistema permissão de gravação na pasta do banco de dados "
                 "e tente novamente.");
    case SQLITE_NOTADB:
      return QStringLiteral("O conteúdo do arquivo não é o de um banco de dados.");
    default:
      return text;
  }
}

AppError dbError(const QSqlError& error, const QString& source) {
  bool ok = false;
  const int code = error.nativeErrorCode().toInt(&ok);
  const qint32 number = ok ? numeroErroSqlite(code) : kErroBanco;
  QString text = error.databaseText();
  if (text.isEmpty()) text = error.driverText();
  return AppError(number, ok ? textoErroSqlite(code, text) : text, source);
}

QSqlDatabase openSqlite(const QString& name, const QString& file, bool create) {
  QSqlDatabase db =
      QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false) : QSqlDatabase::addDatabase("QSQLITE", name);
  if (db.isOpen()) db.close();
  const QString path = QFileInfo(file).absoluteFilePath();
  db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) +
                     (create ? QStringLiteral("?mode=rwc") : QStringLiteral("?mode=rw")));
  db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(g_busyTimeoutMs));
  // A failure to open names the file: the folder comes from the configuration.
  auto naoAbriu = [&path](AppError e) {
    e.description = QStringLiteral("Não foi possível abrir o banco de dados %1: %2").arg(path, e.description);
    return e;
  };
  if (!db.open()) {
    const AppError e = naoAbriu(dbError(db.lastError()));
    db.close();
    throw e;
  }
  if (sqlite3* h = sqliteHandle(db)) {
    registerSqliteFunctions(h);
    sqlite3_busy_handler(h, esperaBloqueio, reinterpret_cast<void*>(intptr_t(g_busyTimeoutMs)));
  }
  // The first read tells a file that is no database (or is locked) at once.
  // Then the journal: counters share the file over a network folder, where
  // WAL cannot work, so by default a rollback journal, kept in place between
  // commits (no file created and deleted each time) and limited in size.
  // Each commit syncs the journal, the database, then the cleared journal
  // header, so a stored order survives a power cut; NORMAL syncs the journal
  // once, which is safe as its records are checksummed. A database used by
  // one computer only may take WAL, one sync per commit. Searches with
  // order statistics walk large index ranges: a 64 MiB page cache keeps them
  // in memory instead of re-reading the file.
  const bool wal = diarioWal();
  QSqlQuery q(db);
  for (const char* sql : {"PRAGMA schema_version", wal ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=PERSIST",
                          wal ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL",
                          "PRAGMA journal_size_limit=1048576", "PRAGMA cache_size=-65536"}) {
    if (!q.exec(QString::fromLatin1(sql))) {
      const AppError e = naoAbriu(dbError(q.lastError()));
      q.finish();
      db.close();
      throw e;
    }
  }
  q.finish();
  return db;
}

void AbreConexao() {
  if (cnBanco().isOpen()) return;
  openSqlite(kCnBanco, caminhoArquivoBanco());
}

void AbreConexaoAuxiliar() {
  strConexao = caminhoArquivoBanco();
  QSqlDatabase db = openSqlite(kCnAuxiliar, strConexao);
  // Every save goes through here. A save that outgrows the page cache (full
  // of what the counter read before) would otherwise write pages before its
  // commit: each statement would wait the whole lock timeout for another
  // counter's read to end, and go on; four of them made a commit wait 20 s.
  // Without it a save waits for readers once, at its commit.
  QSqlQuery q(db);
  if (!q.exec(QStringLiteral("PRAGMA cache_spill = OFF"))) throw dbError(q.lastError());
}

bool AbreConexaoServidor() {
  if (cnServidor().isOpen()) return true;
  try {
    const ServidorConfig cfg = ServidorConfig::load();
    strConexao = cfg.describe();
    return cfg.open(kCnServidor);
  } catch (...) {
    return false;
  }
}

void FechaConexao() { closeConnection(kCnBanco); }
void FechaConexaoAuxiliar() { closeConnection(kCnAuxiliar); }
void FechaConexaoServidor() { closeConnection(kCnServidor); }
void FechaRecordset() { rsDados.Close(); }
void FechaRecordset2() { rsDados2.Close(); }

// --- Recordset -------------------------------------------------------------

void Recordset::Open(const QString& sql, const QVariantList& params, const QString& conn) {
  Close();
  QSqlQuery q = runBound(sql, params, conn, true);
  const QSqlRecord rec = q.record();
  for (int i = 0; i < rec.count(); ++i) m_columns << rec.fieldName(i);
  while (q.next()) {
    QVariantList row;
    row.reserve(rec.count());
    for (int i = 0; i < rec.count(); ++i) row << q.value(i);
    m_rows << row;
  }
  if (q.lastError().isValid()) {
    const AppError e = dbError(q.lastError());
    Close();
    throw e;
  }
  m_open = true;
  m_pos = 0;
}

void Recordset::Close() {
  m_columns.clear();
  m_rows.clear();
  m_pos = 0;
  m_open = false;
}

int Recordset::column(const QString& name) const {
  for (int i = 0; i < m_columns.size(); ++i)
    if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QVariant Recordset::value(int index) const {
  if (!m_open || m_pos < 0 || m_pos >= m_rows.size())
    throw AppError(3021, QStringLiteral("Não há registro atual."), QStringLiteral("Frumento"));
  if (index < 0 || index >= m_columns.size())
    throw AppError(3265, QStringLiteral("Item não encontrado na coleção."), QStringLiteral("Frumento"));
  return m_rows[m_pos][index];
}

QVariant Recordset::value(const QString& name) const {
  const int i = column(name);
  if (i < 0 && m_open)
    throw AppError(3265, QStringLiteral("Item não encontrado na coleção: %1").arg(name), QStringLiteral("Frumento"));
  return value(i);
}

// --- Commands and transactions ---------------------------------------------

int Executa(const QString& sql, const QVariantList& params, const QString& conn) {
  return runBound(sql, params, conn, false).numRowsAffected();
}

QVariant ValorUnico(const QString& sql, const QVariantList& params, const QString& conn) {
  QSqlQuery q = runBound(sql, params, conn, true);
  if (!q.next()) {
    if (q.lastError().isValid()) throw dbError(q.lastError());
    return {};
  }
  return q.value(0);
}

bool existeTabela(const QString& tabela, const QString& conn) {
  return ValorUnico(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), {tabela}, conn)
      .isValid();
}

Transaction::Transaction(const QString& conn) : m_connection(conn) {
  Executa(QStringLiteral("BEGIN IMMEDIATE"), {}, conn);
}

Transaction::~Transaction() {
  if (m_done) return;
  QSqlDatabase db = connection(m_connection);
  if (db.isOpen()) QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
}

void Transaction::commit() {
  Executa(QStringLiteral("COMMIT"), {}, m_connection);
  m_done = true;
}

qint64 ProximaChave(const QString& table, const QString& column, const QString& conn) {
  const QVariant v = ValorUnico(QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2").arg(column, table), {}, conn);
  return v.toLongLong();
}

QString escapeLike(const QString& text) {
  QString out;
  out.reserve(text.size() + 4);
  for (QChar c : text) {
    if (c == u'\\' || c == u'%' || c == u'_') out.append(u'\\');
    out.append(c);
  }
  return out;
}
