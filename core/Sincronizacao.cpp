/*
 * Copies the rows still to be sent from the local SQLite tables to the hosted server, table by
 * table in the order of tabelas, each inside one server transaction. CopiaTabela lists a table's
 * pending rowids, reads them in groups sized to the server's limits and sends them, either
 * replacing hosted rows with the same key or appending only the missing copies; after the commit
 * it marks locally only the rows unchanged since they were read. Each server statement is bounded
 * by the ServerWatch, whose expiry turns the failure into semResposta.
 */
#include "core/Sincronizacao.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <map>
#include <memory>

#include "core/BancoServidor.h"
#include "core/ServerWatch.h"

namespace {
// A row is pending while its flag is Null or 'S'; marca sets it to 'N'.
const QString kPendente = QStringLiteral("(fl_sincroniza IS NULL OR fl_sincroniza = 'S')");
const QString kFlag = QStringLiteral("fl_sincroniza");
// SQL Server takes at most 2100 values and 1000 rows in one statement.
constexpr int kMaxValores = 2000;
constexpr int kMaxLinhas = 1000;
// Rowids re-read and marked per statement in marca.
constexpr int kLoteLocal = 500;

enum class Tipo { Texto, Numero, Data };

struct Coluna {
  QString nome;
  Tipo tipo;
};

struct Linha {
  qint64 rowid = 0;
  QVariantList valores;
};

// Joins n placeholders with commas: 3 gives "?,?,?", 0 an empty text.
QString marcadores(qsizetype n) {
  QString s;
  s.reserve(n * 2);
  for (qsizetype i = 0; i < n; ++i) s += i ? QStringLiteral(",?") : QStringLiteral("?");
  return s;
}

QSqlDatabase conexao(const QString& nome) { return conexaoAberta(nome); }

// Strips spaces only, unlike trimmed(): a tab or line break at either end stays.
QString semBrancos(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b] == u' ') ++b;
  while (e > b && s[e - 1] == u' ') --e;
  return s.mid(b, e - b);
}

// What the hosted side receives: texts without the blanks around them, and
// Null for an empty text.
QVariant valorServidor(const QVariant& v) {
  // A Null that still carries the text type, so the driver binds a typed Null.
  static const QVariant nulo{QMetaType::fromType<QString>()};
  if (v.isNull()) return nulo;
  if (v.typeId() != QMetaType::QString) return v;
  const QString s = semBrancos(v.toString());
  return s.isEmpty() ? nulo : QVariant(s);
}

// A text that is equal for a local value and its hosted copy, whatever type
// each driver reads them as (numbers to the cent, dates with their time).
QString canonico(const QVariant& v, Tipo tipo) {
  // Null gets a marker no ordinary value produces, so it differs from an empty text.
  if (v.isNull()) return QStringLiteral("\x01");
  if (tipo == Tipo::Numero) {
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Cents, rounded: 1.5 and "1.50" both give 150.
    if (ok) return QString::number(qRound64(d * 100));
  } else if (tipo == Tipo::Data) {
    QDateTime dt;
    if (v.typeId() == QMetaType::QDateTime) {
      dt = v.toDateTime();
    } else if (v.typeId() == QMetaType::QDate) {
      dt = v.toDate().startOfDay();
    } else {
      // Text dates may have a space or a T before the time; a date with no time falls back to its
      // midnight.
      const QString s = v.toString().replace(u' ', u'T');
      dt = QDateTime::fromString(s, Qt::ISODate);
      if (!dt.isValid()) dt = QDate::fromString(s, Qt::ISODate).startOfDay();
    }
    if (dt.isValid()) return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  }
  // A number or date that cannot be read, and every text column, compare by plain text.
  return v.toString();
}

// Tells a row read for sending from the same row read again before marking.
size_t assinatura(const QVariantList& valores) {
  // Each value adds its type id and text, so an integer 1 and a text "1" differ; Null has its own
  // marker and a separator ends each value.
  QByteArray b;
  for (const QVariant& v : valores) {
    if (v.isNull()) {
      b += '\x01';
    } else {
      b += QByteArray::number(v.typeId());
      b += ':';
      b += v.toString().toUtf8();
    }
    b += '\x1f';
  }
  return qHash(b, 0);
}

// Prepared statements kept for reuse: most groups of rows have the same
// size. Lookups on the hosted tables are prepared afresh each time, because
// a server may keep the plan it made while the table was still empty.
class Comandos {
 public:
  Comandos(QSqlDatabase db, ServerWatch* watch, bool servidor)
      : m_db(std::move(db)), m_watch(watch), m_servidor(servidor) {}

  // The returned query stays cached under its SQL text and is rebound by the next call with the
  // same text, so its rows must be read before then. The watch covers only preparing and running,
  // not later fetching. reutiliza false prepares afresh, and a failed prepare leaves no entry, so
  // the next call tries again.
  QSqlQuery& executa(const QString& sql, const QVariantList& valores, bool reutiliza = true) {
    ServerWatch::Request espera(m_servidor ? m_watch : nullptr);
    auto& q = m_cache[sql];
    if (!reutiliza) q.reset();
    if (!q) {
      q = std::make_unique<QSqlQuery>(m_db);
      q->setForwardOnly(true);
      if (!q->prepare(sql)) {
        const QSqlError e = q->lastError();
        q.reset();
        throw erro(e);
      }
    }
    for (int i = 0; i < valores.size(); ++i) q->bindValue(i, valores[i]);
    if (!q->exec()) throw erro(q->lastError());
    return *q;
  }

 private:
  AppError erro(const QSqlError& e) const { return m_servidor ? erroServidor(e) : dbError(e); }

  QSqlDatabase m_db;
  ServerWatch* m_watch;
  bool m_servidor;
  std::map<QString, std::unique_ptr<QSqlQuery>> m_cache;
};

// The copy of one table.
class CopiaTabela {
 public:
  CopiaTabela(const QString& local, const QString& servidor, const TabelaSincronizada& t, int empresa,
              ServerWatch* watch)
      : m_watch(watch),
        m_localDb(conexao(local)),
        m_servidorDb(conexao(servidor)),
        m_nomeLocal(local),
        m_t(t),
        m_empresa(empresa),
        m_local(m_localDb, nullptr, false),
        m_servidor(m_servidorDb, watch, true) {}

  // The rowids pending when the copy starts, in rowid order; rows flagged later wait for the next
  // run.
  QVector<qint64> pendentes() {
    QVector<qint64> ids;
    QSqlQuery& q =
        m_local.executa(QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY rowid").arg(m_t.tabela, kPendente), {});
    while (q.next()) ids << q.value(0).toLongLong();
    q.finish();
    return ids;
  }

  void leColunas() {
    QSqlQuery& q = m_local.executa(QStringLiteral("PRAGMA table_info(%1)").arg(m_t.tabela), {});
    while (q.next()) {
      // Types are matched by their text: "INTEGER" or "DECIMAL(10,2)" give Numero, any type naming
      // DATE or TIME gives Data over that, and everything else stays Texto.
      const QString tipo = q.value(2).toString().toUpper();
      Tipo t = Tipo::Texto;
      for (const char* n : {"INT", "NUM", "DEC", "REAL", "FLOA", "DOUB"})
        if (tipo.contains(QLatin1String(n))) t = Tipo::Numero;
      if (tipo.contains(QLatin1String("DATE")) || tipo.contains(QLatin1String("TIME"))) t = Tipo::Data;
      m_colunas.append({q.value(1).toString(), t});
    }
    q.finish();
    m_chave = m_flag = -1;
    QStringList nomes;
    for (int i = 0; i < m_colunas.size(); ++i) {
      nomes << m_colunas[i].nome;
      if (m_colunas[i].nome.compare(m_t.chave, Qt::CaseInsensitive) == 0) m_chave = i;
      if (m_colunas[i].nome.compare(kFlag, Qt::CaseInsensitive) == 0) m_flag = i;
    }
    // Without the key column or the flag column the copy stops with error 3265.
    if (m_chave < 0 || m_flag < 0)
      throw AppError(3265, QStringLiteral("Item não encontrado na coleção: %1.%2").arg(m_t.tabela, m_t.chave),
                     QStringLiteral("Frumento"));
    m_lista = nomes.join(u',');
    // Each hosted row carries Id_Empresa besides the columns: with 9 columns 2000/10 gives 200
    // rows per statement; the clamp keeps it from 1 to 1000.
    m_porComando = std::clamp(kMaxValores / int(m_colunas.size() + 1), 1, kMaxLinhas);
  }

  int porComando() const { return m_porComando; }

  // The rows of ids as stored; with soPendentes, only those still to be sent.
  QVector<Linha> le(const QVector<qint64>& ids, bool soPendentes) {
    // With soPendentes, a row marked sent or deleted since pendentes listed it is simply absent
    // from the result.
    QVariantList valores(ids.cbegin(), ids.cend());
    QSqlQuery& q = m_local.executa(QStringLiteral("SELECT rowid,%1 FROM %2 WHERE rowid IN (%3)%4 ORDER BY rowid")
                                       .arg(m_lista, m_t.tabela, marcadores(ids.size()),
                                            soPendentes ? QStringLiteral(" AND ") + kPendente : QString()),
                                   valores);
    QVector<Linha> out;
    while (q.next()) {
      Linha l;
      l.rowid = q.value(0).toLongLong();
      for (int i = 0; i < m_colunas.size(); ++i) l.valores << q.value(i + 1);
      out << std::move(l);
    }
    q.finish();
    return out;
  }

  void envia(QVector<Linha>& linhas) {
    // Rows that acrescenta finds already hosted are left out of the INSERT, yet stay in lidas and
    // are marked as sent.
    for (Linha& l : linhas)
      for (QVariant& v : l.valores) v = valorServidor(v);
    insere(m_t.substitui ? substitui(linhas) : acrescenta(linhas));
  }

  // All markings happen in one local transaction, in groups of kLoteLocal rowids. A row is marked
  // only when its re-read signature matches the one taken before sending; a row changed meanwhile
  // stays pending for the next run, and a deleted row does not come back at all.
  void marca(const QVector<QPair<qint64, size_t>>& lidas) {
    Transaction tr(m_nomeLocal);
    for (qsizetype i = 0; i < lidas.size(); i += kLoteLocal) {
      QHash<qint64, size_t> porId;
      QVector<qint64> ids;
      for (qsizetype j = i; j < std::min(i + kLoteLocal, lidas.size()); ++j) {
        porId.insert(lidas[j].first, lidas[j].second);
        ids << lidas[j].first;
      }
      QVariantList enviadas;
      for (const Linha& l : le(ids, false))
        if (porId.value(l.rowid) == assinatura(l.valores)) enviadas << l.rowid;  // not changed since it was read
      if (!enviadas.isEmpty())
        m_local.executa(QStringLiteral("UPDATE %1 SET fl_sincroniza = 'N' WHERE rowid IN (%2)")
                            .arg(m_t.tabela, marcadores(enviadas.size())),
                        enviadas);
    }
    tr.commit();
  }

 private:
  // One hosted row per company and key: the rows of these keys go away
  // first, and of two rows with one key the later wins, as when the rows
  // are sent one by one.
  QVector<const Linha*> substitui(const QVector<Linha>& linhas) {
    // Last index per key: rows 0, 1, 2 with keys A, B, A give A=2 and B=1, so only rows 1 and 2
    // are sent.
    QHash<QString, qsizetype> ultima;
    for (qsizetype j = 0; j < linhas.size(); ++j)
      ultima.insert(canonico(linhas[j].valores[m_chave], m_colunas[m_chave].tipo), j);
    QVector<const Linha*> envio;
    QVariantList valores{m_empresa};
    bool nula = false;
    for (qsizetype j = 0; j < linhas.size(); ++j) {
      const QVariant& k = linhas[j].valores[m_chave];
      if (ultima.value(canonico(k, m_colunas[m_chave].tipo)) != j) continue;
      envio << &linhas[j];
      if (k.isNull())
        nula = true;
      else
        valores << k;
    }
    const QString& chave = m_colunas[m_chave].nome;
    // valores begins with the company, so more than one entry means there are keys to delete. IN
    // never matches Null, so Null keys get their own DELETE.
    if (valores.size() > 1)
      m_servidor.executa(QStringLiteral("DELETE FROM %1 WHERE Id_Empresa = ? AND %2 IN (%3)")
                             .arg(m_t.tabela, chave, marcadores(valores.size() - 1)),
                         valores, false);
    if (nula)
      m_servidor.executa(QStringLiteral("DELETE FROM %1 WHERE Id_Empresa = ? AND %2 IS NULL").arg(m_t.tabela, chave),
                         {m_empresa});
    return envio;
  }

  // Rows without a key of their own are appended, but never more copies of
  // one content within an order (or product) than the local table holds, so
  // that a row sent again (its marking lost, a product saved unchanged) is
  // not duplicated, while two equal item lines of one order both arrive.
  QVector<const Linha*> acrescenta(const QVector<Linha>& linhas) {
    // The distinct non-null keys of the group, compared in canonical form.
    QVariantList grupos;
    QSet<QString> vistos;
    for (const Linha& l : linhas) {
      const QVariant& k = l.valores[m_chave];
      if (!k.isNull() && !vistos.contains(canonico(k, m_colunas[m_chave].tipo))) {
        vistos.insert(canonico(k, m_colunas[m_chave].tipo));
        grupos << k;
      }
    }
    QHash<QString, int> faltam;
    if (!grupos.isEmpty()) {
      const QString filtro = QStringLiteral("%1 IN (%2)").arg(m_colunas[m_chave].nome, marcadores(grupos.size()));
      QSqlQuery& l =
          m_local.executa(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(m_lista, m_t.tabela, filtro), grupos);
      while (l.next()) ++faltam[conteudo(l, true)];
      l.finish();
      QVariantList valores{m_empresa};
      valores += grupos;
      QSqlQuery& s = m_servidor.executa(
          QStringLiteral("SELECT %1 FROM %2 WHERE Id_Empresa = ? AND %3").arg(m_lista, m_t.tabela, filtro), valores,
          false);
      {
        ServerWatch::Request espera(m_watch);  // a driver may fetch as it goes
        while (s.next()) --faltam[conteudo(s, false)];
        s.finish();
      }
    }
    QVector<const Linha*> envio;
    for (const Linha& l : linhas) {
      // Rows with a Null key are not grouped and always sent.
      if (l.valores[m_chave].isNull()) {
        envio << &l;
        continue;
      }
      int& n = faltam[conteudo(l.valores)];
      if (n > 0) {
        envio << &l;
        --n;
      }
    }
    return envio;
  }

  // The row's content: every column but the flag.
  QString conteudo(const QVariantList& valores) const {
    QString c;
    for (int i = 0; i < m_colunas.size(); ++i) {
      if (i == m_flag) continue;
      c += canonico(valores[i], m_colunas[i].tipo);
      c += u'\x1f';
    }
    return c;
  }
  QString conteudo(const QSqlQuery& q, bool local) const {
    QVariantList v;
    // Local rows go through valorServidor first so they compare like their hosted copies, which
    // were sent that way.
    for (int i = 0; i < m_colunas.size(); ++i) v << (local ? valorServidor(q.value(i)) : q.value(i));
    return conteudo(v);
  }

  void insere(const QVector<const Linha*>& envio) {
    if (envio.isEmpty()) return;
    // One multi-row INSERT with Id_Empresa leading each row: 3 columns and 2 rows give
    // "(?,?,?,?),(?,?,?,?)" and 8 values, kept under the limit by porComando.
    const QString linha = QStringLiteral("(%1)").arg(marcadores(m_colunas.size() + 1));
    QStringList linhas;
    QVariantList valores;
    for (const Linha* l : envio) {
      linhas << linha;
      valores << m_empresa;
      valores += l->valores;
    }
    m_servidor.executa(
        QStringLiteral("INSERT INTO %1 (Id_Empresa,%2) VALUES %3").arg(m_t.tabela, m_lista, linhas.join(u',')),
        valores);
  }

  ServerWatch* m_watch;
  QSqlDatabase m_localDb;
  QSqlDatabase m_servidorDb;
  QString m_nomeLocal;
  TabelaSincronizada m_t;
  int m_empresa;
  Comandos m_local;
  Comandos m_servidor;
  QVector<Coluna> m_colunas;
  QString m_lista;
  int m_chave = -1;
  int m_flag = -1;
  int m_porComando = 1;
};
}  // namespace

Sincronizacao::Sincronizacao(QString local, QString servidor)
    : m_local(std::move(local)), m_servidor(std::move(servidor)) {}

const QVector<TabelaSincronizada>& Sincronizacao::tabelas() {
  // The third field picks substitui (replace by key) or acrescenta (append missing copies) for the
  // table.
  static const QVector<TabelaSincronizada> t = {
      {QStringLiteral("tb_usuario"), QStringLiteral("usu_ID"), true},
      {QStringLiteral("tb_categoria"), QStringLiteral("cat_ID"), true},
      {QStringLiteral("tb_cliente"), QStringLiteral("cli_Telefone"), true},
      {QStringLiteral("tb_entregador"), QStringLiteral("ent_Nome"), true},
      {QStringLiteral("tb_item"), QStringLiteral("ite_Ono"), false},
      {QStringLiteral("tb_pedido"), QStringLiteral("ped_Ono"), true},
      {QStringLiteral("tb_produto"), QStringLiteral("pro_ID"), false},
  };
  return t;
}

bool Sincronizacao::idEmpresa(const QString& text, int* id) {
  // At most 9 digits, so the number always fits an int; surrounding whitespace is allowed, a sign
  // is not, and id may be null to only check the text.
  static const QRegularExpression numero(QStringLiteral("^[0-9]{1,9}$"));
  const QString t = text.trimmed();
  if (!numero.match(t).hasMatch()) return false;
  if (id) *id = t.toInt();
  return true;
}

AppError Sincronizacao::semResposta(int segundos) {
  return AppError(kErroBanco, QStringLiteral("O servidor do backup não respondeu em %1 segundos.").arg(segundos),
                  QStringLiteral("Servidor"));
}

// The company's Dt_Sincronizacao is stamped only after every table has been copied; a failure
// stops at its table, whose own commit decides what reached the server.
void Sincronizacao::SincronizaDados(int empresa) {
  try {
    const auto& t = tabelas();
    for (int i = 0; i < t.size(); ++i) SincronizaTabela(i + 1, empresa, t[i]);
    QSqlDatabase srv = conexao(m_servidor);
    QSqlQuery q(srv);
    ServerWatch::Request espera(m_watch);
    if (!q.prepare(QStringLiteral("UPDATE TB_Empresa SET Dt_Sincronizacao = CURRENT_TIMESTAMP WHERE Cd_Empresa = ?")))
      throw erroServidor(q.lastError());
    q.addBindValue(empresa);
    if (!q.exec()) throw erroServidor(q.lastError());
  } catch (const AppError&) {
    // The driver's own words would speak of a lost connection.
    if (m_watch && m_watch->expired()) throw semResposta(m_watch->seconds());
    throw;
  }
}

// Reports the step before the table is opened, then the count of pending rows, and after each
// group how many rowids have gone.
void Sincronizacao::SincronizaTabela(int passo, int empresa, const TabelaSincronizada& tabela) {
  Progresso p;
  p.passo = passo;
  p.passos = int(tabelas().size());
  avisa(p);
  QVector<QPair<qint64, size_t>> lidas;
  {
    CopiaTabela copia(m_local, m_servidor, tabela, empresa, m_watch);
    const QVector<qint64> ids = copia.pendentes();
    if (ids.isEmpty()) return;
    p.total = ids.size();
    avisa(p);
    copia.leColunas();
    QSqlDatabase srv = conexao(m_servidor);
    {
      ServerWatch::Request espera(m_watch);
      if (!srv.transaction()) throw erroServidor(srv.lastError());
    }
    try {
      for (qsizetype i = 0; i < ids.size(); i += copia.porComando()) {
        const QVector<qint64> lote = ids.mid(i, copia.porComando());
        QVector<Linha> linhas = copia.le(lote, true);
        // Signatures come from the values as read, before envia rewrites them for the server, so
        // they match marca's fresh reads.
        for (const Linha& l : linhas) lidas.append({l.rowid, assinatura(l.valores)});
        copia.envia(linhas);
        // Progress counts the rowids of the group, including any that le no longer found pending.
        p.enviadas += lote.size();
        avisa(p);
      }
      ServerWatch::Request espera(m_watch);
      if (!srv.commit()) throw erroServidor(srv.lastError());
    } catch (...) {
      ServerWatch::Request espera(m_watch);
      srv.rollback();
      throw;
    }
    // Marking comes only after the server commit: if it fails, the rows stay pending and the next
    // run sends them again, where replacing by key or counting copies keeps them from doubling.
    copia.marca(lidas);
  }
}
