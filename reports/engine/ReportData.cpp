/*
 * Builds a report's own table of rows from four sources: a column list with rows, a report query
 * result, an open recordset or an executed SQL query. It also turns date column names into the
 * column indices the report checks when printing.
 */
#include "reports/engine/ReportData.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "core/Dados.h"

ReportData::ReportData(const QStringList& columns, const QVector<QVariantList>& rows) : m_table(columns, rows) {}

// The date columns are resolved after m_table is set, since setDateColumns looks the names up in
// it.
ReportData::ReportData(const TabelaRelatorio& table) : m_table(table) { setDateColumns(table.datas); }

ReportData ReportData::fromRecordset(const Recordset& rs) { return ReportData(rs.columns(), rs.rows()); }

ReportData ReportData::fromQuery(QSqlQuery& query) {
  ReportData d;
  const QSqlRecord rec = query.record();
  QStringList columns;
  for (int i = 0; i < rec.count(); ++i) columns.append(rec.fieldName(i));
  d.m_table = TabelaRelatorio(columns);
  // An inactive query still gives the columns read from its record, with no rows.
  if (!query.isActive()) return d;
  auto take = [&] {
    QVariantList row;
    row.reserve(columns.size());
    for (int i = 0; i < columns.size(); ++i) row.append(query.value(i));
    d.m_table.acrescenta(row);
  };
  // From the first row, wherever the query stands; a forward-only query
  // cannot go back, and gives the row it stands on and those after.
  if (query.isForwardOnly()) {
    // isValid means the query stands on a row; that row is taken before next() moves past it.
    if (query.isValid()) take();
  } else if (query.at() != QSql::BeforeFirstRow) {
    // A scrollable query standing anywhere else is rewound, so the following next() starts at the
    // first row.
    query.seek(QSql::BeforeFirstRow);
  }
  while (query.next()) take();
  return d;
}

void ReportData::setDateColumns(const QStringList& names) {
  // Cleared first, so each call replaces the set rather than adding to it.
  m_dateColumns.clear();
  for (const QString& n : names) {
    const int c = column(n);
    // Unknown names are skipped, and a name given twice adds its index only once.
    if (c >= 0) m_dateColumns.insert(c);
  }
}
