#pragma once

#include <QDate>
#include <QString>

// A realistic pizzeria for benchmarks and demonstrations: categories (the
// delivery fees among them), products with prices, clients with Brazilian
// telephones and addresses, and orders with their items over the last two
// years, some of them cancelled. The same seed gives the same database.
struct DemoOptions {
  int clients = 1000;
  int orders = 10000;
  quint32 seed = 20261213;
  QDate today = QDate::currentDate();
};

// Creates file (which must not exist) from the schema, fills it and brings
// it to the current schema step, as the first login after an update would
// (summary tables and their triggers included).
bool geraBancoDemo(const QString& file, const DemoOptions& options, QString* error);

// The telephone of client number i (1-based) of a demo database, formatted.
QString telefoneDemo(int i, quint32 seed = DemoOptions().seed);

// Makes the demo database in file (which must not exist) and opens it as
// connection conexao, saying on stderr how large it is and how long that
// took. False, with the reason on stderr, when any step fails.
bool abreBancoDemo(const QString& file, const DemoOptions& options, const QString& conexao);
// The same; the last argument is no longer read: every demo database is at
// the current schema step.
inline bool abreBancoDemo(const QString& file, const DemoOptions& options, const QString& conexao, bool) {
  return abreBancoDemo(file, options, conexao);
}
// Brings an open demo database to that schema (a database kept from an
// older build gets the later steps). False, with the reason on stderr.
bool atualizaEsquemaDemo(const QString& conexao);
