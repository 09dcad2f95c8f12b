/*
 * Supports the client register's save. It gives each TB_Cliente column's width, checks whether a
 * telephone is stored, and inserts a row while telling a repeated telephone apart from other
 * failures. incluiCliente runs the check, the key allocation and the insert in that order, inside
 * one transaction on kCnAuxiliar.
 */
#include "core/CadastroCliente.h"

#include <QSqlError>
#include <QSqlQuery>

#include "core/Registro.h"

int tamanhoColunaCliente(const QString& coluna) {
  // The name is compared in lower case, so "CLI_UF" also gives 2.
  const QString c = coluna.toLower();
  if (c == QLatin1String("cli_telefone")) return 20;
  if (c == QLatin1String("cli_uf")) return 2;
  if (c == QLatin1String("cli_cep")) return 9;
  if (c == QLatin1String("cli_observacao")) return 144;
  return 255;
}

bool telefoneCadastrado(const QString& telefone, const QString& conexao) {
  // A found row gives a valid value; no row gives an invalid one.
  return ValorUnico(QStringLiteral("SELECT 1 FROM TB_Cliente WHERE cli_Telefone = ?"), {telefone}, conexao).isValid();
}

Inclusao insereCliente(qint64 codigo, const ClienteNovo& c, const QString& conexao) {
  const QString sql = QStringLiteral(
      "INSERT INTO TB_Cliente (cli_ID,cli_Telefone,cli_Nome,cli_RG,cli_Tipo,cli_Logradouro,cli_Numero,"
      "cli_Complemento,cli_Bairro,cli_Cidade,cli_UF,cli_CEP,cli_Data_Nasc,cli_Email,cli_Observacao) "
      "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
  QSqlQuery q(conexaoAberta(conexao));
  if (!q.prepare(sql)) throw dbError(q.lastError());
  // An empty box stores an empty text, not NULL.
  auto t = [](const QString& s) { return s.isNull() ? QStringLiteral("") : s; };
  // The values are bound in the order of the column list, with the code first.
  for (const QVariant& v :
       QVariantList{codigo, t(c.telefone), t(c.nome), t(c.rg), t(c.tipo), t(c.logradouro), t(c.numero),
                    t(c.complemento), t(c.bairro), t(c.cidade), t(c.uf), t(c.cep),
                    Registro::valorSql(Registro::Tipo::Data, c.dataNasc), t(c.email), t(c.observacao)})
    q.addBindValue(v);
  if (q.exec()) return Inclusao::Incluido;
  const QSqlError e = q.lastError();
  bool numero = false;
  const int codigoErro = e.nativeErrorCode().toInt(&numero);
  // Only a duplicate-key error whose text names cli_Telefone becomes TelefoneDuplicado. A repeated
  // cli_ID, or a code that is not a number, still throws.
  if (numero && numeroErroSqlite(codigoErro) == kErroChaveDuplicada &&
      e.databaseText().contains(QStringLiteral("cli_Telefone"), Qt::CaseInsensitive))
    return Inclusao::TelefoneDuplicado;
  throw dbError(e);
}

Inclusao incluiCliente(const ClienteNovo& c, qint64* codigo) {
  Transaction t(kCnAuxiliar);
  // Each early return leaves before commit(), so nothing is committed.
  if (telefoneCadastrado(c.telefone, kCnAuxiliar)) return Inclusao::TelefoneDuplicado;
  const qint64 novo = ProximaChave(QStringLiteral("TB_Cliente"), QStringLiteral("cli_ID"), kCnAuxiliar);
  if (insereCliente(novo, c, kCnAuxiliar) == Inclusao::TelefoneDuplicado) return Inclusao::TelefoneDuplicado;
  t.commit();
  *codigo = novo;
  return Inclusao::Incluido;
}
