/*
 * Builds the flavour pickers' product lists from SQL over the main connection and keeps the chosen
 * flavours in four global name and price pairs, addressed by number. abre turns each query's rows
 * into entries. fecha reads flavours 1 to k from those globals, so the later flavours must be
 * stored with guardaSabor before it runs.
 */
#include "core/Sabores.h"

#include "core/Dados.h"
#include "core/Globals.h"
#include "core/TabelaPreco.h"

namespace {

const QString kColunasSabor = QStringLiteral("SELECT pro_ID, pro_Categoria, pro_Produto, pro_Preco FROM TB_Produto ");

QList<Sabores::Produto> abre(const QString& sql, const QVariantList& valores) {
  AbreConexao();
  Recordset rs(sql, valores);
  QList<Sabores::Produto> lista;
  lista.reserve(rs.RecordCount());
  for (; !rs.eof(); rs.MoveNext()) {
    // A Null price becomes an empty text rather than a formatted zero.
    const QVariant preco = rs.value(QStringLiteral("pro_Preco"));
    lista.append({rs.text(QStringLiteral("pro_Produto")),
                  preco.isNull() ? QString() : Money::fromSql(preco).formatReais(),
                  rs.text(QStringLiteral("pro_Categoria"))});
  }
  return lista;
}

QString& nomeSabor(int k) {
  QString* nomes[] = {&strSabor1, &strSabor2, &strSabor3, &strSabor4};
  // k from 1 to 4 maps to array index 0 to 3.
  return *nomes[k - 1];
}

Money& precoSabor(int k) {
  Money* precos[] = {&dblPrecoSabor1, &dblPrecoSabor2, &dblPrecoSabor3, &dblPrecoSabor4};
  return *precos[k - 1];
}

}  // namespace

namespace Sabores {

QStringList categorias() {
  AbreConexao();
  Recordset rs(QStringLiteral("SELECT cat_Categoria FROM TB_Categoria ORDER BY cat_Categoria"), {});
  QStringList lista;
  for (; !rs.eof(); rs.MoveNext()) lista.append(rs.text(QStringLiteral("cat_Categoria")));
  lista.append(kTodasCategorias);
  return lista;
}

QList<Produto> daCategoria(const QString& categoria, bool todosPorCategoria) {
  if (categoria == kTodasCategorias)
    return abre(kColunasSabor + (todosPorCategoria ? QStringLiteral("ORDER BY pro_Categoria, pro_Produto")
                                                   : QStringLiteral("ORDER BY pro_Produto")),
                {});
  // The trailing % makes this a prefix match: "Pizza" also takes "Pizzas Doces".
  return abre(kColunasSabor + QStringLiteral("WHERE pro_Categoria LIKE ? ESCAPE '\\' ORDER BY pro_Produto"),
              {escapeLike(categoria) + u'%'});
}

QList<Produto> busca(const QString& categoria, const QString& texto, bool porNome) {
  const QString nome = u'%' + escapeLike(texto) + u'%';
  QString sql = kColunasSabor;
  QVariantList valores;
  if (categoria == kTodasCategorias) {
    sql += QStringLiteral("WHERE pro_Produto LIKE ? ESCAPE '\\'");
    valores = {nome};
  } else {
    // Here the category must match exactly, unlike the prefix match in daCategoria.
    sql += QStringLiteral("WHERE pro_Categoria = ? AND pro_Produto LIKE ? ESCAPE '\\'");
    valores = {categoria, nome};
  }
  if (porNome) sql += QStringLiteral(" ORDER BY pro_Produto");
  return abre(sql, valores);
}

void guardaSabor(int k, const QString& nome, Money preco) {
  nomeSabor(k) = nome;
  precoSabor(k) = preco;
}

Item fecha(int k) {
  Item item{strSabor1, dblPrecoSabor1};
  for (int i = 2; i <= k; ++i) {
    item.texto += QStringLiteral(" / ") + nomeSabor(i);
    // The item costs as much as its dearest flavour: flavours "A" at 30,00 and "B" at 42,50 give
    // "A / B" at 42,50.
    item.preco = std::max(item.preco, precoSabor(i));
  }
  // Slot 1 now holds the whole chain, so a later fecha starts from the joined text rather than the
  // first flavour alone.
  guardaSabor(1, item.texto, item.preco);
  return item;
}

}  // namespace Sabores
