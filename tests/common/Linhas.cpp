/*
 * Linha collects column and value pairs in call order. com replaces the value of a column whose
 * name matches case-insensitively, and sem drops it. insere builds one parameterised INSERT with
 * one ? per column and binds the values in the same order. Each linha* function starts a builder
 * for one table with fixed values, which a test may change with com or sem before insere.
 */
#include "tests/common/Linhas.h"

#include <QStringList>

Linha& Linha::com(const QString& coluna, const QVariant& valor) {
  // Column names match without regard to case, so "CLI_NOME" replaces a value set as "cli_Nome".
  for (auto& kv : m_valores)
    if (kv.first.compare(coluna, Qt::CaseInsensitive) == 0) {
      kv.second = valor;
      return *this;
    }
  // A new column goes at the end, so the columns appear in the order of their first com.
  m_valores.append({coluna, valor});
  return *this;
}

Linha& Linha::sem(const QString& coluna) {
  // Removes every matching column; a column that was never set leaves the list unchanged.
  m_valores.removeIf([&](const auto& kv) { return kv.first.compare(coluna, Qt::CaseInsensitive) == 0; });
  return *this;
}

void Linha::insere(const QString& conexao) const {
  QStringList colunas, marcas;
  QVariantList valores;
  for (const auto& [c, v] : m_valores) {
    colunas << c;
    // Values are bound as parameters; only the table and column names go into the SQL text.
    marcas << QStringLiteral("?");
    valores << v;
  }
  Executa(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(m_tabela, colunas.join(u','), marcas.join(u',')),
          valores, conexao);
}

Linha linhaCategoria(const QString& nome) { return Linha(QStringLiteral("TB_Categoria")).com("cat_Categoria", nome); }

Linha linhaProduto(const QString& categoria, const QString& nome, const QVariant& preco) {
  return Linha(QStringLiteral("TB_Produto"))
      .com("pro_Categoria", categoria)
      .com("pro_Produto", nome)
      .com("pro_Preco", preco);
}

Linha linhaCliente(const QString& telefone, const QString& nome) {
  return Linha(QStringLiteral("TB_Cliente"))
      .com("cli_Telefone", telefone)
      .com("cli_Nome", nome)
      .com("cli_Tipo", QStringLiteral("RUA"))
      .com("cli_Logradouro", QStringLiteral("DAS FLORES"))
      .com("cli_Numero", QStringLiteral("12"))
      .com("cli_Complemento", QStringLiteral("APTO 3"))
      .com("cli_Bairro", QStringLiteral("CENTRO"))
      .com("cli_Cidade", QStringLiteral("SÃO PAULO"))
      .com("cli_UF", QStringLiteral("SP"))
      .com("cli_CEP", QStringLiteral("01001-000"))
      .com("cli_Observacao", QStringLiteral("PORTÃO AZUL"));
}

Linha linhaUsuario(int id, const QString& usuario, const QString& nome, const QVariant& nivel) {
  return Linha(QStringLiteral("TB_Usuario"))
      .com("usu_ID", id)
      .com("usu_Usuario", usuario)
      .com("usu_Nome", nome)
      .com("usu_Autoridade", nivel);
}

Linha linhaEntregador(int id, const QString& nome, const QString& telefone) {
  return Linha(QStringLiteral("TB_Entregador")).com("ent_ID", id).com("ent_Nome", nome).com("ent_Telefone", telefone);
}

// Only the key, client phone and status are set; the other order columns keep the table's defaults
// unless the caller sets them.
Linha linhaPedido(int ono, const QString& telefone) {
  return Linha(QStringLiteral("TB_Pedido"))
      .com("ped_Ono", ono)
      .com("ped_cli_Telefone", telefone)
      .com("ped_Status", QStringLiteral("CONCLUIDO"));
}

Linha linhaItem(int ono, const QString& nome, int quantidade, double preco, const QString& categoria) {
  return Linha(QStringLiteral("TB_Item"))
      .com("ite_Ono", ono)
      .com("ite_Nome", nome)
      .com("ite_Quantidade", quantidade)
      .com("ite_Preco", preco)
      .com("ite_Total", preco * quantidade)
      .com("ite_cat", categoria);
}
