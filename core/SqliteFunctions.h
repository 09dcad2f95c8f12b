#pragma once

struct sqlite3;
class QSqlDatabase;

// Text comparison of the main database: letter case is ignored, accented
// letters included ("JOSÉ" = "josé"), as the original database compared;
// accented letters sort with their base letter.
// Replaces the NOCASE collation, upper(), lower() and LIKE on the handle.
void registerSqliteFunctions(sqlite3* db);
// The raw handle of an open QSQLITE connection.
sqlite3* sqliteHandle(const QSqlDatabase& db);
