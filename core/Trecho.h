#pragma once

// Searches whose text begins with a wildcard ("%0014", "%SILVA") cannot use
// a column's index and would read the whole table. A substring index finds
// their rows instead: an FTS5 table per searched table, holding the searched
// columns as stored, cut into trigrams (letter case kept), filled by
// triggers. It only narrows: the search's own LIKE still decides, so the
// rows listed are exactly LIKE's.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "core/Dados.h"

namespace Trecho {

struct Indice {
  QString tabela;       // "TB_Pedido"
  QString chave;        // its INTEGER PRIMARY KEY, the index's rowid
  QStringList colunas;  // the searched columns, under the same names in the index
  QString trechos;      // the FTS5 table
  QString termos;       // its vocabulary (fts5vocab, per column)
};
const Indice& pedidos();
const Indice& clientes();

// Makes both indexes with their triggers and fills them from the tables: a
// schema step, inside its transaction; runs again harmlessly.
void cria(const QString& conexao);

struct Filtro {
  QString condicao;
  QVariantList valores;
};

// Rows at or above which a search is left to walk its table: so many match
// that a page of them is found at once.
inline constexpr int kMuitos = 20'000;

// For a text taken as a LIKE pattern with its wildcards ("%" any run, "_" any
// one character) that begins with a wildcard: the index's query (FTS5
// syntax) for the rows of coluna that may match it, when fewer than ate
// rows do; the empty text when the index shows that none can. Nothing when
// the index cannot narrow the search that far, the text begins with a
// letter (the column's own index narrows it), or the database has no such
// index. Throws AppError.
std::optional<QString> estreita(const Indice& indice, const QString& coluna, const QString& texto, int ate = kMuitos,
                                const QString& conexao = kCnBanco);
// The condition "chaveSql is among the rows the query gives" (none for the
// empty query), to go with the search's own LIKE.
Filtro condicao(const Indice& indice, const QString& chaveSql, const QString& consulta);

}  // namespace Trecho
