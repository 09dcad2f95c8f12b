/*
 * Carries out two schema changes on an SQLite database through the connection named cn. A column
 * type is widened, or the NOCASE collation renamed, by editing the table's CREATE text taken from
 * sqlite_master. The table is then rebuilt under a temporary name, its rows copied, and it is
 * renamed back. Its indexes and triggers are read before the drop and made again afterwards.
 * atualizaTamanhoNomeItem runs in a transaction of its own; renomeiaColacao relies on the
 * caller's.
 */
#include "core/Migracao.h"

#include <QRegularExpression>
#include <QStringList>
#include <functional>

#include "core/Dados.h"
#include "core/Schema.h"
#include "core/SqliteFunctions.h"

namespace {

const QString kTipoNovo = QStringLiteral("VARCHAR(100)");

// The declared type that follows the column's name in a CREATE TABLE text.
QRegularExpression tipoDaColuna(const QString& coluna) {
  // Group 1 is the "(" or "," and the optionally quoted name that precede the type. Group 2 is the
  // type word with any size. In "(x INT, ite_Nome VARCHAR(50))" group 2 is "VARCHAR(50)".
  return QRegularExpression(QStringLiteral("([(,]\\s*\"?%1\"?\\s+)([A-Za-z]+(\\s*\\(\\s*\\d+\\s*\\))?)")
                                .arg(QRegularExpression::escape(coluna)),
                            QRegularExpression::CaseInsensitiveOption);
}

const QRegularExpression& cabecalhoTabela() {
  static const QRegularExpression r(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+\"?\\w+\"?"),
                                    QRegularExpression::CaseInsensitiveOption);
  return r;
}

// Rebuilds a table with the CREATE text `criacaoNova` (same columns in the
// same order) and its rows; its indexes and triggers are made again after,
// each text passed through `ajusta`. Runs inside the caller's transaction.
void recriaTabela(const QString& cn, const QString& tabela, QString criacaoNova,
                  const std::function<QString(const QString&)>& ajusta) {
  const QString nova = tabela + QStringLiteral("_nova");
  // Only the table's header is renamed, so "CREATE TABLE TB_Item (...)" becomes "CREATE TABLE
  // TB_Item_nova (...)".
  criacaoNova.replace(cabecalhoTabela(), QStringLiteral("CREATE TABLE ") + nova);

  // Indexes and triggers go with the old table; they are made again after.
  Recordset dependentes;
  // These must be read before the DROP, which removes them together with the table.
  dependentes.Open(QStringLiteral("SELECT sql FROM sqlite_master WHERE type IN ('index', 'trigger') "
                                  "AND tbl_name = ? AND sql IS NOT NULL"),
                   {tabela}, cn);
  QStringList recriar;
  for (const QVariantList& row : dependentes.rows()) recriar << ajusta(row.value(0).toString());

  Executa(criacaoNova, {}, cn);
  // SELECT * copies columns by position, so the new text must keep the same columns in the same
  // order.
  Executa(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(nova, tabela), {}, cn);
  Executa(QStringLiteral("DROP TABLE %1").arg(tabela), {}, cn);
  Executa(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(nova, tabela), {}, cn);
  for (const QString& sql : recriar) Executa(sql, {}, cn);
}

QString criacaoDe(const QString& cn, const QString& tabela) {
  return ValorUnico(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {tabela}, cn)
      .toString();
}

void alargaColuna(const QString& cn, const QString& tabela, const QString& coluna) {
  const QString criacao = criacaoDe(cn, tabela);
  const QRegularExpressionMatch m = tipoDaColuna(coluna).match(criacao);
  if (!m.hasMatch())
    throw AppError(kErroBanco, QStringLiteral("Coluna %1 não encontrada em %2").arg(coluna, tabela),
                   QStringLiteral("SQLite"));
  // "VARCHAR (100)" loses its spaces and compares equal, so a column already widened leaves the
  // table untouched.
  if (m.captured(2).remove(u' ').compare(kTipoNovo, Qt::CaseInsensitive) == 0) return;
  QString criacaoNova = criacao;
  criacaoNova.replace(m.capturedStart(2), m.capturedLength(2), kTipoNovo);
  recriaTabela(cn, tabela, criacaoNova, [](const QString& sql) { return sql; });
}

QString comColacaoPropria(QString sql) {
  // The lookahead accepts NOCASE only as a whole word, quoted or not.
  static const QRegularExpression nocase(QStringLiteral("\\bCOLLATE\\s+\"?NOCASE\"?(?=\\W|$)"),
                                         QRegularExpression::CaseInsensitiveOption);
  return sql.replace(nocase, QStringLiteral("COLLATE ") + QString::fromLatin1(kColacaoTexto));
}

}  // namespace

bool atualizaTamanhoNomeItem(const QString& cn) {
  // This first check avoids taking the lock when the database is already at version 2.
  if (schemaVersion(cn) >= kVersaoNomeItem100) return false;
  Transaction t(cn);
  // Another computer may have done it while this one waited for the lock.
  if (schemaVersion(cn) >= kVersaoNomeItem100) return false;
  alargaColuna(cn, QStringLiteral("TB_Item"), QStringLiteral("ite_Nome"));
  alargaColuna(cn, QStringLiteral("TB_Produto"), QStringLiteral("pro_Produto"));
  // The version is raised inside the same transaction, so the two rebuilds and the bump take
  // effect together or not at all.
  Executa(QStringLiteral("PRAGMA user_version = %1").arg(kVersaoNomeItem100), {}, cn);
  t.commit();
  return true;
}

void renomeiaColacao(const QString& cn) {
  // The escaped underscore excludes SQLite's internal tables, whose names begin with "sqlite_".
  Recordset tabelas(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND sql IS NOT NULL "
                                   "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"),
                    {}, cn);
  for (const QVariantList& row : tabelas.rows()) {
    const QString tabela = row.value(0).toString();
    const QString criacao = row.value(1).toString();
    const QString nova = comColacaoPropria(criacao);
    if (nova != criacao) {
      // comColacaoPropria is passed as the adjuster, so the table's indexes and triggers get the
      // new collation as they are made again.
      recriaTabela(cn, tabela, nova, comColacaoPropria);
      continue;
    }
    // A table of plain columns may still carry an index that names the collation.
    Recordset indices(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? "
                                     "AND sql IS NOT NULL"),
                      {tabela}, cn);
    for (const QVariantList& ix : indices.rows()) {
      const QString sql = ix.value(1).toString();
      if (comColacaoPropria(sql) == sql) continue;
      // The index is dropped and made again under the same name, since its text names the
      // collation.
      Executa(QStringLiteral("DROP INDEX \"%1\"").arg(ix.value(0).toString()), {}, cn);
      Executa(comColacaoPropria(sql), {}, cn);
    }
  }
}
