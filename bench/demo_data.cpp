// demo_data --clients N --orders M --out FILE [--seed S]
// Fills a new database file with a demo pizzeria.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include "bench/DemoData.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser p;
  p.setApplicationDescription(QStringLiteral("Fills a new Frumento database with a demo pizzeria."));
  p.addHelpOption();
  p.addOption(
      {QStringLiteral("clients"), QStringLiteral("Number of clients."), QStringLiteral("N"), QStringLiteral("1000")});
  p.addOption(
      {QStringLiteral("orders"), QStringLiteral("Number of orders."), QStringLiteral("M"), QStringLiteral("10000")});
  p.addOption({QStringLiteral("out"), QStringLiteral("Database file to create."), QStringLiteral("FILE")});
  p.addOption(
      {QStringLiteral("seed"), QStringLiteral("Random seed."), QStringLiteral("S"), QStringLiteral("20261213")});
  // Handles --help and bad options itself, exiting before the code below runs.
  p.process(app);
  QTextStream err(stderr);
  // --out is the only option without a default, so it alone needs this check.
  if (!p.isSet(QStringLiteral("out"))) {
    err << "demo_data: --out FILE is required\n";
    return 2;
  }
  DemoOptions o;
  // toInt and toUInt give 0 for text that is not a number, so a bad count or seed becomes 0 rather
  // than an error.
  o.clients = p.value(QStringLiteral("clients")).toInt();
  o.orders = p.value(QStringLiteral("orders")).toInt();
  o.seed = p.value(QStringLiteral("seed")).toUInt();
  // Times only the database generation, not the argument handling.
  QElapsedTimer t;
  t.start();
  QString error;
  // Exit codes: 2 for a missing --out, 1 when generation fails (with its message), 0 on success.
  if (!geraBancoDemo(p.value(QStringLiteral("out")), o, &error)) {
    err << "demo_data: " << error << "\n";
    return 1;
  }
  QTextStream(stdout) << "demo_data: " << o.clients << " clients, " << o.orders << " orders in " << t.elapsed()
                      << " ms\n";
  return 0;
}
