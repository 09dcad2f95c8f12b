// Lays out the program folder given as the argument.
#include <QCoreApplication>
#include <QTextStream>

#include "core/PastaPrograma.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream err(stderr);
  // Exactly one argument, the folder; anything else exits 2, apart from 1 for failed preparation.
  if (argc != 2) {
    err << "usage: frumento_layout PROGRAM_FOLDER\n";
    return 2;
  }
  const PastaPrograma r = PastaPrograma::prepara(QString::fromLocal8Bit(argv[1]));
  // Failure shows as a non-empty erro; empty means the folder was prepared.
  if (!r.erro.isEmpty()) {
    err << "frumento_layout: " << r.erro << "\n";
    return 1;
  }
  return 0;
}
