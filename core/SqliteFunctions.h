#pragma once

struct sqlite3;
class QSqlDatabase;
class QString;

// The collation of the main database's text columns, under a name of its
// own: a tool that lacks it refuses to write through the indexes that use
// it rather than put rows out of their order.
inline constexpr char kColacaoTexto[] = "FRUMENTO_NOCASE";

// Text comparison of the main database: letter case is ignored, accented
// letters included ("JOSÉ" = "josé"), so that operators find a client however
// the name was typed; accented letters sort with their base letter.
// Registers that collation as kColacaoTexto and, for files not yet brought
// to it, in place of NOCASE; replaces upper(), lower() and LIKE on the handle.
void registerSqliteFunctions(sqlite3* db);
// That collation on two texts, as a comparison's sign.
int compareDatabaseText(const QString& a, const QString& b);
// The raw handle of an open QSQLITE connection.
sqlite3* sqliteHandle(const QSqlDatabase& db);
