#include "core/CopiaBanco.h"

#include <sqlite3.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <QTemporaryFile>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "core/AppError.h"
#include "core/Dados.h"
#include "core/SqliteFunctions.h"

namespace {
constexpr qint32 kArquivoNaoEncontrado = 53;
constexpr qint32 kErroAcesso = 75;
constexpr qint32 kCaminhoNaoEncontrado = 76;
const QString kFonte = QStringLiteral("CopiaBanco");

const QStringList kTabelas = {"TB_Cliente",    "TB_Produto", "TB_Categoria", "TB_Usuario",
                              "TB_Entregador", "TB_Pedido",  "TB_Item"};

// Pages read under one read lock: a few milliseconds, so a writer that asks
// for the file waits no longer than that.
constexpr int kPaginasPorPasso = 256;
int g_maximoReinicios = 20;

// A temporary of a copy names the copying process and computer, so that the
// next copy can tell an abandoned one from one still being written:
// ".<file>.<pid>@<host>.XXXXXX", with SQLite's journal beside it.
const QRegularExpression kTemporario(QStringLiteral("^\\..+\\.(\\d+)@(.+)\\.[A-Za-z0-9]{6}(-journal|-wal|-shm)?$"));
// Temporaries of earlier versions carried no owner; only old ones are removed.
const QRegularExpression kTemporarioAntigo(QStringLiteral("^\\..+\\.mdb\\.[A-Za-z0-9]{6}(-journal)?$"));
constexpr qint64 kIdadeAbandono = 10 * 60;

AppError falha(qint32 number, const QString& text) { return AppError(number, text, kFonte); }

AppError falhaSqlite(int rc, const QString& message) {
  return falha(numeroErroSqlite(rc) == kErroBancoEmUso ? kErroBancoEmUso : kErroAcesso, message);
}

// A raw connection, closed when it goes out of scope.
class Conexao {
 public:
  Conexao(const QString& file, int flags) {
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
      const QString msg = QStringLiteral("%1: %2").arg(file, mensagem());
      sqlite3_close(m_db);
      m_db = nullptr;
      throw falhaSqlite(rc, msg);
    }
    sqlite3_busy_timeout(m_db, busyTimeout());
    registerSqliteFunctions(m_db);
  }
  ~Conexao() { sqlite3_close(m_db); }
  Conexao(const Conexao&) = delete;
  Conexao& operator=(const Conexao&) = delete;

  sqlite3* db() const { return m_db; }
  QString mensagem() const { return QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : "out of memory"); }

 private:
  sqlite3* m_db = nullptr;
};

int flagsLeitura(const QString& file) {
  // A database that this user may write is opened for writing, so that a
  // journal left by a crashed writer can be rolled back before reading.
  return QFileInfo(file).isWritable() ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
}

struct Backup {
  sqlite3_backup* b;
  ~Backup() {
    if (b) sqlite3_backup_finish(b);
  }
};

// Copies every page of origem into destino as one consistent snapshot. No
// read transaction is held between steps: a write by another connection in
// the meantime makes SQLite start the copy over. Each start over doubles the
// step, as long as one step holds the file no longer than a tenth of the
// time a writer waits for it, so that a busy database is still copied.
void snapshot(Conexao& origem, Conexao& destino) {
  Backup backup{sqlite3_backup_init(destino.db(), "main", origem.db(), "main")};
  if (!backup.b) throw falhaSqlite(sqlite3_errcode(destino.db()), destino.mensagem());
  int reinicios = 0;
  int copiadas = -1;
  int passo = kPaginasPorPasso;
  double paginasPorMs = 0;
  QDeadlineTimer espera(busyTimeout());
  for (;;) {
    QElapsedTimer tempo;
    tempo.start();
    const int rc = sqlite3_backup_step(backup.b, passo);
    if (rc == SQLITE_DONE) return;
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
      if (espera.hasExpired()) throw falhaSqlite(rc, QString::fromUtf8(sqlite3_errstr(rc)));
      QThread::msleep(2);
      continue;
    }
    if (rc != SQLITE_OK) throw falhaSqlite(rc, QString::fromUtf8(sqlite3_errstr(rc)));
    espera.setRemainingTime(busyTimeout());
    // The best speed seen: a slow step was one that waited for a writer.
    paginasPorMs = qMax(paginasPorMs, passo / qMax(tempo.nsecsElapsed() / 1e6, 0.01));
    const int agora = sqlite3_backup_pagecount(backup.b) - sqlite3_backup_remaining(backup.b);
    if (copiadas >= 0 && agora <= copiadas) {
      if (++reinicios > g_maximoReinicios)
        throw falha(kErroBancoEmUso,
                    QStringLiteral("O banco de dados mudou %1 vezes durante a cópia; tente novamente.").arg(reinicios));
      const double limite = paginasPorMs * busyTimeout() / 10;
      passo = int(qBound<double>(kPaginasPorPasso, qMin<double>(passo * 2.0, limite), 1 << 30));
    }
    copiadas = agora;
    // Let a writer that is waiting for the file have it.
    QThread::yieldCurrentThread();
  }
}

bool processoVivo(qint64 pid) { return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH); }

// A new file next to `alvo` that replaces it by rename once complete.
class ArquivoNovo {
 public:
  explicit ArquivoNovo(const QString& alvo) : m_alvo(alvo) {
    const QFileInfo fi(alvo);
    if (!fi.absoluteDir().exists())
      throw falha(kCaminhoNaoEncontrado, QStringLiteral("Caminho não encontrado: %1").arg(fi.absolutePath()));
    CopiaBanco::removeTemporariosAbandonados(fi.absolutePath());
    m_tmp.setFileTemplate(fi.absolutePath() + QStringLiteral("/.%1.%2@%3.XXXXXX")
                                                  .arg(fi.fileName())
                                                  .arg(QCoreApplication::applicationPid())
                                                  .arg(QSysInfo::machineHostName()));
    if (!m_tmp.open())
      throw falha(kErroAcesso,
                  QStringLiteral("Não foi possível gravar em %1: %2").arg(fi.absolutePath(), m_tmp.errorString()));
    m_tmp.close();
  }
  QString caminho() const { return m_tmp.fileName(); }
  void substitui(QFileDevice::Permissions permissoes) {
    QFile::setPermissions(caminho(), permissoes);
    // rename() replaces the target in one step: readers see the old file or the new one.
    if (std::rename(QFile::encodeName(caminho()).constData(), QFile::encodeName(m_alvo).constData()) != 0)
      throw falha(kErroAcesso, QStringLiteral("%1: %2").arg(m_alvo, QString::fromLocal8Bit(std::strerror(errno))));
    m_tmp.setAutoRemove(false);
  }

 private:
  QString m_alvo;
  QTemporaryFile m_tmp;
};

QFileDevice::Permissions permissoesDe(const QString& file) {
  const QFileDevice::Permissions p = QFileInfo(file).permissions();
  return p ? p : QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}
}  // namespace

namespace CopiaBanco {

void setMaximoReinicios(int n) { g_maximoReinicios = n; }

int removeTemporariosAbandonados(const QString& pasta) {
  const QString host = QSysInfo::machineHostName();
  const QDateTime agora = QDateTime::currentDateTimeUtc();
  int removidos = 0;
  const QFileInfoList arquivos =
      QDir(pasta).entryInfoList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
  for (const QFileInfo& fi : arquivos) {
    bool abandonado = false;
    const QRegularExpressionMatch m = kTemporario.match(fi.fileName());
    if (m.hasMatch()) {
      // A copy on another computer of a shared folder cannot be asked; only its age tells.
      abandonado = m.captured(2) == host ? !processoVivo(m.captured(1).toLongLong())
                                         : fi.lastModified().toUTC().secsTo(agora) > 24 * 3600;
    } else if (kTemporarioAntigo.match(fi.fileName()).hasMatch()) {
      abandonado = fi.lastModified().toUTC().secsTo(agora) > kIdadeAbandono;
    }
    if (abandonado && QFile::remove(fi.absoluteFilePath())) ++removidos;
  }
  return removidos;
}

void copia(const QString& origem, const QString& destino) {
  if (!QFileInfo(origem).isFile())
    throw falha(kArquivoNaoEncontrado, QStringLiteral("Arquivo não encontrado: %1").arg(origem));
  // Replacing the database by its own copy would leave open connections on the removed file.
  if (QFileInfo(origem).canonicalFilePath() == QFileInfo(destino).canonicalFilePath())
    throw falha(kErroAcesso, QStringLiteral("O destino é o próprio banco de dados: %1").arg(destino));
  ArquivoNovo novo(destino);
  {
    Conexao de(origem, flagsLeitura(origem));
    Conexao para(novo.caminho(), SQLITE_OPEN_READWRITE);
    snapshot(de, para);
  }
  novo.substitui(permissoesDe(origem));
}

QString verifica(const QString& arquivo) {
  if (!QFileInfo(arquivo).isFile()) return QStringLiteral("Arquivo não encontrado: %1").arg(arquivo);
  try {
    Conexao c(arquivo, SQLITE_OPEN_READONLY);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(c.db(), "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK) return c.mensagem();
    QString resultado;
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) resultado = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW) return c.mensagem();
    if (resultado != QStringLiteral("ok")) return resultado;

    QSet<QString> tabelas;
    if (sqlite3_prepare_v2(c.db(), "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr) !=
        SQLITE_OK)
      return c.mensagem();
    while (sqlite3_step(st) == SQLITE_ROW)
      tabelas.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).toLower());
    sqlite3_finalize(st);
    for (const QString& t : kTabelas)
      if (!tabelas.contains(t.toLower())) return QStringLiteral("A tabela %1 não existe em %2").arg(t, arquivo);
    return {};
  } catch (const AppError& e) {
    return e.description;
  }
}

void restaura(const QString& backup, const QString& banco, const QString& copiaAnterior) {
  if (!QFileInfo(backup).isFile())
    throw falha(kArquivoNaoEncontrado, QStringLiteral("Arquivo não encontrado: %1").arg(backup));
  if (!QFileInfo(banco).isFile()) {
    copia(backup, banco);
    return;
  }
  if (QFileInfo(backup).canonicalFilePath() == QFileInfo(banco).canonicalFilePath())
    throw falha(kErroAcesso, QStringLiteral("O arquivo escolhido é o próprio banco de dados: %1").arg(backup));
  copia(banco, copiaAnterior);
  Conexao de(backup, SQLITE_OPEN_READONLY);
  Conexao para(banco, SQLITE_OPEN_READWRITE);
  // All pages in one step: one write transaction of the live file, through
  // its journal, so a crash leaves the old database and every other
  // connection sees the new one at its next read.
  Backup b{sqlite3_backup_init(para.db(), "main", de.db(), "main")};
  if (!b.b) throw falhaSqlite(sqlite3_errcode(para.db()), para.mensagem());
  QDeadlineTimer espera(busyTimeout());
  int rc;
  for (;;) {
    rc = sqlite3_backup_step(b.b, -1);
    if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && !espera.hasExpired()) {
      QThread::msleep(10);
      continue;
    }
    break;
  }
  if (rc != SQLITE_DONE) {
    const QString why = QString::fromUtf8(sqlite3_errstr(rc));
    throw falhaSqlite(rc, numeroErroSqlite(rc) == kErroBancoEmUso
                              ? QStringLiteral("O banco de dados %1 está em uso: %2").arg(banco, why)
                              : QStringLiteral("%1: %2").arg(banco, why));
  }
}

}  // namespace CopiaBanco
