#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "core/Relatorios.h"

class QSqlQuery;
class Recordset;

// The rows a report prints: its own copy, taken when the report is handed
// its data, so that a later query in the shared recordset leaves an open
// preview as it was. The values are kept as typed cells (numbers as
// numbers, repeated texts once), shared between copies until one changes.
class ReportData {
 public:
  ReportData() = default;
  ReportData(const QStringList& columns, const QVector<QVariantList>& rows);
  // The rows of a report query; its date columns print as dates.
  explicit ReportData(const TabelaRelatorio& table);

  // Every row of an open recordset.
  static ReportData fromRecordset(const Recordset& rs);
  // The rows of an executed query, from its first row (a forward-only
  // query from the row it stands on).
  static ReportData fromQuery(QSqlQuery& query);

  // Columns that hold dates stored as ISO texts ("yyyy-MM-dd", with or
  // without a time): they print as a date on screen, dd/MM/yyyy.
  void setDateColumns(const QStringList& names);
  bool isDateColumn(int column) const { return m_dateColumns.contains(column); }

  void append(const QVariantList& row) { m_table.acrescenta(row); }

  int rowCount() const { return m_table.linhas(); }
  int columnCount() const { return int(m_table.colunas.size()); }
  const QStringList& columns() const { return m_table.colunas; }
  // The index of a column, its name compared without regard to case; -1
  // when the rows have no such column.
  int column(const QString& name) const { return m_table.coluna(name); }
  // Null for a column or row out of range.
  QVariant value(int row, int column) const { return m_table.valor(row, column); }
  // The cells, for reading many rows without a QVariant each.
  const TabelaRelatorio& table() const { return m_table; }

 private:
  TabelaRelatorio m_table;
  QSet<int> m_dateColumns;
};
