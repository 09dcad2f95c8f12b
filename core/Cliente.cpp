#include "core/Cliente.h"

#include <QStringList>

#include "core/Dados.h"
#include "core/Money.h"
#include "core/Trecho.h"

namespace Cliente {

const Registro::Tabela& tabela() {
  static const Registro::Tabela t{QStringLiteral("TB_Cliente"), QStringLiteral("cli_ID"),
                                  QStringLiteral("fl_sincroniza")};
  return t;
}

namespace {

QString coluna(Busca b) {
  switch (b) {
    case Busca::Telefone:
      return QStringLiteral("c.cli_Telefone");
    case Busca::Nome:
      return QStringLiteral("c.cli_Nome");
    case Busca::Endereco:
      return QStringLiteral("c.cli_Logradouro");
    case Busca::Todos:
      break;
  }
  return {};
}

// The list's order: the searched column's index already holds its rows in
// it (the key last), so neither the grouping nor the order needs a sort.
QString ordem(Busca b) {
  switch (b) {
    case Busca::Nome:
    case Busca::Endereco:
      return coluna(b) + QStringLiteral(", c.cli_ID");
    case Busca::Telefone:
    case Busca::Todos:
      break;
  }
  return QStringLiteral("c.cli_ID");
}

// The search's condition on coluna: its text as a pattern whose "%" and "_"
// are wildcards, narrowed by the substring index's query when there is one
// (the row's key named chave).
QString condicao(const QString& coluna, const QString& chave, const QString& prefixo,
                 const std::optional<QString>& trechos, QVariantList& p) {
  QString sql = Localizar::comecaComPadrao(coluna, prefixo, p);
  if (trechos) {
    const Trecho::Filtro f = Trecho::condicao(Trecho::clientes(), chave, *trechos);
    sql += QStringLiteral(" AND ") + f.condicao;
    p += f.valores;
  }
  return sql;
}

void filtro(Busca b, const QString& prefixo, const std::optional<QString>& trechos, QString& sql, QVariantList& p) {
  if (b == Busca::Todos) return;
  sql += QStringLiteral(" WHERE ") + condicao(coluna(b), QStringLiteral("c.cli_ID"), prefixo, trechos, p);
}

}  // namespace

Localizar::Sql lista(Busca busca, const QString& prefixo, const Lista& opcoes) {
  QString sql = QStringLiteral(
      "SELECT c.cli_ID AS Cli_ID, c.cli_Nome AS cli_Nome, c.cli_Telefone AS cli_Telefone, "
      "c.cli_Tipo AS cli_Tipo, c.cli_Logradouro AS cli_Logradouro, ");
  sql += opcoes.numero ? QStringLiteral("c.cli_Numero AS cli_Numero") : QStringLiteral("NULL AS cli_Numero");
  const bool agrupa = opcoes.estatisticas && !opcoes.resumo;
  if (agrupa)
    sql += QStringLiteral(", %1 FROM TB_Cliente c LEFT JOIN TB_Pedido p ON %2")
               .arg(QLatin1String(kEstatisticas), QLatin1String(kPedidosQueContam));
  else if (opcoes.estatisticas)
    // A client without a row there has no order that counts.
    sql += QStringLiteral(
        ", coalesce(r.res_Qtd, 0) AS Qtd, r.res_Desde AS Cli_Desde, r.res_Ult_Pedido AS Dt_UltPed,"
        " r.res_Soma AS SomaPedidos FROM TB_Cliente c LEFT JOIN TB_Cliente_Resumo r ON r.res_cli_ID = c.cli_ID");
  else
    sql += QStringLiteral(" FROM TB_Cliente c");
  QVariantList p;
  // A page of a telephone search: the page's keys from the telephone index
  // alone, sorted there, so that only its clients are read and joined.
  const bool chavesDaPagina = busca == Busca::Telefone && opcoes.limite > 0 && !opcoes.percorreChave;
  if (busca == Busca::Telefone && opcoes.percorreChave) {
    // "+": the key order, not the telephone index, reads the clients.
    sql += QStringLiteral(" WHERE ") +
           condicao(QStringLiteral("+c.cli_Telefone"), QStringLiteral("c.cli_ID"), prefixo, opcoes.trechos, p);
  } else if (chavesDaPagina) {
    sql += QStringLiteral(" WHERE c.cli_ID IN (SELECT t.cli_ID FROM TB_Cliente t WHERE ") +
           condicao(QStringLiteral("t.cli_Telefone"), QStringLiteral("t.cli_ID"), prefixo, opcoes.trechos, p) +
           QStringLiteral(" ORDER BY +t.cli_ID LIMIT ? OFFSET ?)");
    p << opcoes.limite << opcoes.deslocamento;
  } else {
    filtro(busca, prefixo, opcoes.trechos, sql, p);
  }
  if (busca == Busca::Todos && opcoes.apos) {
    sql += QStringLiteral(" WHERE c.cli_ID > ?");
    p << *opcoes.apos;
  }
  // A telephone search is grouped in the order its index reads the clients
  // in, then put in key order; "+" keeps the key order from making the
  // planner walk the whole table instead of that index.
  if (agrupa)
    sql +=
        QStringLiteral(" GROUP BY ") +
        (busca == Busca::Telefone && !opcoes.percorreChave ? QStringLiteral("c.cli_Telefone, c.cli_ID") : ordem(busca));
  sql += busca == Busca::Telefone && !opcoes.percorreChave ? QStringLiteral(" ORDER BY +c.cli_ID")
                                                           : QStringLiteral(" ORDER BY ") + ordem(busca);
  if (opcoes.limite > 0 && !chavesDaPagina) {
    sql += QStringLiteral(" LIMIT ? OFFSET ?");
    p << opcoes.limite << opcoes.deslocamento;
  }
  return {sql, p};
}

QStringList ordemLista(Busca busca, const Lista& opcoes) {
  switch (busca) {
    case Busca::Nome:
      return {QStringLiteral("cli_Nome"), QStringLiteral("Cli_ID")};
    case Busca::Endereco:
      return {QStringLiteral("cli_Logradouro"), QStringLiteral("Cli_ID")};
    case Busca::Telefone:
      // Sorted out of the telephone index unless the key is walked.
      if (!opcoes.percorreChave) return {QStringLiteral("+Cli_ID")};
      break;
    case Busca::Todos:
      break;
  }
  return {QStringLiteral("Cli_ID")};
}

bool muitos(Busca busca, const QString& prefixo, const QString& conexao) {
  if (busca == Busca::Todos) return true;
  QString sql;
  QVariantList p;
  filtro(busca, prefixo, std::nullopt, sql, p);
  return Localizar::peloMenos(QStringLiteral("TB_Cliente c"), sql.mid(QStringLiteral(" WHERE ").size()), p, kMuitos,
                              conexao);
}

bool temResumo(const QString& conexao) { return existeTabela(QStringLiteral("TB_Cliente_Resumo"), conexao); }

std::optional<QString> trechos(Busca busca, const QString& prefixo, const QString& conexao) {
  if (busca == Busca::Todos) return std::nullopt;
  return Trecho::estreita(Trecho::clientes(), coluna(busca).mid(2), prefixo, kTrechos, conexao);
}

Localizar::Sql contagem(Busca busca, const QString& prefixo, const std::optional<QString>& trechos) {
  QString sql = QStringLiteral("SELECT count(*) FROM TB_Cliente c");
  QVariantList p;
  filtro(busca, prefixo, trechos, sql, p);
  return {sql, p};
}

Localizar::Sql porTelefone(const QString& telefone) {
  return {QStringLiteral("SELECT * FROM TB_Cliente WHERE cli_Telefone = ? ORDER BY cli_ID"), {telefone}};
}

QString consumo(const QVariant& soma) {
  if (soma.isNull() || !soma.isValid()) return {};
  return Money::fromSql(soma).format();
}

QString ticketMedio(const QVariant& qtd, const QVariant& soma) {
  if (soma.isNull() || !soma.isValid() || qtd.isNull() || !qtd.isValid()) return {};
  const qint64 n = qtd.toLongLong();
  if (n == 0) return {};
  return Money::fromDouble(double(Money::fromSql(soma).cents()) / 100.0 / double(n)).format();
}

QString dataPedido(const QVariant& data) { return Registro::textoDoValor(Registro::Tipo::Data, data); }

bool poucosPedidos(const QVariant& qtd) { return qtd.isValid() && !qtd.isNull() && qtd.toLongLong() <= 1; }

bool clienteNovo(const QVariant& qtd, const QVariant& desde, const QDate& hoje) {
  if (!poucosPedidos(qtd) || desde.isNull() || !desde.isValid()) return false;
  return QDate::fromString(desde.toString().left(10), QStringLiteral("yyyy-MM-dd")) == hoje;
}

}  // namespace Cliente
