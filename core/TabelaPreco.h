#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the price list shows, read from TB_Produto through the shared
// recordset on the main connection.

// The entry of the category list that lists every product.
inline const QString kTodasCategorias = QStringLiteral("TODOS");

// The product categories in ascending order, in capitals, each once;
// products without a category are left out.
QStringList categoriasTabela();

struct LinhaTabelaPreco {
  QString produto;
  QString descricao;
  QString preco;  // "R$ 1.234,50"; empty when the product has no price
};

// The products of one category (compared without regard to case, accented
// letters included), or all of them for "TODOS", by name from Z to A.
QList<LinhaTabelaPreco> produtosTabela(const QString& categoria);
