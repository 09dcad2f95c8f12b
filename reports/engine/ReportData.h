#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QSqlQuery;
class Recordset;

// The rows a report prints: its own copy, taken when the report is handed
// its data, so that a later query in the shared recordset leaves an open
// preview as it was. Rows are shared between copies until one changes.
class ReportData {
 public:
  ReportData() = default;
  ReportData(const QStringList& columns, const QVector<QVariantList>& rows);

  // Every row of an open recordset.
  static ReportData fromRecordset(const Recordset& rs);
  // The rows of an executed query, from its first row (a forward-only
  // query from the row it stands on).
  static ReportData fromQuery(QSqlQuery& query);

  // Columns that hold dates stored as ISO texts ("yyyy-MM-dd", with or
  // without a time): they print as a date on screen, dd/MM/yyyy.
  void setDateColumns(const QStringList& names);
  bool isDateColumn(int column) const { return m_dateColumns.contains(column); }

  void append(const QVariantList& row) { m_rows.append(row); }

  int rowCount() const { return int(m_rows.size()); }
  int columnCount() const { return int(m_columns.size()); }
  const QStringList& columns() const { return m_columns; }
  // The index of a column, its name compared without regard to case; -1
  // when the rows have no such column.
  int column(const QString& name) const;
  // Null for a column or row out of range.
  QVariant value(int row, int column) const;
  const QVector<QVariantList>& rows() const { return m_rows; }

 private:
  QStringList m_columns;
  QVector<QVariantList> m_rows;
  QSet<int> m_dateColumns;
};
