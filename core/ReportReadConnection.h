#pragma once

#include <QString>

#include "core/ScopedConnections.h"

// While one lives, the report reads of its thread go through a connection
// of their own to the program's database, opened with it and closed when it
// goes: cnBanco belongs to the screen's thread, and a report of years read
// there would hold the screen for seconds.
class ReportReadConnection {
 public:
  // On file, as the screen's thread finds it (programFile).
  explicit ReportReadConnection(const QString& file);
  ~ReportReadConnection();
  ReportReadConnection(const ReportReadConnection&) = delete;
  ReportReadConnection& operator=(const ReportReadConnection&) = delete;

  // The connection the report reads of this thread use: cnBanco's unless
  // one of these lives on it.
  static QString current();
  // The file cnBanco has open, else the configured one.
  static QString programFile();

 private:
  QString m_name;
  QString m_before;
  ScopedConnections m_closes;
};
