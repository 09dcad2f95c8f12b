/*
 * Describes TB_Categoria for the register and its search dialog, and keeps products tied to a
 * category by its name. It counts a category's products and carries a new name to them, unless
 * another category has the same name.
 */
#include "core/Categoria.h"

namespace Categoria {

const Registro::Tabela& tabela() {
  // The table, its key column and the column that marks rows for the online copy.
  static const Registro::Tabela t{QStringLiteral("TB_Categoria"), QStringLiteral("cat_ID"),
                                  QStringLiteral("fl_sincroniza")};
  return t;
}

const Localizar::Consulta& consulta() {
  static const Localizar::Consulta c{QStringLiteral("TB_Categoria"),
                                     {QStringLiteral("cat_ID"), QStringLiteral("cat_Categoria")},
                                     QStringLiteral("cat_Categoria"),
                                     QStringLiteral("cat_ID"),
                                     QStringLiteral("cat_ID")};
  return c;
}

namespace {
// Another category of the same name keeps its products where they are.
bool nomeRepetido(qint64 chave, const QVariant& nome, const QString& conexao) {
  // LIMIT 1 because only whether such a row exists matters.
  return ValorUnico(QStringLiteral("SELECT 1 FROM TB_Categoria WHERE cat_Categoria = ? AND cat_ID <> ? LIMIT 1"),
                    {nome, chave}, conexao)
      .isValid();
}
QVariant nomeDe(qint64 chave, const QString& conexao) {
  return ValorUnico(QStringLiteral("SELECT cat_Categoria FROM TB_Categoria WHERE cat_ID = ?"), {chave}, conexao);
}
}  // namespace

int produtosDaCategoria(qint64 chave, const QString& conexao) {
  const QVariant nome = nomeDe(chave, conexao);
  // A missing category or a Null name gives 0. So does a name another category shares, since its
  // products then also belong to that category.
  if (!nome.isValid() || nome.isNull() || nomeRepetido(chave, nome, conexao)) return 0;
  return ValorUnico(QStringLiteral("SELECT count(*) FROM TB_Produto WHERE pro_Categoria = ?"), {nome}, conexao).toInt();
}

int levaNomeAosProdutos(qint64 chave, const QString& novoNome, const QString& conexao) {
  const QVariant antigo = nomeDe(chave, conexao);
  // Nothing is updated when the name is unchanged.
  if (!antigo.isValid() || antigo.isNull() || antigo.toString() == novoNome) return 0;
  if (nomeRepetido(chave, antigo, conexao)) return 0;
  // The changed products are also marked with fl_sincroniza 'S'; the count is what Executa
  // returns.
  return Executa(QStringLiteral("UPDATE TB_Produto SET pro_Categoria = ?, fl_sincroniza = 'S' WHERE pro_Categoria = ?"),
                 {novoNome, antigo}, conexao);
}

}  // namespace Categoria
