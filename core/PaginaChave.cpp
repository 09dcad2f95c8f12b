/*
 * Builds keyset-paging SQL around a list query by wrapping it as a subquery. The query's trailing
 * ORDER BY is cut off, and the page's own ORDER BY and LIMIT (plus OFFSET in salta) are added
 * outside. depois and antes share pagina, which adds a WHERE from apos comparing the sort columns
 * with a row's values. Parameters are appended after the list's own, in the order their
 * placeholders appear.
 */
#include "core/PaginaChave.h"

namespace PaginaChave {

namespace {

// The query without its final ORDER BY: the page gives its own.
QString semOrdem(const QString& texto) {
  // Only an ORDER BY with no ")" and no " LIMIT " after it counts as the final one; otherwise the
  // text is kept whole. E.g. "SELECT a FROM t ORDER BY a" becomes "SELECT a FROM t".
  const qsizetype i = texto.lastIndexOf(QLatin1String(" ORDER BY "), -1, Qt::CaseInsensitive);
  if (i < 0 || texto.indexOf(u')', i) >= 0 || texto.indexOf(QLatin1String(" LIMIT "), i, Qt::CaseInsensitive) >= 0)
    return texto;
  return texto.left(i);
}

QString ordemPor(const QStringList& ordem, bool inversa) {
  QStringList l;
  // antes sorts every column descending, which reverses the list's order, so the nearest earlier
  // rows come first.
  for (const QString& c : ordem) l << (inversa ? c + QStringLiteral(" DESC") : c);
  return QStringLiteral(" ORDER BY ") + l.join(QStringLiteral(", "));
}

// The rows after (maior) or before the values in the list's order, Null
// being below every value as SQLite sorts it.
QString apos(const QStringList& ordem, const QVariantList& v, bool maior, QVariantList& p) {
  // A row-value comparison gives Null when any value is Null, and going backward it would also
  // drop rows Null in a column. Both cases use the expanded OR of terms below.
  bool temNulo = false;
  for (const QVariant& x : v) temNulo = temNulo || x.isNull();
  if (maior && !temNulo) {
    // One row-value comparison: the index of the columns reads it as a range.
    QStringList marcas;
    for (int i = 0; i < ordem.size(); ++i) marcas << QStringLiteral("?");
    p += v;
    // For ordem (a, b) this gives "(a, b) > (?, ?)", with both values appended to p.
    return ordem.size() == 1
               ? ordem[0] + QStringLiteral(" > ?")
               : QStringLiteral("(%1) > (%2)").arg(ordem.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", ")));
  }
  // Term i keeps the first i columns equal to the row (IS NULL for a Null value) and puts column i
  // strictly past it. E.g. going backward from (a, id) = (5, 9): "((a < ? OR a IS NULL)) OR (a = ?
  // AND (id < ? OR id IS NULL))" with parameters 5, 5, 9.
  QStringList termos;
  for (int i = 0; i < ordem.size(); ++i) {
    QStringList e;
    QVariantList q;
    for (int j = 0; j < i; ++j) {
      if (v[j].isNull()) {
        e << ordem[j] + QStringLiteral(" IS NULL");
      } else {
        e << ordem[j] + QStringLiteral(" = ?");
        q << v[j];
      }
    }
    if (maior) {
      if (v[i].isNull()) {
        // Going forward from a Null, every non-Null value in that column comes after it.
        e << ordem[i] + QStringLiteral(" IS NOT NULL");
      } else {
        e << ordem[i] + QStringLiteral(" > ?");
        q << v[i];
      }
    } else {
      // Nothing sorts below a Null, so no row comes before it in this column and the term is
      // dropped.
      if (v[i].isNull()) continue;
      e << QStringLiteral("(%1 < ? OR %1 IS NULL)").arg(ordem[i]);
      q << v[i];
    }
    termos << QStringLiteral("(") + e.join(QStringLiteral(" AND ")) + u')';
    p += q;
  }
  // When every term is dropped, no row qualifies, and "0" makes the WHERE false.
  return termos.isEmpty() ? QStringLiteral("0") : QStringLiteral("(") + termos.join(QStringLiteral(" OR ")) + u')';
}

Localizar::Sql pagina(const Localizar::Sql& lista, const QStringList& ordem, const QVariantList* valores, int limite,
                      bool inversa) {
  Localizar::Sql s{QStringLiteral("SELECT * FROM (") + semOrdem(lista.texto) + QStringLiteral(")"), lista.valores};
  if (valores) s.texto += QStringLiteral(" WHERE ") + apos(ordem, *valores, !inversa, s.valores);
  s.texto += ordemPor(ordem, inversa) + QStringLiteral(" LIMIT ?");
  s.valores << limite;
  return s;
}

}  // namespace

QString nome(const QString& coluna) { return coluna.startsWith(u'+') ? coluna.mid(1) : coluna; }

Localizar::Sql depois(const Localizar::Sql& lista, const QStringList& ordem, const QVariantList* valores, int limite) {
  return pagina(lista, ordem, valores, limite, false);
}

Localizar::Sql antes(const Localizar::Sql& lista, const QStringList& ordem, const QVariantList* valores, int limite) {
  return pagina(lista, ordem, valores, limite, true);
}

Localizar::Sql salta(const Localizar::Sql& lista, const QStringList& ordem, qint64 posicao, int limite) {
  Localizar::Sql s{QStringLiteral("SELECT * FROM (") + semOrdem(lista.texto) + QStringLiteral(")") +
                       ordemPor(ordem, false) + QStringLiteral(" LIMIT ? OFFSET ?"),
                   lista.valores};
  s.valores << limite << posicao;
  return s;
}

Localizar::Sql conta(const Localizar::Sql& lista) {
  return {QStringLiteral("SELECT count(*) FROM (") + semOrdem(lista.texto) + QStringLiteral(")"), lista.valores};
}

}  // namespace PaginaChave
