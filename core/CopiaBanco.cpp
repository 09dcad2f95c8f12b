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
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <QTemporaryFile>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/AppError.h"
#include "core/Dados.h"
#include "core/SqliteFunctions.h"
#include "platform/OwnerOnly.h"

namespace {
constexpr qint32 kArquivoNaoEncontrado = 53;
constexpr qint32 kErroAcesso = 75;
constexpr qint32 kCaminhoNaoEncontrado = 76;
constexpr qint32 kDiscoCheio = 61;
const QString kFonte = QStringLiteral("CopiaBanco");
// Pages the restore writes into the live file between two reports of its
// progress: about 1 MB with SQLite's usual pages.
constexpr int kPaginasPorPasso = 256;

const QStringList kTabelas = {"TB_Cliente",    "TB_Produto", "TB_Categoria", "TB_Usuario",
                              "TB_Entregador", "TB_Pedido",  "TB_Item"};

// A temporary of a copy names the copying process and computer, so that the
// next copy can tell an abandoned one from one still being written:
// ".<file>.<pid>@<host>.XXXXXX", with SQLite's journal beside it.
const QRegularExpression kTemporario(QStringLiteral("^\\..+\\.(\\d+)@(.+)\\.[A-Za-z0-9]{6}(-journal|-wal|-shm)?$"));

AppError falha(qint32 number, const QString& text) { return AppError(number, text, kFonte); }

// A write of the copy `arquivo` that failed with errno `erro`. A full disk is
// not the program's fault: the user is told what to do, as for the database
// itself, and not the name of a hidden temporary.
AppError falhaGravacao(const QString& arquivo, int erro) {
  if (erro == ENOSPC || erro == EDQUOT)
    return falha(kDiscoCheio,
                 QStringLiteral("Disco cheio: não há espaço para gravar a cópia em %1. Nada foi gravado.\r\n"
                                "Libere espaço no disco e tente novamente.")
                     .arg(QDir::toNativeSeparators(QFileInfo(arquivo).absolutePath())));
  return falha(kErroAcesso, QStringLiteral("%1: %2").arg(arquivo, QString::fromLocal8Bit(std::strerror(erro))));
}

AppError falhaSqlite(int rc, const QString& message) {
  return falha(numeroErroSqlite(rc) == kErroBancoEmUso ? kErroBancoEmUso : kErroAcesso, textoErroSqlite(rc, message));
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

// Copies every page of origem into destino as one consistent snapshot in a
// single step. Used where a read transaction does not hold writers off: a
// database in WAL mode, and the restore's own write.
void snapshotUmPasso(Conexao& origem, Conexao& destino, const QString& arquivoDestino) {
  Backup backup{sqlite3_backup_init(destino.db(), "main", origem.db(), "main")};
  if (!backup.b) throw falhaSqlite(sqlite3_errcode(destino.db()), destino.mensagem());
  QDeadlineTimer espera(busyTimeout());
  for (;;) {
    const int rc = sqlite3_backup_step(backup.b, -1);
    if (rc == SQLITE_DONE) return;
    if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && !espera.hasExpired()) {
      QThread::msleep(5);
      continue;
    }
    if ((rc & 0xFF) == SQLITE_FULL) throw falhaGravacao(arquivoDestino, ENOSPC);
    throw falhaSqlite(rc, QString::fromUtf8(sqlite3_errstr(rc)));
  }
}

void executa(Conexao& c, const char* sql) {
  const int rc = sqlite3_exec(c.db(), sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throw falhaSqlite(rc, c.mensagem());
}

bool emWal(Conexao& c) {
  // The mode is known once the file has been read.
  executa(c, "SELECT count(*) FROM sqlite_master");
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(c.db(), "PRAGMA journal_mode", -1, &st, nullptr) != SQLITE_OK)
    throw falhaSqlite(sqlite3_errcode(c.db()), c.mensagem());
  const int rc = sqlite3_step(st);
  const bool wal = rc == SQLITE_ROW && qstricmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal") == 0;
  sqlite3_finalize(st);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw falhaSqlite(rc, c.mensagem());
  return wal;
}

sqlite3_file* arquivoDe(Conexao& c) {
  sqlite3_file* f = nullptr;
  if (sqlite3_file_control(c.db(), "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f || !f->pMethods)
    throw falha(kErroAcesso, c.mensagem());
  return f;
}

// The copy of a database with a rollback journal, where a reader keeps
// writers from committing. The file is first copied as it is, in pieces and
// without any lock, while other counters go on saving, keeping a hash of
// each piece; then, under one shared lock (the file is then one committed
// state), every piece is read again, by several threads, and the pieces
// whose hash changed are written again. The lock lasts as long as one read
// of the file from memory, and the copy never starts over. The file is read
// through SQLite's own handles: a descriptor of ours, once closed, would
// drop the process's locks on it.
class CopiaPorPartes {
 public:
  CopiaPorPartes(Conexao& origem, const QString& arquivoOrigem, const QString& destino,
                 const CopiaBanco::Andamento& andamento)
      : m_origem(origem), m_destino(destino), m_andamento(andamento) {
    const int leitores = qBound(1, QThread::idealThreadCount(), 4);
    // The others read without a lock of their own: ours keeps writers out.
    for (int i = 1; i < leitores; ++i)
      m_outras.push_back(std::make_unique<Conexao>(arquivoOrigem, SQLITE_OPEN_READONLY));
    m_arquivos.push_back(arquivoDe(origem));
    for (const auto& c : m_outras) m_arquivos.push_back(arquivoDe(*c));
    if (!m_destino.open(QIODevice::ReadWrite))
      throw falha(kErroAcesso, QStringLiteral("%1: %2").arg(destino, m_destino.errorString()));
  }

  void copia() {
    const qint64 inicio = tamanho();
    m_hashes.resize(size_t(blocos(inicio)));
    QByteArray buffer(kBloco, Qt::Uninitialized);
    for (qint64 b = 0; b < qint64(m_hashes.size()); ++b) {
      const int n = le(m_arquivos[0], buffer, b, inicio);
      m_hashes[size_t(b)] = qHashBits(buffer.constData(), size_t(n), kSemente);
      grava(buffer, b, n);
      // Written out as it goes: a disk with a whole database to write at
      // the end makes the other counters' commits wait behind it.
      if ((b + 1) % kBlocosPorSync == 0) sincroniza();
      if (m_andamento) m_andamento(b * kBloco + n, inicio);
    }
    // Under the shared lock: no writer can change the file until it ends.
    executa(m_origem, "BEGIN");
    try {
      executa(m_origem, "SELECT count(*) FROM sqlite_master");
      const qint64 fim = tamanho();
      m_hashes.resize(size_t(blocos(fim)), kNenhum);
      confere(fim);
      if (!m_destino.resize(fim))
        throw falha(kErroAcesso, QStringLiteral("%1: %2").arg(m_destino.fileName(), m_destino.errorString()));
    } catch (...) {
      sqlite3_exec(m_origem.db(), "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
    executa(m_origem, "COMMIT");
    sincroniza();
    m_destino.close();
  }

 private:
  static constexpr qint64 kBloco = 1 << 20;
  static constexpr size_t kSemente = 0x5f3759df;
  static constexpr size_t kNenhum = 0;  // a piece not copied yet

  static constexpr qint64 kBlocosPorSync = 32;

  void sincroniza() {
    if (::fdatasync(m_destino.handle()) != 0) throw falhaGravacao(m_destino.fileName(), errno);
  }

  static qint64 blocos(qint64 bytes) { return (bytes + kBloco - 1) / kBloco; }

  qint64 tamanho() {
    sqlite3_int64 n = 0;
    const int rc = m_arquivos[0]->pMethods->xFileSize(m_arquivos[0], &n);
    if (rc != SQLITE_OK) throw falhaSqlite(rc, QString::fromUtf8(sqlite3_errstr(rc)));
    return n;
  }

  // Piece b of a file of `fim` bytes; returns its length.
  static int le(sqlite3_file* f, QByteArray& buffer, qint64 b, qint64 fim) {
    const int n = int(qMin(kBloco, fim - b * kBloco));
    const int rc = f->pMethods->xRead(f, buffer.data(), n, b * kBloco);
    // A file that shrank meanwhile reads short (the rest as zeros): the
    // locked pass sees the real end.
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) throw falhaSqlite(rc, QString::fromUtf8(sqlite3_errstr(rc)));
    return n;
  }

  // A short write (a disk filling up, a file size limit) is continued: the
  // next write fails with the real reason, which is what the user is told.
  void grava(const QByteArray& buffer, qint64 b, int n) {
    for (qint64 feito = 0; feito < n;) {
      const ssize_t w =
          ::pwrite(m_destino.handle(), buffer.constData() + feito, size_t(n - feito), off_t(b * kBloco + feito));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) throw falhaGravacao(m_destino.fileName(), w < 0 ? errno : ENOSPC);
      feito += w;
    }
  }

  // Each thread reads every k-th piece through its own handle and writes
  // again those that changed.
  void confere(qint64 fim) {
    std::optional<AppError> erro;
    std::mutex mutex;
    std::vector<std::thread> threads;
    const qint64 total = qint64(m_hashes.size());
    const int k = int(m_arquivos.size());
    for (int t = 0; t < k; ++t) {
      threads.emplace_back([&, t] {
        QByteArray buffer(kBloco, Qt::Uninitialized);
        try {
          for (qint64 b = t; b < total; b += k) {
            const int n = le(m_arquivos[size_t(t)], buffer, b, fim);
            const size_t h = qHashBits(buffer.constData(), size_t(n), kSemente);
            size_t& guardado = m_hashes[size_t(b)];
            if (h == guardado && guardado != kNenhum) continue;
            grava(buffer, b, n);
            guardado = h;
          }
        } catch (const AppError& e) {
          std::lock_guard<std::mutex> l(mutex);
          erro = e;
        }
      });
    }
    for (std::thread& t : threads) t.join();
    if (erro) throw *erro;
  }

  Conexao& m_origem;
  std::vector<std::unique_ptr<Conexao>> m_outras;
  std::vector<sqlite3_file*> m_arquivos;
  QFile m_destino;
  std::vector<size_t> m_hashes;
  const CopiaBanco::Andamento& m_andamento;
};

// The temporaries being written now, known to an end that skips destructors.
std::mutex& emCursoMutex() {
  static std::mutex m;
  return m;
}
QList<QByteArray>& emCurso() {
  static QList<QByteArray> l;
  return l;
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
    m_tmp.setFileTemplate(CopiaBanco::modeloTemporario(alvo));
    if (!m_tmp.open())
      throw falha(kErroAcesso,
                  QStringLiteral("Não foi possível gravar em %1: %2").arg(fi.absolutePath(), m_tmp.errorString()));
    m_tmp.close();
    std::lock_guard<std::mutex> l(emCursoMutex());
    emCurso().append(QFile::encodeName(caminho()));
  }
  ~ArquivoNovo() {
    std::lock_guard<std::mutex> l(emCursoMutex());
    emCurso().removeOne(QFile::encodeName(caminho()));
  }
  ArquivoNovo(const ArquivoNovo&) = delete;
  ArquivoNovo& operator=(const ArquivoNovo&) = delete;
  QString caminho() const { return m_tmp.fileName(); }
  void substitui(QFileDevice::Permissions permissoes) {
    QFile::setPermissions(caminho(), permissoes);
    QString motivo;
    if (!renomeia(m_alvo, motivo)) throw falha(kErroAcesso, QStringLiteral("%1: %2").arg(m_alvo, motivo));
  }
  // As substitui, for a file that must not be lost: one that cannot take its
  // name is kept under another name beside it, or, when no name can be had,
  // under its temporary one. Returns where it is; `motivo` says why it is
  // not under its own name, and is empty when it is.
  QString guarda(QFileDevice::Permissions permissoes, QString& motivo) {
    QFile::setPermissions(caminho(), permissoes);
    motivo.clear();
    if (renomeia(m_alvo, motivo)) return m_alvo;
    const QFileInfo fi(m_alvo);
    const QString sufixo = fi.suffix().isEmpty() ? QString() : u'.' + fi.suffix();
    for (int i = 1; i <= 100; ++i) {
      const QString outro = fi.absoluteDir().filePath(fi.completeBaseName() + QStringLiteral(".guardada") +
                                                      (i > 1 ? u'.' + QString::number(i) : QString()) + sufixo);
      const QFileInfo o(outro);
      if (o.exists() || o.isSymLink()) continue;
      QString porque;
      if (renomeia(outro, porque)) return outro;
      break;  // not the name: another would fail the same way
    }
    m_tmp.setAutoRemove(false);
    return caminho();
  }

 private:
  // rename() replaces the target in one step: readers see the old file or the new one.
  bool renomeia(const QString& alvo, QString& motivo) {
    if (std::rename(QFile::encodeName(caminho()).constData(), QFile::encodeName(alvo).constData()) != 0) {
      motivo = QString::fromLocal8Bit(std::strerror(errno));
      return false;
    }
    m_tmp.setAutoRemove(false);
    return true;
  }

  QString m_alvo;
  QTemporaryFile m_tmp;
};

// A snapshot of origem written into the new file destino.
void copiaConteudo(const QString& origem, const QString& destino, const CopiaBanco::Andamento& andamento = {}) {
  Conexao de(origem, flagsLeitura(origem));
  // In WAL mode a reader never holds writers off: one read transaction.
  if (emWal(de)) {
    Conexao para(destino, SQLITE_OPEN_READWRITE);
    snapshotUmPasso(de, para, destino);
  } else {
    CopiaPorPartes(de, origem, destino, andamento).copia();
  }
  if (andamento) {
    const qint64 tamanho = QFileInfo(destino).size();
    andamento(tamanho, tamanho);
  }
}

// A copy of the database holds every client and the users' password hashes:
// nobody else may read it, whatever the umask or the database's own mode.
constexpr QFileDevice::Permissions kSoDono = OwnerOnly::kFile;

QFileDevice::Permissions permissoesDe(const QString& file) {
  const QFileDevice::Permissions p = QFileInfo(file).permissions();
  return p ? p : kSoDono;
}

void copiaComo(const QString& origem, const QString& destino, QFileDevice::Permissions permissoes,
               const CopiaBanco::Andamento& andamento) {
  if (!QFileInfo(origem).isFile())
    throw falha(kArquivoNaoEncontrado, QStringLiteral("Arquivo não encontrado: %1").arg(origem));
  // Replacing the database by its own copy would leave open connections on the removed file.
  if (QFileInfo(origem).canonicalFilePath() == QFileInfo(destino).canonicalFilePath())
    throw falha(kErroAcesso, QStringLiteral("O destino é o próprio banco de dados: %1").arg(destino));
  ArquivoNovo novo(destino);
  copiaConteudo(origem, novo.caminho(), andamento);
  novo.substitui(permissoes);
}
}  // namespace

namespace CopiaBanco {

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
    }
    if (abandonado && QFile::remove(fi.absoluteFilePath())) ++removidos;
  }
  return removidos;
}

void removeTemporariosEmCurso() {
  std::lock_guard<std::mutex> l(emCursoMutex());
  for (const QByteArray& t : emCurso())
    for (const char* sufixo : {"", "-journal", "-wal", "-shm"}) ::unlink((t + sufixo).constData());
}

QString modeloTemporario(const QString& alvo) {
  const QFileInfo fi(alvo);
  return fi.absolutePath() + QStringLiteral("/.%1.%2@%3.XXXXXX")
                                 .arg(fi.fileName())
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(QSysInfo::machineHostName());
}

void copia(const QString& origem, const QString& destino, const Andamento& andamento) {
  copiaComo(origem, destino, kSoDono, andamento);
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

CopiaAnterior restaura(const QString& backup, const QString& banco, const QString& copiaAnterior,
                       const Andamento& andamento) {
  if (!QFileInfo(backup).isFile())
    throw falha(kArquivoNaoEncontrado, QStringLiteral("Arquivo não encontrado: %1").arg(backup));
  if (!QFileInfo(banco).isFile()) {
    copiaComo(backup, banco, permissoesDe(backup), andamento);
    return {};
  }
  if (QFileInfo(backup).canonicalFilePath() == QFileInfo(banco).canonicalFilePath())
    throw falha(kErroAcesso, QStringLiteral("O arquivo escolhido é o próprio banco de dados: %1").arg(backup));
  // The safety copy replaces the one of the last restore only once the
  // restore is done; a restore that fails leaves nothing of it.
  ArquivoNovo seguranca(copiaAnterior);
  // The safety copy, then the backup's pages: the bar covers both files.
  const qint64 total = QFileInfo(banco).size() + QFileInfo(backup).size();
  copiaConteudo(banco, seguranca.caminho(), [&](qint64 feitos, qint64) {
    if (andamento) andamento(std::min(feitos, total), total);
  });
  Conexao de(backup, SQLITE_OPEN_READONLY);
  Conexao para(banco, SQLITE_OPEN_READWRITE);
  // One write transaction of the live file, through its journal, so a crash
  // leaves the old database and every other connection sees the new one at
  // its next read: the backup keeps the live file's write lock from its
  // first step until it is done, so the pages go a few at a time, and the
  // bar moves, without another connection ever seeing a part.
  Backup b{sqlite3_backup_init(para.db(), "main", de.db(), "main")};
  if (!b.b) throw falhaSqlite(sqlite3_errcode(para.db()), para.mensagem());
  const qint64 antes = QFileInfo(banco).size();
  QDeadlineTimer espera(busyTimeout());
  int rc;
  for (;;) {
    rc = sqlite3_backup_step(b.b, kPaginasPorPasso);
    if (rc == SQLITE_OK) {
      const qint64 paginas = sqlite3_backup_pagecount(b.b);
      const qint64 feitas = paginas - sqlite3_backup_remaining(b.b);
      if (andamento && paginas > 0) andamento(std::min(antes + (total - antes) * feitas / paginas, total - 1), total);
      continue;
    }
    // Only the first step waits for the lock: it is then ours until the end.
    if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && !espera.hasExpired()) {
      QThread::msleep(10);
      continue;
    }
    break;
  }
  if (rc != SQLITE_DONE) {
    QString why = QString::fromUtf8(sqlite3_errstr(rc));
    if (numeroErroSqlite(rc) == kErroBancoEmUso)
      throw falhaSqlite(rc, QStringLiteral("O banco de dados %1 está em uso: %2").arg(banco, why));
    // "disk I/O error" alone does not tell a full disk from a broken one.
    int e = 0;
    if (sqlite3_file_control(para.db(), "main", SQLITE_FCNTL_LAST_ERRNO, &e) == SQLITE_OK && e)
      why += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(e)));
    throw falhaSqlite(rc, QStringLiteral("%1: %2").arg(banco, why));
  }
  if (andamento) andamento(total, total);
  // The restore is done and stays done: the old data, now in the safety
  // copy alone, is kept whatever name it can have.
  CopiaAnterior anterior;
  anterior.caminho = seguranca.guarda(kSoDono, anterior.motivo);
  return anterior;
}

}  // namespace CopiaBanco
