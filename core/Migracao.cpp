#include "core/Migracao.h"

#include <QRegularExpression>
#include <QStringList>

#include "core/Dados.h"
#include "core/Schema.h"

namespace {

const QString kTipoNovo = QStringLiteral("VARCHAR(100)");

// The declared type that follows the column's name in a CREATE TABLE text.
QRegularExpression tipoDaColuna(const QString& coluna) {
  return QRegularExpression(QStringLiteral("([(,]\\s*\"?%1\"?\\s+)([A-Za-z]+(\\s*\\(\\s*\\d+\\s*\\))?)")
                                .arg(QRegularExpression::escape(coluna)),
                            QRegularExpression::CaseInsensitiveOption);
}

void alargaColuna(const QString& cn, const QString& tabela, const QString& coluna) {
  const QString criacao =
      ValorUnico(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {tabela}, cn)
          .toString();
  const QRegularExpressionMatch m = tipoDaColuna(coluna).match(criacao);
  if (!m.hasMatch())
    throw AppError(kErroBanco, QStringLiteral("Coluna %1 não encontrada em %2").arg(coluna, tabela),
                   QStringLiteral("SQLite"));
  if (m.captured(2).remove(u' ').compare(kTipoNovo, Qt::CaseInsensitive) == 0) return;

  const QString nova = tabela + QStringLiteral("_nova");
  QString criacaoNova = criacao;
  criacaoNova.replace(m.capturedStart(2), m.capturedLength(2), kTipoNovo);
  static const QRegularExpression cabecalho(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+\"?\\w+\"?"),
                                            QRegularExpression::CaseInsensitiveOption);
  criacaoNova.replace(cabecalho, QStringLiteral("CREATE TABLE ") + nova);

  // Indexes and triggers go with the old table; they are made again after.
  Recordset dependentes;
  dependentes.Open(QStringLiteral("SELECT sql FROM sqlite_master WHERE type IN ('index', 'trigger') "
                                  "AND tbl_name = ? AND sql IS NOT NULL"),
                   {tabela}, cn);
  QStringList recriar;
  for (const QVariantList& row : dependentes.rows()) recriar << row.value(0).toString();

  Executa(criacaoNova, {}, cn);
  Executa(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(nova, tabela), {}, cn);
  Executa(QStringLiteral("DROP TABLE %1").arg(tabela), {}, cn);
  Executa(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(nova, tabela), {}, cn);
  for (const QString& sql : recriar) Executa(sql, {}, cn);
}

}  // namespace

bool atualizaTamanhoNomeItem(const QString& cn) {
  if (schemaVersion(cn) >= kVersaoNomeItem100) return false;
  Transaction t(cn);
  // Another computer may have done it while this one waited for the lock.
  if (schemaVersion(cn) >= kVersaoNomeItem100) return false;
  alargaColuna(cn, QStringLiteral("TB_Item"), QStringLiteral("ite_Nome"));
  alargaColuna(cn, QStringLiteral("TB_Produto"), QStringLiteral("pro_Produto"));
  Executa(QStringLiteral("PRAGMA user_version = %1").arg(kVersaoNomeItem100), {}, cn);
  t.commit();
  return true;
}
