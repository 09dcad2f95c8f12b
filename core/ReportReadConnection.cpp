/*
 * Each instance gives its thread a new connection to the given file and makes it the thread's
 * current one until the instance is destroyed, when the name it replaced comes back, so nested
 * instances unwind in reverse order.
 */
#include "core/ReportReadConnection.h"

#include <sqlite3.h>

#include <atomic>

#include "core/Dados.h"
#include "core/SqliteFunctions.h"

namespace {
thread_local QString t_current;
std::atomic<int> g_opened{0};
}  // namespace

ReportReadConnection::ReportReadConnection(const QString& file)
    : m_name(QStringLiteral("cnLeituraRelatorio%1").arg(++g_opened)), m_before(t_current), m_closes({m_name}) {
  openSqlite(m_name, file);
  t_current = m_name;
}

ReportReadConnection::~ReportReadConnection() { t_current = m_before; }

QString ReportReadConnection::programFile() {
  if (sqlite3* db = cnBanco().isOpen() ? sqliteHandle(cnBanco()) : nullptr)
    if (const char* file = sqlite3_db_filename(db, "main"); file && *file) return QString::fromUtf8(file);
  return caminhoArquivoBanco();
}

QString ReportReadConnection::current() { return t_current.isEmpty() ? kCnBanco : t_current; }
