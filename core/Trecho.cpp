#include "core/Trecho.h"

#include <QHash>
#include <QSet>
#include <algorithm>

#include "core/Localizar.h"
#include "core/Schema.h"

namespace Trecho {

const Indice& pedidos() {
  static const Indice i{QStringLiteral("TB_Pedido"),
                        QStringLiteral("ped_Ono"),
                        {QStringLiteral("ped_cli_Telefone"), QStringLiteral("ped_cli_Nome")},
                        QStringLiteral("TB_Pedido_Trecho"),
                        QStringLiteral("TB_Pedido_Trecho_Termos")};
  return i;
}

const Indice& clientes() {
  static const Indice i{QStringLiteral("TB_Cliente"),
                        QStringLiteral("cli_ID"),
                        {QStringLiteral("cli_Telefone"), QStringLiteral("cli_Nome"), QStringLiteral("cli_Logradouro")},
                        QStringLiteral("TB_Cliente_Trecho"),
                        QStringLiteral("TB_Cliente_Trecho_Termos")};
  return i;
}

namespace {

// Two characters that end every indexed text, so that each one or two
// characters of it begin a trigram of the index. Built-in SQL only: a
// trigger must index a row the same on every connection, also on a tool
// or an older program without our functions.
QString comFim(const QString& valor) { return valor + QStringLiteral(" || char(1, 1)"); }

// A row (new or old) as the index holds it.
QString linha(const Indice& i, const QString& de) {
  QStringList valores{de + u'.' + i.chave};
  for (const QString& c : i.colunas) valores << comFim(de + u'.' + c);
  return QStringLiteral("INSERT INTO %1 (rowid, %2) VALUES (%3);")
      .arg(i.trechos, i.colunas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", ")));
}

QString apaga(const Indice& i, const QString& de) {
  return QStringLiteral("DELETE FROM %1 WHERE rowid = %2.%3;").arg(i.trechos, de, i.chave);
}

QString gatilhoTrecho(const QString& nome, const QString& quando, const QString& corpo) {
  return QStringLiteral("DROP TRIGGER IF EXISTS %1; CREATE TRIGGER %1 %2 BEGIN %3 END;").arg(nome, quando, corpo);
}

// The index keeps a copy of its texts, so a row's entries go by its key
// alone, whatever a statement did before (a REPLACE removes rows without
// their delete trigger).
QString criacao(const Indice& i) {
  QString sql = QStringLiteral(
                    "CREATE VIRTUAL TABLE IF NOT EXISTS %1 USING fts5(%2, detail = 'column', "
                    "tokenize = 'trigram case_sensitive 1');"
                    "CREATE VIRTUAL TABLE IF NOT EXISTS %3 USING fts5vocab(%1, 'col');")
                    .arg(i.trechos, i.colunas.join(QStringLiteral(", ")), i.termos);
  sql += gatilhoTrecho(i.trechos + QStringLiteral("_Insere"), QStringLiteral("AFTER INSERT ON ") + i.tabela,
                       apaga(i, QStringLiteral("new")) + linha(i, QStringLiteral("new")));
  sql += gatilhoTrecho(
      i.trechos + QStringLiteral("_Altera"),
      QStringLiteral("AFTER UPDATE OF %1, %2 ON %3").arg(i.chave, i.colunas.join(QStringLiteral(", ")), i.tabela),
      apaga(i, QStringLiteral("old")) + apaga(i, QStringLiteral("new")) + linha(i, QStringLiteral("new")));
  sql += gatilhoTrecho(i.trechos + QStringLiteral("_Exclui"), QStringLiteral("AFTER DELETE ON ") + i.tabela,
                       apaga(i, QStringLiteral("old")));
  QStringList valores;
  for (const QString& c : i.colunas) valores << comFim(c);
  sql +=
      QStringLiteral("DELETE FROM %1; INSERT INTO %1 (rowid, %2) SELECT %3, %4 FROM %5;")
          .arg(i.trechos, i.colunas.join(QStringLiteral(", ")), i.chave, valores.join(QStringLiteral(", ")), i.tabela);
  return sql;
}

// The characters LIKE takes as this one: LIKE compares each UTF-16 unit by
// its case folding, so these are every unit folding as it does.
const QList<char16_t>& mesmaLetra(char16_t c) {
  static const QHash<char16_t, QList<char16_t>> classes = [] {
    QHash<char16_t, QList<char16_t>> m;
    for (char32_t u = 0; u <= 0xFFFF; ++u) {
      const QChar q{char16_t(u)};
      if (q.isSurrogate()) continue;
      m[q.toCaseFolded().unicode()].append(char16_t(u));
    }
    return m;
  }();
  static const QList<char16_t> nenhuma;
  const auto it = classes.constFind(QChar(c).toCaseFolded().unicode());
  return it == classes.constEnd() ? nenhuma : *it;
}

// Every way the text may be stored and still match it; empty when there are
// more than limite.
QStringList formas(const QString& texto, qsizetype limite) {
  QStringList r{QString()};
  for (QChar c : texto) {
    const QList<char16_t>& letras = mesmaLetra(c.unicode());
    if (r.size() * letras.size() > limite) return {};
    QStringList proximas;
    for (const QString& s : r)
      for (char16_t l : letras) proximas << s + QChar(l);
    r = proximas;
  }
  return r;
}

QString frase(const QString& s) { return u'"' + QString(s).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

// The stretches of the text between wildcards, without the halves of
// characters beyond the 16-bit range (whose trigrams the index counts in
// whole characters): what remains of each is still in every matching row.
QStringList trechosFixos(const QString& texto) {
  QStringList r;
  QString atual;
  for (QChar c : texto + u'%') {
    if (c == u'%' || c == u'_' || c.isSurrogate()) {
      if (!atual.isEmpty()) r << atual;
      atual.clear();
    } else {
      atual += c;
    }
  }
  return r;
}

// Forms per trigram, per stretch, and terms a short stretch may stand for,
// beyond which the index would not narrow enough to pay.
constexpr qsizetype kFormas = 64;
constexpr int kGrupos = 8;
constexpr int kTermos = 200;

}  // namespace

void cria(const QString& conexao) { executaScript(conexao, criacao(pedidos()) + criacao(clientes())); }

namespace {

std::optional<QString> consulta(const Indice& indice, const QString& coluna, const QString& texto,
                                const QString& conexao) {
  // Each group: the forms one trigram of the text may take in the row.
  QList<QStringList> grupos;
  QSet<QString> vistos;
  const QStringList fixos = trechosFixos(texto);
  for (const QString& t : fixos)
    for (qsizetype k = 0; k + 3 <= t.size() && grupos.size() < kGrupos; ++k) {
      const QString tri = t.mid(k, 3);
      if (vistos.contains(tri.toCaseFolded())) continue;
      vistos.insert(tri.toCaseFolded());
      const QStringList f = formas(tri, kFormas);
      if (!f.isEmpty()) grupos << f;
    }
  if (grupos.isEmpty()) {
    // Only stretches of one or two characters: the index's terms that begin
    // with a stretch of two (every two characters of a text begin one). One
    // character alone is in so many rows that walking them is sooner.
    const auto maior = std::find_if(fixos.begin(), fixos.end(), [](const QString& t) { return t.size() == 2; });
    if (maior == fixos.end()) return std::nullopt;
    const QStringList prefixos = formas(*maior, kFormas);
    if (prefixos.isEmpty()) return std::nullopt;
    QStringList termos;
    for (const QString& f : prefixos) {
      // The greatest term beginning so: the highest character after it.
      const QString ate = f + QString::fromUcs4(U"\U0010FFFF\U0010FFFF\U0010FFFF");
      Recordset rs(
          QStringLiteral("SELECT term FROM %1 WHERE col = ? AND term >= ? AND term <= ? LIMIT ?").arg(indice.termos),
          {coluna, f, ate, kTermos + 1}, conexao);
      for (const QVariantList& l : rs.rows()) termos << l.value(0).toString();
      if (termos.size() > kTermos) return std::nullopt;
    }
    // No term: no row holds it. An empty group matches nothing.
    grupos << termos;
  }
  QStringList e;
  for (const QStringList& g : grupos) {
    QStringList ou;
    for (const QString& s : g) ou << frase(s);
    e << (ou.isEmpty() ? QString() : u'(' + ou.join(QStringLiteral(" OR ")) + u')');
  }
  if (e.contains(QString())) return QString();
  return coluna + QStringLiteral(" : (") + e.join(QStringLiteral(" AND ")) + u')';
}

}  // namespace

std::optional<QString> estreita(const Indice& indice, const QString& coluna, const QString& texto, int ate,
                                const QString& conexao) {
  if (texto.isEmpty() || !Localizar::inicioSemCuringas(texto).isEmpty()) return std::nullopt;
  if (!existeTabela(indice.trechos, conexao)) return std::nullopt;
  const std::optional<QString> c = consulta(indice, coluna, texto, conexao);
  if (!c || c->isEmpty()) return c;
  const qint64 n =
      ValorUnico(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 WHERE %1 MATCH ? LIMIT ?)").arg(indice.trechos),
                 {*c, ate}, conexao)
          .toLongLong();
  if (n >= ate) return std::nullopt;
  return c;
}

Filtro condicao(const Indice& indice, const QString& chaveSql, const QString& consulta) {
  if (consulta.isEmpty()) return {QStringLiteral("0"), {}};
  return {QStringLiteral("%1 IN (SELECT rowid FROM %2 WHERE %2 MATCH ?)").arg(chaveSql, indice.trechos), {consulta}};
}

}  // namespace Trecho
