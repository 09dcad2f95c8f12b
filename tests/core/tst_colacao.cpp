/*
 * Tests that a database file uses the program's own collation in place of NOCASE. An older file,
 * stamped at version 2 or 4, is opened on the named connection and passed to migraBanco. The test
 * then checks the schema version, the SQL text of every stored object, row order and integrity. A
 * new database from TestProgram gets the same check. In both cases a plain sqlite3 connection,
 * which lacks that collation, must fail to write while the file stays sound.
 */
#include <sqlite3.h>

#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include "core/CopiaBanco.h"
#include "core/Dados.h"
#include "core/Schema.h"
#include "core/SqliteFunctions.h"
#include "tests/common/TestProgram.h"

namespace {
// All helpers and the first test share this connection name; cleanup removes it so each data row
// opens the file afresh.
const QString kCn = QStringLiteral("colacao");

// What a stock sqlite3 tool does: its own connection, without the program's
// functions, writing an accented name.
QString escritaDeFerramenta(const QString& file) {
  sqlite3* db = nullptr;
  // The program's functions are not registered on this connection, so a statement needing the
  // collation fails with SQLite's error text, which names it.
  sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  char* err = nullptr;
  const int rc =
      sqlite3_exec(db,
                   "INSERT INTO TB_Cliente (cli_ID, cli_Telefone, cli_Nome) VALUES (90, '9999-0000', 'ÁGUEDA');"
                   "UPDATE TB_Produto SET pro_Produto = 'ÉCLAIR' WHERE pro_ID = 1;",
                   nullptr, nullptr, &err);
  // Returns "ok" only if both statements ran; sqlite3_exec stops at the first one that fails.
  const QString out = rc == SQLITE_OK ? QStringLiteral("ok") : QString::fromUtf8(err);
  sqlite3_free(err);
  sqlite3_close(db);
  return out;
}

QString integridade() { return ValorUnico(QStringLiteral("PRAGMA integrity_check"), {}, kCn).toString(); }

QStringList nomes() {
  // ORDER BY uses the column's collation, so the expected list shows its rules: byte-wise NOCASE
  // would put 'Érico' (C3 89) before 'ÊNIO' (C3 8A), but the program's collation sorts by base
  // letters e-n before e-r.
  Recordset rs(QStringLiteral("SELECT cli_Nome FROM TB_Cliente ORDER BY cli_Nome"), {}, kCn);
  QStringList out;
  for (; !rs.eof(); rs.MoveNext()) out << rs.text(QStringLiteral("cli_Nome"));
  return out;
}
}  // namespace

class TstColacao : public QObject {
  Q_OBJECT
 private slots:
  void cleanup() {
    if (QSqlDatabase::contains(kCn)) {
      QSqlDatabase::database(kCn, false).close();
      QSqlDatabase::removeDatabase(kCn);
    }
  }

  // A file from before the collation had a name of its own, at the version
  // it was left at, is brought to the program's collation with its rows.
  void existingFileIsMigrated_data() {
    QTest::addColumn<int>("versao");
    QTest::newRow("version 2") << 2;
    QTest::newRow("version 4") << 4;
  }
  void existingFileIsMigrated() {
    QFETCH(int, versao);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Frumento.mdb"));
    QString antigo = schemaSql();
    // The schema as older files had it: NOCASE wherever the collation name now stands.
    antigo.replace(QString::fromLatin1(kColacaoTexto), QStringLiteral("NOCASE"));
    openSqlite(kCn, file, true);
    executaScript(kCn, QStringLiteral("BEGIN;") + antigo + QStringLiteral(";PRAGMA user_version = %1;").arg(versao) +
                           QStringLiteral("CREATE INDEX IX_Extra ON TB_Categoria (cat_Categoria COLLATE NOCASE);"
                                          "INSERT INTO TB_Cliente (cli_ID, cli_Telefone, cli_Nome) VALUES "
                                          "(1, '3333-0001', 'Érico'), (2, '3333-0002', 'eduardo'), "
                                          "(3, '3333-0003', 'ÊNIO'), (4, '3333-0004', 'Abel');"
                                          "INSERT INTO TB_Produto (pro_ID, pro_Produto) VALUES (1, 'PIZZA');"
                                          "COMMIT;"));
    migraBanco(kCn);
    QCOMPARE(schemaVersion(kCn), schemaVersionAtual());
    // Counts objects whose SQL still says NOCASE without also naming the program's collation; zero
    // means every one was rewritten.
    QCOMPARE(ValorUnico(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE sql LIKE '%NOCASE%' "
                                       "AND sql NOT LIKE ?"),
                        {QStringLiteral("%") + QString::fromLatin1(kColacaoTexto) + QStringLiteral("%")}, kCn)
                 .toInt(),
             0);
    // The user-made index survives migration.
    QCOMPARE(ValorUnico(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'IX_Extra'"), {}, kCn).toInt(),
             1);
    QCOMPARE(nomes(), (QStringList{"Abel", "eduardo", "ÊNIO", "Érico"}));
    // Matching 'Érico' from 'ÉRICO' needs case folding of accented letters, which NOCASE does not
    // do.
    QCOMPARE(ValorUnico(QStringLiteral("SELECT cli_ID FROM TB_Cliente WHERE cli_Nome = 'ÉRICO'"), {}, kCn).toInt(), 1);
    QCOMPARE(integridade(), QStringLiteral("ok"));

    // The tool is refused, and the file stays sound.
    QVERIFY(escritaDeFerramenta(file).contains(QString::fromLatin1(kColacaoTexto)));
    QCOMPARE(integridade(), QStringLiteral("ok"));
    QCOMPARE(nomes().size(), 4);
  }

  // A new database is made with the program's collation from the start.
  void newDatabaseRefusesAToolWithoutTheCollation() {
    TestProgram p;
    p.openDatabase();
    Executa(QStringLiteral("INSERT INTO TB_Produto (pro_ID, pro_Produto) VALUES (1, 'PIZZA')"));
    Executa(QStringLiteral("INSERT INTO TB_Cliente (cli_ID, cli_Telefone, cli_Nome) VALUES (1, '3333-0001', 'Érico')"));
    // Both program connections close before the outside write, so the tool is the only one holding
    // the file.
    FechaConexao();
    FechaConexaoAuxiliar();
    QVERIFY(escritaDeFerramenta(p.databaseFile()).contains(QString::fromLatin1(kColacaoTexto)));
    QCOMPARE(CopiaBanco::verifica(p.databaseFile()), QString());
  }
};

FRUMENTO_CORE_TEST_MAIN(TstColacao)
#include "tst_colacao.moc"
