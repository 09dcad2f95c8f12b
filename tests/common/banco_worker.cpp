// Another counter on the same database, for the copy, backup and restore
// tests:
// banco_worker FILE BUSY_MS keeps one connection open and answers one
// command a line on its standard input:
//   le           the categories, in key order, joined by ","
//   insere NOME  stores a category in its own transaction
//   trava        takes the write lock and keeps it; solta lets it go
//   grava N MS   N categories, one every MS milliseconds; "fim <slowest ms>"
//   copia DEST N copies the database to DEST N times
//   backup PASTA N  N backups into PASTA as the backup window makes them
//   diario MODO  sets the journal mode (WAL, PERSIST); answers the mode
// Each answer is one line; a failure answers "erro <number> <description>".
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <cstdio>
#include <iostream>
#include <string>

#include "core/CopiaBanco.h"
#include "core/Dados.h"
#include "core/UltimoBackup.h"

namespace {
void responde(const QString& linha) {
  std::printf("%s\n", linha.toUtf8().constData());
  std::fflush(stdout);
}

void insere(const QString& nome) {
  Transaction t;
  const qint64 id = ProximaChave(QStringLiteral("TB_Categoria"), QStringLiteral("cat_ID"));
  Executa(QStringLiteral("INSERT INTO TB_Categoria (cat_ID, cat_Categoria) VALUES (?, ?)"), {id, nome});
  t.commit();
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: banco_worker FILE BUSY_MS\n");
    return 2;
  }
  try {
    setBusyTimeout(std::atoi(argv[2]));
    openSqlite(kCnAuxiliar, QString::fromLocal8Bit(argv[1]));
  } catch (const AppError& e) {
    std::fprintf(stderr, "%d %s\n", e.number, e.description.toLocal8Bit().constData());
    return 1;
  }
  responde(QStringLiteral("pronto"));
  std::string entrada;
  while (std::getline(std::cin, entrada)) {
    const QStringList cmd = QString::fromStdString(entrada).split(u' ', Qt::SkipEmptyParts);
    if (cmd.isEmpty()) continue;
    try {
      if (cmd[0] == QStringLiteral("le")) {
        Recordset rs(QStringLiteral("SELECT cat_Categoria FROM TB_Categoria ORDER BY cat_ID"), {}, kCnAuxiliar);
        QStringList nomes;
        for (; !rs.eof(); rs.MoveNext()) nomes << rs.text(QStringLiteral("cat_Categoria"));
        responde(nomes.join(u','));
      } else if (cmd[0] == QStringLiteral("insere")) {
        insere(cmd.value(1));
        responde(QStringLiteral("ok"));
      } else if (cmd[0] == QStringLiteral("trava")) {
        Executa(QStringLiteral("BEGIN IMMEDIATE"));
        responde(QStringLiteral("ok"));
      } else if (cmd[0] == QStringLiteral("solta")) {
        Executa(QStringLiteral("ROLLBACK"));
        responde(QStringLiteral("ok"));
      } else if (cmd[0] == QStringLiteral("grava")) {
        const int n = cmd.value(1).toInt();
        const int ms = cmd.value(2).toInt();
        qint64 maisLenta = 0;
        for (int i = 0; i < n; ++i) {
          QElapsedTimer t;
          t.start();
          insere(QStringLiteral("G%1").arg(i));
          maisLenta = qMax(maisLenta, t.elapsed());
          QThread::msleep(ms);
        }
        responde(QStringLiteral("fim %1").arg(maisLenta));
      } else if (cmd[0] == QStringLiteral("backup")) {
        for (int i = 0; i < cmd.value(2).toInt(); ++i) {
          BackupEmCurso emCurso(cmd.value(1));
          CopiaBanco::copia(QString::fromLocal8Bit(argv[1]), cmd.value(1) + QStringLiteral("/Frumento.mdb"));
        }
        responde(QStringLiteral("ok"));
      } else if (cmd[0] == QStringLiteral("diario")) {
        const QString modo = cmd.value(1) == QStringLiteral("WAL") ? QStringLiteral("WAL") : QStringLiteral("PERSIST");
        responde(ValorUnico(QStringLiteral("PRAGMA journal_mode=") + modo, {}, kCnAuxiliar).toString());
      } else if (cmd[0] == QStringLiteral("copia")) {
        for (int i = 0; i < cmd.value(2).toInt(); ++i) CopiaBanco::copia(QString::fromLocal8Bit(argv[1]), cmd.value(1));
        responde(QStringLiteral("ok"));
      } else {
        responde(QStringLiteral("erro 0 comando desconhecido"));
      }
    } catch (const AppError& e) {
      responde(QStringLiteral("erro %1 %2").arg(e.number).arg(e.description));
    }
  }
  return 0;
}
