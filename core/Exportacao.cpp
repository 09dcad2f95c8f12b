/*
 * Writes a table, or orders joined to their items and users, into an xlsx workbook. Each
 * DefinicaoExportacao names the tables, an optional filter, the sort and the columns with their
 * cell types, and builds the count and row queries from them. exportaPlanilha streams the rows
 * into a temporary file, flipping a band each time the key column changes, and then renames that
 * file over the target. The DoArquivo variants do the same over a connection of their own to a
 * database file.
 */
#include "core/Exportacao.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/CopiaBanco.h"
#include "core/PastaFixa.h"
#include "platform/OwnerOnly.h"

namespace {

using C = DefinicaoExportacao::Coluna;
constexpr TipoCelula T = TipoCelula::Texto;
constexpr TipoCelula I = TipoCelula::Inteiro;
constexpr TipoCelula M = TipoCelula::Dinheiro;
constexpr TipoCelula D = TipoCelula::Data;

// Columns of a table read as they are named in it.
QList<C> daTabela(const QString& tabela, std::initializer_list<std::pair<const char*, TipoCelula>> colunas) {
  // Each column keeps its bare name for the sheet and reads the qualified table.column, so joined
  // tables stay apart: {"cli_ID", I} reads TB_Client.cli_ID under the name cli_ID.
  QList<C> r;
  for (const auto& [nome, tipo] : colunas)
    r.append({QString::fromLatin1(nome), tabela + QLatin1Char('.') + QString::fromLatin1(nome), tipo});
  return r;
}

QList<C> colunasItem() {
  return daTabela(QStringLiteral("TB_Item"), {{"ite_Ono", I},
                                              {"ite_Nome", T},
                                              {"ite_Quantidade", I},
                                              {"ite_Preco", M},
                                              {"ite_Total", M},
                                              {"ite_cat", T},
                                              {"fl_sincroniza", T}});
}

int indice(const QList<C>& colunas, const QString& nome) {
  for (int i = 0; i < colunas.size(); ++i)
    if (colunas[i].nome == nome) return i;
  // An unknown name gives 0, the first column, rather than a failure.
  return 0;
}

// The export's text with its bound values over the connection. Throws AppError.
QSqlQuery executaConsulta(const QString& sql, const QVariantList& parametros, const QString& conexao) {
  QSqlQuery q(conexaoAberta(conexao));
  q.setForwardOnly(true);
  if (!q.prepare(sql)) throw dbError(q.lastError());
  // Values bind to the '?' placeholders in order, so for the period filter the start comes first.
  for (const QVariant& v : parametros) q.addBindValue(v);
  if (!q.exec()) throw dbError(q.lastError());
  return q;
}

}  // namespace

// Uses the same tables and filter as sqlLinhas, so with the same parameters the count matches the
// rows written.
QString DefinicaoExportacao::sqlContagem() const {
  QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + tabelas;
  // With an empty filter the statement has no WHERE and no placeholder.
  if (!filtro.isEmpty()) sql += QStringLiteral(" WHERE ") + filtro;
  return sql;
}

QString DefinicaoExportacao::sqlLinhas() const {
  QStringList lista;
  for (const Coluna& c : colunas) lista << c.expressao;
  // The expressions keep their listed order, which is the order q.value(i) reads them in
  // exportaPlanilha and the order colunasPlanilha gives the sheet.
  QString sql = QStringLiteral("SELECT ") + lista.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + tabelas;
  if (!filtro.isEmpty()) sql += QStringLiteral(" WHERE ") + filtro;
  return sql + QStringLiteral(" ORDER BY ") + ordem;
}

QList<ColunaPlanilha> DefinicaoExportacao::colunasPlanilha() const {
  QList<ColunaPlanilha> r;
  // Only the bare name and the cell type reach the workbook; the expression stays in the SQL.
  for (const Coluna& c : colunas) r.append({c.nome, c.tipo});
  return r;
}

const DefinicaoExportacao& exportacaoCliente() {
  // No filter, so every client is exported; the key index 0 is cli_ID, the first column, so the
  // band changes on each client.
  static const DefinicaoExportacao d{
      QStringLiteral("frmExporta_Dados_Cliente"),
      QStringLiteral("Exporta todos os Clientes para Excel"),
      QStringLiteral("Cliente.xlsx"),
      QStringLiteral("TB_Cliente"),
      QString(),
      QStringLiteral("TB_Cliente.cli_ID"),
      daTabela(QStringLiteral("TB_Cliente"), {{"cli_ID", I},
                                              {"cli_Telefone", T},
                                              {"cli_Nome", T},
                                              {"cli_RG", T},
                                              {"cli_Tipo", T},
                                              {"cli_Logradouro", T},
                                              {"cli_Numero", T},
                                              {"cli_Complemento", T},
                                              {"cli_Bairro", T},
                                              {"cli_Cidade", T},
                                              {"cli_UF", T},
                                              {"cli_CEP", T},
                                              {"cli_Data_Nasc", D},
                                              {"cli_Email", T},
                                              {"cli_Observacao", T},
                                              {"fl_sincroniza", T}}),
      0,
      false,
      QStringLiteral("Exporta Dados Cliente"),
      QStringLiteral("Exportar dados dos Clientes"),
      QStringLiteral("Não existe cliente cadastrado!!!"),
  };
  return d;
}

const DefinicaoExportacao& exportacaoProduto() {
  static const DefinicaoExportacao d{
      QStringLiteral("frmExporta_Dados_Produto"),
      QStringLiteral("Exporta todos os Produtos para Excel"),
      QStringLiteral("Produto.xlsx"),
      QStringLiteral("TB_Produto"),
      QString(),
      QStringLiteral("TB_Produto.pro_ID"),
      daTabela(QStringLiteral("TB_Produto"), {{"pro_ID", I},
                                              {"pro_Categoria", T},
                                              {"pro_Produto", T},
                                              {"pro_Preco", M},
                                              {"pro_Descricao", T},
                                              {"pro_Fornecedor", T},
                                              {"pro_Representante", T},
                                              {"pro_Rep_Telefone", T},
                                              {"fl_sincroniza", T}}),
      0,
      false,
      QStringLiteral("Exporta Dados Produto"),
      QStringLiteral("Exportar dados dos Produtos"),
      QStringLiteral("Não existe produto cadastrado!!!"),
  };
  return d;
}

const DefinicaoExportacao& exportacaoPedido() {
  // Built once by a lambda because the columns interleave three tables: the order number, the
  // user's name, the order's client fields, the item columns, then the paid value and the change.
  static const DefinicaoExportacao d = [] {
    QList<C> colunas = daTabela(QStringLiteral("TB_Pedido"), {{"ped_Ono", I}});
    colunas += daTabela(QStringLiteral("TB_Usuario"), {{"usu_Nome", T}});
    colunas += daTabela(QStringLiteral("TB_Pedido"), {{"ped_cli_Telefone", T},
                                                      {"ped_cli_Nome", T},
                                                      {"ped_cli_Tipo", T},
                                                      {"ped_cli_Logradouro", T},
                                                      {"ped_cli_Numero", T},
                                                      {"ped_cli_Complemento", T},
                                                      {"ped_cli_Bairro", T},
                                                      {"ped_cli_Cidade", T},
                                                      {"ped_cli_UF", T},
                                                      {"ped_cli_CEP", T},
                                                      {"ped_cli_Observacao", T},
                                                      {"ped_Mensagem", T},
                                                      {"ped_Forma_Pagamento", T},
                                                      {"ped_Data", D}});
    colunas += colunasItem();
    colunas += daTabela(QStringLiteral("TB_Pedido"), {{"ped_Valor_Pago", M}, {"ped_Troco", M}});
    // The key is ite_Ono, found by name, so all items of one order share a band that flips when
    // the order number changes.
    return DefinicaoExportacao{
        QStringLiteral("frmExporta_Dados_Pedido"),
        QStringLiteral("Exporta todos os Pedidos para Excel"),
        QStringLiteral("Pedidos.xlsx"),
        // An order keeps its rows when the user who took it is deleted.
        QStringLiteral("TB_Pedido INNER JOIN TB_Item ON TB_Pedido.ped_Ono = TB_Item.ite_Ono"
                       " LEFT JOIN TB_Usuario ON TB_Usuario.usu_ID = TB_Pedido.ped_usu_id"),
        QStringLiteral("TB_Pedido.ped_Data BETWEEN ? AND ?"),
        // The orders by date, then number, as the date index holds them, and
        // the items of an order in the order they were stored, as the index
        // of their order number holds them: the rows come from the first one
        // on, with no sort of the whole period before it.
        QStringLiteral("TB_Pedido.ped_Data, TB_Pedido.ped_Ono, TB_Item.rowid"),
        colunas,
        indice(colunas, QStringLiteral("ite_Ono")),
        true,
        QStringLiteral("Exporta Dados Pedido"),
        QStringLiteral("Exportar dados dos Pedidos"),
        QStringLiteral("Não existe pedido cadastrado!!!"),
    };
  }();
  return d;
}

// Both ends as ISO text, start then end, in the order of the two BETWEEN placeholders of the order
// filter.
QVariantList parametrosPeriodo(const QDate& inicio, const QDate& fim) {
  return {inicio.toString(Qt::ISODate), fim.toString(Qt::ISODate)};
}

QString pastaExportacao() { return pastaFixa(QStringLiteral("Frumento_Relatorios")); }

qint64 contaExportacao(const DefinicaoExportacao& d, const QVariantList& parametros, const QString& conexao) {
  QSqlQuery q = executaConsulta(d.sqlContagem(), parametros, conexao);
  // COUNT(*) returns one row; a read that yields no row gives 0 rather than an error.
  return q.next() ? q.value(0).toLongLong() : 0;
}

ResultadoExportacao exportaPlanilha(const DefinicaoExportacao& d, const QVariantList& parametros,
                                    const QString& conexao, const QString& pasta, std::atomic<qint64>* progresso,
                                    const std::atomic<bool>* cancelar, int linhasPorFolha) {
  ResultadoExportacao r;
  // The target path is set before any row is read, so even an empty or cancelled result names it.
  r.arquivo = QDir(pasta).filePath(d.arquivo);
  QSqlQuery q = executaConsulta(d.sqlLinhas(), parametros, conexao);
  // With no row, neither the folder nor any file is touched and the result keeps its defaults;
  // only a read error throws.
  if (!q.next()) {
    if (q.lastError().isValid()) throw dbError(q.lastError());
    return r;
  }

  // Workbooks hold clients' names, addresses and telephones.
  if (!criaPastaPrivada(pasta))
    throw AppError(kErroBanco, QStringLiteral("Não foi possível criar a pasta %1").arg(pasta),
                   QStringLiteral("exportaPlanilha"));
  // Hidden while it is written; removed when anything fails, and at the
  // next start when the process was killed.
  QTemporaryFile temporario(CopiaBanco::modeloTemporario(r.arquivo));
  // QTemporaryFile picks a unique name from the pattern, so two exports to one folder never write
  // the same file.
  if (!temporario.open())
    throw AppError(kErroBanco,
                   QStringLiteral("Não foi possível gravar na pasta %1: %2").arg(pasta, temporario.errorString()),
                   QStringLiteral("exportaPlanilha"));
  // OwnerOnly::restrict runs on the file while it is still open and empty, before any row goes in.
  OwnerOnly::restrict(temporario);
  const QString nomeTemporario = temporario.fileName();
  // The file is closed but not removed: the QTemporaryFile object keeps the name, PlanilhaXlsx
  // writes under it, and on a throw or a cancel the object's destructor deletes the file.
  temporario.close();

  const int n = int(d.colunas.size());
  PlanilhaXlsx planilha(nomeTemporario, d.colunasPlanilha(), pasta, linhasPorFolha);
  planilha.cabecalho();
  QVector<QVariant> valores(n);
  QVariant chaveAnterior;
  // faixa alternates 0 and 1 as the key changes; the first row never flips. For example, keys 7,
  // 7, 8, 9, 9 give bands 0, 0, 1, 0, 0.
  int faixa = 0;
  do {
    // A cancel returns at once with counts of 0, the temporary file goes with its destructor, and
    // the old workbook stays.
    if (cancelar && cancelar->load(std::memory_order_relaxed)) return ResultadoExportacao{false, r.arquivo, 0, 0};
    for (int i = 0; i < n; ++i) valores[i] = q.value(i);
    if (r.linhas > 0 && valores[d.chave] != chaveAnterior) faixa = 1 - faixa;
    chaveAnterior = valores[d.chave];
    planilha.linha(valores, faixa);
    ++r.linhas;
    // A relaxed store suffices, since the counter carries no other data with it.
    if (progresso) progresso->store(r.linhas, std::memory_order_relaxed);
  } while (q.next());
  // q.next() returns false both after the last row and on a failed read; lastError tells the two
  // apart.
  if (q.lastError().isValid()) throw dbError(q.lastError());
  r.folhas = planilha.folhas();
  planilha.fecha();

  // rename() replaces the old file in one step: readers see the old
  // workbook or the new one, never a part.
  if (std::rename(QFile::encodeName(nomeTemporario).constData(), QFile::encodeName(r.arquivo).constData()) != 0)
    throw AppError(kErroArquivoEmUso,
                   QStringLiteral("Não foi possível substituir %1: %2")
                       .arg(r.arquivo, QString::fromLocal8Bit(std::strerror(errno))),
                   QStringLiteral("exportaPlanilha"));
  // gravado is set only after the rename, so it means the new workbook is in place.
  r.gravado = true;
  return r;
}

namespace {
// Gives each connection of its own a distinct name, such as exportacao_1; it is atomic so that
// concurrent exports never share one.
std::atomic<int> g_conexoes{0};

// What `f` returns over a connection of its own to the database file, closed
// and removed whatever happens.
template <class F>
auto withOwnConnection(const QString& arquivoBanco, F&& f) {
  const QString conexao = QStringLiteral("exportacao_%1").arg(++g_conexoes);
  // The guard is set before the open, so it also closes and removes the connection after a failed
  // openSqlite, and it closes before removeDatabase.
  const auto fecha = qScopeGuard([&conexao] {
    QSqlDatabase::database(conexao, false).close();
    QSqlDatabase::removeDatabase(conexao);
  });
  // openSqlite's default opens read-write without creating, so a missing file throws AppError.
  openSqlite(conexao, arquivoBanco);
  return f(conexao);
}
}  // namespace

qint64 contaExportacaoDoArquivo(const DefinicaoExportacao& d, const QVariantList& parametros,
                                const QString& arquivoBanco) {
  return withOwnConnection(arquivoBanco,
                           [&](const QString& conexao) { return contaExportacao(d, parametros, conexao); });
}

ResultadoExportacao exportaPlanilhaDoArquivo(const DefinicaoExportacao& d, const QVariantList& parametros,
                                             const QString& arquivoBanco, const QString& pasta,
                                             std::atomic<qint64>* progresso, const std::atomic<bool>* cancelar,
                                             int linhasPorFolha) {
  // If the export throws or is cancelled, both the connection and the temporary file are cleaned
  // up.
  return withOwnConnection(arquivoBanco, [&](const QString& conexao) {
    return exportaPlanilha(d, parametros, conexao, pasta, progresso, cancelar, linhasPorFolha);
  });
}
