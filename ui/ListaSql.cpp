#include "ui/ListaSql.h"

#include "core/Dados.h"
#include "ui/TrataErro.h"

QVariant LinhaLista::value(const QString& coluna) const {
  for (qsizetype i = 0; i < m_nomes.size(); ++i)
    if (m_nomes[i].compare(coluna, Qt::CaseInsensitive) == 0) return m_valores.value(i);
  return {};
}

ListaSql::ListaSql(const QList<Coluna>& colunas, QObject* parent) : QAbstractTableModel(parent), m_colunas(colunas) {}

ListaSql::Pagina ListaSql::leia(const Localizar::Sql& sql, const QString& conexao) {
  Recordset rs(sql.texto, sql.valores, conexao.isEmpty() ? QString(kCnBanco) : conexao);
  return {rs.columns(), rs.rows()};
}

ListaSql::Fonte ListaSql::porDeslocamento(const Localizar::Sql& sql, const QString& conexao) {
  return [sql, conexao](qint64 lidas, const QVariantList*, int limite) {
    Localizar::Sql s = sql;
    s.texto += QStringLiteral(" LIMIT ? OFFSET ?");
    s.valores << limite << lidas;
    return leia(s, conexao);
  };
}

void ListaSql::recarrega(Fonte fonte, AoLer aoLer, AoFim aoFim) {
  Pagina primeira = fonte(0, nullptr, kPagina);
  beginResetModel();
  m_fonte = std::move(fonte);
  m_aoLer = std::move(aoLer);
  m_aoFim = std::move(aoFim);
  m_nomes = primeira.colunas;
  m_linhas.clear();
  m_rodape.clear();
  m_fim = false;
  QList<QStringList> rodape = le(primeira);
  m_linhas = std::move(primeira.linhas);
  m_rodape = std::move(rodape);
  endResetModel();
}

void ListaSql::limpa() {
  beginResetModel();
  m_fonte = nullptr;
  m_aoLer = nullptr;
  m_aoFim = nullptr;
  m_nomes.clear();
  m_linhas.clear();
  m_rodape.clear();
  m_fim = true;
  endResetModel();
}

QList<QStringList> ListaSql::le(const Pagina& p) {
  if (m_nomes.isEmpty()) m_nomes = p.colunas;
  if (m_aoLer)
    for (const QVariantList& l : p.linhas) m_aoLer(LinhaLista(m_nomes, l));
  if (p.linhas.size() >= kPagina) return {};
  m_fim = true;
  return m_aoFim ? m_aoFim() : QList<QStringList>();
}

bool ListaSql::lePagina() {
  if (m_fim || !m_fonte) return false;
  Pagina p;
  const bool ok = trapErrors(
      m_origemErro, [&] { p = m_fonte(m_linhas.size(), m_linhas.isEmpty() ? nullptr : &m_linhas.last(), kPagina); });
  if (!ok) {
    // A page that cannot be read is not asked for again and again.
    m_fim = true;
    return false;
  }
  QList<QStringList> rodape = le(p);
  const int novas = int(p.linhas.size() + rodape.size());
  if (novas == 0) return true;
  const int antes = rowCount();
  beginInsertRows(QModelIndex(), antes, antes + novas - 1);
  for (QVariantList& l : p.linhas) m_linhas.append(std::move(l));
  m_rodape = std::move(rodape);
  endInsertRows();
  return true;
}

void ListaSql::leTudo() {
  while (!m_fim && lePagina()) {
  }
}

QVariant ListaSql::valor(int linha, const QString& coluna) const {
  if (linha < 0 || linha >= m_linhas.size()) return {};
  return LinhaLista(m_nomes, m_linhas[linha]).value(coluna);
}

int ListaSql::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(m_linhas.size() + m_rodape.size());
}

int ListaSql::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_colunas.size()); }

QVariant ListaSql::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.column() >= m_colunas.size()) return {};
  const int r = index.row(), c = index.column();
  if (role == Qt::TextAlignmentRole) {
    if (r < m_linhas.size() && m_celula) {
      const QVariant v = m_celula(LinhaLista(m_nomes, m_linhas[r]), c, role);
      if (v.isValid()) return v;
    }
    return QVariant::fromValue(m_colunas[c].alinhamento | Qt::AlignVCenter);
  }
  if (r >= m_linhas.size()) {
    const qsizetype i = r - m_linhas.size();
    if (i >= m_rodape.size() || role != Qt::DisplayRole) return {};
    return m_rodape[i].value(c);
  }
  const LinhaLista linha(m_nomes, m_linhas[r]);
  if (m_celula) return m_celula(linha, c, role);
  if (role != Qt::DisplayRole) return {};
  const QVariant v = linha.value(c);
  return v.isNull() ? QString() : v.toString();
}

QVariant ListaSql::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= m_colunas.size()) return {};
  if (role == Qt::DisplayRole) return m_colunas[section].titulo;
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(m_colunas[section].alinhamento | Qt::AlignVCenter);
  return {};
}

bool ListaSql::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && !m_fim && !m_pausa && m_fonte;
}

void ListaSql::fetchMore(const QModelIndex& parent) {
  if (!parent.isValid()) lePagina();
}
