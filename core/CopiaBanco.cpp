#include "core/CopiaBanco.h"

#include <sqlite3.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/Dados.h"
#include "core/SqliteFunctions.h"
#include "core/AppError.h"

namespace {
constexpr qint32 kArquivoNaoEncontrado = 53;
constexpr qint32 kErroAcesso = 75;
constexpr qint32 kCaminhoNaoEncontrado = 76;
const QString kFonte = QStringLiteral("CopiaBanco");

const QStringList kTabelas = {"TB_Cliente", "TB_Produto", "TB_Categoria", "TB_Usuario",
                              "TB_Entregador", "TB_Pedido", "TB_Item"};

// Writers get at least this long to finish before a copy gives up.
constexpr int kPaciencia = 5000;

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
    sqlite3_busy_timeout(m_db, qMax(busyTimeout(), kPaciencia));
    registerSqliteFunctions(m_db);
  }
  ~Conexao() { sqlite3_close(m_db); }
  Conexao(const Conexao&) = delete;
  Conexao& operator=(const Conexao&) = delete;

  sqlite3* db() const { return m_db; }
  QString mensagem() const { return QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : "out of memory"); }
  void executa(const char* sql) {
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw falhaSqlite(rc, mensagem());
  }

 private:
  sqlite3* m_db = nullptr;
};

int flagsLeitura(const QString& file) {
  // A database that this user may write is opened for writing, so that a
  // journal left by a crashed writer can be rolled back before reading.
  return QFileInfo(file).isWritable() ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
}

// Copies every page of origem into destino as one consistent snapshot,
// waiting while a writer holds the database.
void snapshot(Conexao& origem, Conexao& destino) {
  // The read transaction is taken first, through the busy handler, so that a
  // writer's commit is waited for; the backup then copies within it.
  origem.executa("BEGIN; SELECT count(*) FROM sqlite_master;");
  struct Fim {
    sqlite3* db;
    ~Fim() { sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr); }
  } fim{origem.db()};
  sqlite3_backup* b = sqlite3_backup_init(destino.db(), "main", origem.db(), "main");
  if (!b) throw falhaSqlite(sqlite3_errcode(destino.db()), destino.mensagem());
  QDeadlineTimer deadline(qMax(busyTimeout(), kPaciencia));
  int rc;
  for (;;) {
    rc = sqlite3_backup_step(b, -1);
    if (rc == SQLITE_DONE) break;
    if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && !deadline.hasExpired()) {
      sqlite3_sleep(10);
      continue;
    }
    break;
  }
  sqlite3_backup_finish(b);
  if (rc != SQLITE_DONE) throw falhaSqlite(rc, QString::fromUtf8(sqlite3_errstr(rc)));
}

// A new file next to `alvo` that replaces it by rename once complete.
class ArquivoNovo {
 public:
  explicit ArquivoNovo(const QString& alvo) : m_alvo(alvo) {
    const QFileInfo fi(alvo);
    if (!fi.absoluteDir().exists())
      throw falha(kCaminhoNaoEncontrado, QStringLiteral("Caminho não encontrado: %1").arg(fi.absolutePath()));
    m_tmp.setFileTemplate(fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".XXXXXX"));
    if (!m_tmp.open())
      throw falha(kErroAcesso, QStringLiteral("Não foi possível gravar em %1: %2").arg(fi.absolutePath(),
                                                                                      m_tmp.errorString()));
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
  const bool existe = QFileInfo(banco).isFile();
  if (existe) copia(banco, copiaAnterior);
  ArquivoNovo novo(banco);
  {
    Conexao de(backup, SQLITE_OPEN_READONLY);
    Conexao para(novo.caminho(), SQLITE_OPEN_READWRITE);
    snapshot(de, para);
  }
  if (!existe) {
    novo.substitui(permissoesDe(backup));
    return;
  }
  // No writer may be half-way through a change of the old file when it is
  // swapped; the exclusive lock also rolls back a journal a crashed writer left.
  Conexao trava(banco, SQLITE_OPEN_READWRITE);
  trava.executa("BEGIN EXCLUSIVE");
  try {
    novo.substitui(permissoesDe(banco));
  } catch (...) {
    sqlite3_exec(trava.db(), "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  sqlite3_exec(trava.db(), "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace CopiaBanco
