/*
 * Checks the program folder that `PastaPrograma::prepara` lays out:
 * `Configuracao/Configuracao.ini` with its default values, and a SQLite database at
 * `DB/Frumento.mdb` holding seven tables at the initial schema version. A second `prepara` over an
 * existing folder must report that nothing was created and keep the edited setting and the stored
 * row. Some INI values are stored passed through `CodificaTexto`, and applying `CodificaTexto`
 * again to what is read gives the text back. The tests also check the folder the build leaves
 * beside the test binary, and that `escreveConfiguracao` refuses a value it cannot write.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>

#include "core/Configuracao.h"
#include "core/Dados.h"
#include "core/PastaPrograma.h"
#include "core/Schema.h"
#include "platform/ProfileIni.h"
#include "tests/common/TestProgram.h"

class TstPastaPrograma : public QObject {
  Q_OBJECT
 private slots:
  void freshFolderHasTheSevenTablesAndScrambledDefaults() {
    QTemporaryDir dir;
    const PastaPrograma r = PastaPrograma::prepara(dir.path());
    QVERIFY2(r.erro.isEmpty(), qPrintable(r.erro));
    QVERIFY(r.configuracaoCriada && r.bancoCriado);
    const QString ini = dir.path() + "/Configuracao/Configuracao.ini";
    QCOMPARE(CodificaTexto(ProfileIni::read(ini, "Geral", "5")), QStringLiteral("servidor"));
    QVERIFY(ProfileIni::read(ini, "Geral", "5") != QStringLiteral("servidor"));  // stored scrambled
    // Keys 6 and 8 are read without `CodificaTexto`, so they are stored as plain text.
    QCOMPARE(ProfileIni::read(ini, "Geral", "6"), QStringLiteral("CUPOM"));
    QCOMPARE(ProfileIni::read(ini, "Geral", "8"), QStringLiteral("1"));
    for (const char* k : {"13", "15"}) QCOMPARE(CodificaTexto(ProfileIni::read(ini, "Geral", k)), QStringLiteral("N"));
    QCOMPARE(CodificaTexto(ProfileIni::read(ini, "Geral", "14")), QStringLiteral("1"));
    QCOMPARE(CodificaTexto(ProfileIni::read(ini, "Geral", "16")), QStringLiteral("SP"));
    QVERIFY(!CodificaTexto(ProfileIni::read(ini, "Geral", "2")).isEmpty());

    // The file keeps its .mdb name but is opened as SQLite, under the connection name "fresh" that
    // `schemaVersion` looks up below.
    QSqlDatabase db = openSqlite("fresh", dir.path() + "/DB/Frumento.mdb");
    QSqlQuery q(db);
    // Ordering by name makes the comparison independent of the order in which the tables were
    // created.
    QVERIFY(q.exec("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    QStringList tables;
    while (q.next()) tables << q.value(0).toString();
    QCOMPARE(tables, QStringList({"TB_Categoria", "TB_Cliente", "TB_Entregador", "TB_Item", "TB_Pedido", "TB_Produto",
                                  "TB_Usuario"}));
    QCOMPARE(schemaVersion("fresh"), kSchemaVersionInicial);
    // The query is finished and the connection closed before the temporary folder is removed at
    // the end of scope.
    q.finish();
    db.close();
  }

  void secondLayoutOverwritesNothing() {
    QTemporaryDir dir;
    PastaPrograma::prepara(dir.path());
    const QString ini = dir.path() + "/Configuracao/Configuracao.ini";
    QVERIFY(ProfileIni::write(ini, "Geral", "6", "EPSON"));
    {
      QSqlDatabase db = openSqlite("keep", dir.path() + "/DB/Frumento.mdb");
      QVERIFY(QSqlQuery(db).exec("INSERT INTO TB_Categoria (cat_ID, cat_Categoria) VALUES (1, 'PIZZAS')"));
      db.close();
    }
    const PastaPrograma again = PastaPrograma::prepara(dir.path());
    // Both flags are false because the folder already had its INI file and database, and `prepara`
    // must write over neither.
    QVERIFY(!again.configuracaoCriada && !again.bancoCriado);
    QCOMPARE(ProfileIni::read(ini, "Geral", "6"), QStringLiteral("EPSON"));
    QSqlDatabase db = openSqlite("keep", dir.path() + "/DB/Frumento.mdb");
    QSqlQuery q(db);
    QVERIFY(q.exec("SELECT count(*) FROM TB_Categoria"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    q.finish();
    db.close();
  }

  void theBuiltProgramFolderIsReady() {
    // This depends on the build having produced the Frumento folder next to the test binary.
    const QString folder = testBinaryDir() + "/Frumento";
    QVERIFY(QFile::exists(folder + "/Frumento"));
    QCOMPARE(CodificaTexto(ProfileIni::read(folder + "/Configuracao/Configuracao.ini", "Geral", "5")),
             QStringLiteral("servidor"));
    QVERIFY(QFile::exists(folder + "/DB/Frumento.mdb"));
  }

  void unwritableValuesAreRefused() {
    QTemporaryDir dir;
    QString erro;
    // "A" at position 75 scrambles to a line feed, which no INI file can hold.
    const QString value = QString(74, u'x') + u'A';
    // The refusal comes back as false, with the reason in `erro`.
    QVERIFY(!PastaPrograma::escreveConfiguracao(dir.path() + "/c.ini", {{"2", value}}, &erro));
    QVERIFY(!erro.isEmpty());
  }
};

FRUMENTO_CORE_TEST_MAIN(TstPastaPrograma)
#include "tst_pastaprograma.moc"
