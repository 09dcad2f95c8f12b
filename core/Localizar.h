#pragma once

// The queries of the find and pick dialogs, without their windows. A dialog
// lists its table in key order, narrows the list to the rows whose name
// begins with what is typed, and reads the chosen row again by its key.
// The typed text is always a bound value with its LIKE wildcards escaped,
// so an apostrophe, "%" or "_" is searched for as itself.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "core/Dados.h"

namespace Localizar {

// One dialog's table. Names come from the program, never from input.
struct Consulta {
  QString tabela = {};        // "TB_Categoria"
  QStringList colunas = {};   // the list's columns, in order: {"cat_ID", "cat_Categoria"}
  QString colunaFiltro = {};  // the column the typed beginning is matched against
  QString ordem = {};         // ORDER BY of every list ("cat_ID")
  QString chave = {};         // the key column the chosen row is read again by
};

struct Sql {
  QString texto = {};
  QVariantList valores;
};

// Every row, in order.
Sql lista(const Consulta& c);
// The rows whose filter column begins with prefixo, in order; the database
// compares without regard to letter case or accents. An empty prefix lists
// every row.
Sql filtro(const Consulta& c, const QString& prefixo);
// The whole row (every column) with that key.
Sql porChave(const Consulta& c, const QVariant& chave);

// A prefix pattern for LIKE ... ESCAPE '\\'.
QString padraoInicio(const QString& prefixo);
// A box whose text is a LIKE pattern as typed: "%" matches any run of
// characters and "_" any one, a backslash is itself; the text is still a
// bound value. The pattern matches the texts that begin so.
QString padraoComCuringas(const QString& texto);
// The condition "coluna matches texto", its values appended to valores.
// Besides LIKE it gives the range the column's collation puts every text
// beginning with the part before the first wildcard in, so that an index on
// the column does the narrowing; LIKE then keeps exactly the matches.
QString comecaComPadrao(const QString& coluna, const QString& texto, QVariantList& valores);
// The text before the first wildcard.
QString inicioSemCuringas(const QString& texto);

// Whether at least n rows of tabela meet condicao, counted no further: a
// search tells many matches from few in the time of n index entries.
bool peloMenos(const QString& tabela, const QString& condicao, const QVariantList& valores, int n,
               const QString& conexao = kCnBanco);

}  // namespace Localizar
