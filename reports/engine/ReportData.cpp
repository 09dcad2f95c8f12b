#include "reports/engine/ReportData.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "core/Dados.h"

ReportData::ReportData(const QStringList& columns, const QVector<QVariantList>& rows)
    : m_columns(columns), m_rows(rows) {}

ReportData ReportData::fromRecordset(const Recordset& rs) { return ReportData(rs.columns(), rs.rows()); }

ReportData ReportData::fromQuery(QSqlQuery& query) {
  ReportData d;
  const QSqlRecord rec = query.record();
  for (int i = 0; i < rec.count(); ++i) d.m_columns.append(rec.fieldName(i));
  if (!query.isActive()) return d;
  auto take = [&] {
    QVariantList row;
    row.reserve(d.m_columns.size());
    for (int i = 0; i < d.m_columns.size(); ++i) row.append(query.value(i));
    d.m_rows.append(row);
  };
  // From the first row, wherever the query stands; a forward-only query
  // cannot go back, and gives the row it stands on and those after.
  if (query.isForwardOnly()) {
    if (query.isValid()) take();
  } else if (query.at() != QSql::BeforeFirstRow) {
    query.seek(QSql::BeforeFirstRow);
  }
  while (query.next()) take();
  return d;
}

void ReportData::setDateColumns(const QStringList& names) {
  m_dateColumns.clear();
  for (const QString& n : names) {
    const int c = column(n);
    if (c >= 0) m_dateColumns.insert(c);
  }
}

int ReportData::column(const QString& name) const {
  for (int i = 0; i < m_columns.size(); ++i)
    if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QVariant ReportData::value(int row, int column) const {
  if (row < 0 || row >= m_rows.size()) return {};
  const QVariantList& r = m_rows[row];
  if (column < 0 || column >= r.size()) return {};
  return r[column];
}
