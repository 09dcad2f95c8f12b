/*
 * Tests the database layer the shell programs share. It covers opening and closing the connection,
 * the global recordset rsDados, the helpers Executa, ValorUnico and ProximaChave, Transaction
 * scopes, and how each database failure reaches the error trap and its message box. It also covers
 * the form lookup RetornaFormulario and DescarregaFormularios. Each slot builds its own
 * TestProgram, and most then open its database. Results are checked through plain SQL reads and
 * through the boxes collected by MessageBox::takeShown, which the slots clear between steps so
 * that one step's box does not reach the next check.
 */
#include <sqlite3.h>

#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <atomic>
#include <thread>

#include "core/Dados.h"
#include "core/Globals.h"
#include "platform/Form.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "registers/RegisterForm.h"
#include "tests/common/TestSupport.h"
#include "ui/Formularios.h"
#include "ui/TrataErro.h"

namespace {
// A form registered under frmInformacoes that hides itself and declines to unload, so a test can
// show that DescarregaFormularios still closes the data when one window stays.
class Refusing : public Form {
 public:
  Refusing() : Form(WindowName::frmInformacoes) {}

 protected:
  // Returning false is the refusal; the test then finds the form still registered by
  // RetornaFormulario, but invisible.
  bool queryUnload() override {
    hide();
    return false;
  }
};

// Runs a failing call through the program's error trap and returns the box.
template <class F>
MessageBox::Shown boxOf(F&& f) {
  // Cleared first so that the box returned is the one raised by f, not one left by an earlier
  // step.
  MessageBox::clear();
  trapErrors(QStringLiteral("teste"), f);
  const auto boxes = MessageBox::takeShown();
  // When f raised nothing, an empty Shown comes back, and the caller's style and text checks fail
  // on it.
  return boxes.isEmpty() ? MessageBox::Shown{} : boxes[0];
}
}  // namespace

class TstDados : public QObject {
  Q_OBJECT
 private slots:
  // A TEMP table lives only in the SQLite connection that created it, so finding it after the
  // second AbreConexao proves that the first connection was kept and not reopened.
  void openTwiceOpensOnce() {
    TestProgram p;
    AbreConexao();
    QSqlDatabase first = cnBanco();
    QVERIFY(first.isOpen());
    QSqlQuery(first).exec("CREATE TEMP TABLE marca (x)");
    AbreConexao();
    QVERIFY(QSqlQuery(cnBanco()).exec("SELECT * FROM marca"));  // the same connection
    FechaConexao();
    QVERIFY(!cnBanco().isOpen());
    FechaConexao();  // closing what is closed does nothing
    // Closing the recordsets when none is open must not throw either.
    FechaRecordset();
    FechaRecordset2();
  }

  void recordsetReadsByColumnName() {
    TestProgram p;
    p.openDatabase();
    Executa("INSERT INTO TB_Categoria (cat_ID, cat_Categoria) VALUES (?, ?)", {1, QStringLiteral("PIZZAS")});
    Executa("INSERT INTO TB_Categoria (cat_ID, cat_Categoria) VALUES (?, ?)", {2, QStringLiteral("BEBIDAS")});
    rsDados.Open("SELECT * FROM TB_Categoria ORDER BY cat_ID");
    QCOMPARE(rsDados.State(), 1);
    QCOMPARE(rsDados.RecordCount(), 2);
    // The column lookup ignores letter case: CAT_CATEGORIA finds cat_Categoria.
    QCOMPARE(rsDados.text("CAT_CATEGORIA"), QStringLiteral("PIZZAS"));
    rsDados.MoveLast();
    QCOMPARE(rsDados.value("cat_ID").toInt(), 2);
    // A move past the last of the two rows sets eof.
    rsDados.MoveNext();
    QVERIFY(rsDados.eof());
    // Another query after one left open works: the open replaces it.
    rsDados.Open("SELECT * FROM TB_Categoria WHERE cat_ID = ?", {7});
    QVERIFY(rsDados.eof());
    QCOMPARE(rsDados.RecordCount(), 0);
    // Reading a field with no current row throws, so trapErrors returns false; the box it raised
    // is cleared next.
    QVERIFY(!trapErrors("x", [] { rsDados.value("cat_ID"); }));
    MessageBox::clear();
  }

  // Comparisons ignore letter case, accented letters included, but do not ignore accents: JOSÉ
  // CONCEIÇÃO finds the row, jose conceicao does not.
  void textComparesWithoutLetterCaseAccentsIncluded() {
    TestProgram p;
    p.openDatabase();
    Executa("INSERT INTO TB_Cliente (cli_ID, cli_Telefone, cli_Nome) VALUES (1, '3333-4444', ?)",
            {QString::fromUtf8("José Conceição")});
    // The second name holds %, _ and a backslash so that LIKE escaping can be checked; each
    // doubled backslash in the C++ text is one backslash in the SQL.
    Executa("INSERT INTO TB_Cliente (cli_ID, cli_Telefone, cli_Nome) VALUES (2, '3333-5555', '50%_off\\x')");
    auto count = [](const QString& where, const QVariantList& params) {
      return ValorUnico("SELECT count(*) FROM TB_Cliente WHERE " + where, params).toInt();
    };
    QCOMPARE(count("cli_Nome = ?", {QString::fromUtf8("JOSÉ CONCEIÇÃO")}), 1);
    QCOMPARE(count("cli_Nome = ?", {QString::fromUtf8("jose conceicao")}), 0);  // accents still count
    QCOMPARE(count("cli_Nome LIKE ?", {QString::fromUtf8("%conceiç%")}), 1);
    // upper and lower also map accented letters, so both spellings equal the stored name.
    QCOMPARE(count("upper(cli_Nome) = ?", {QString::fromUtf8("JOSÉ CONCEIÇÃO")}), 1);
    QCOMPARE(count("lower(cli_Nome) = ?", {QString::fromUtf8("josé conceição")}), 1);
    // Escaped wildcards match only themselves.
    QCOMPARE(count("cli_Nome LIKE ? ESCAPE '\\'", {escapeLike("50%_") + "%"}), 1);
    // An escaped 5_ needs a literal underscore second, but the name has 0 there, so no row
    // matches.
    QCOMPARE(count("cli_Nome LIKE ? ESCAPE '\\'", {escapeLike("5_%") + "%"}), 0);
    // The backslash in the suffix is escaped too, so it matches itself at the end of the name.
    QCOMPARE(count("cli_Nome LIKE ? ESCAPE '\\'", {"%" + escapeLike("off\\x")}), 1);
    // An unescaped _ is still a wildcard: J, then o, then s matching S with case ignored, fits
    // José.
    QCOMPARE(count("cli_Nome LIKE ?", {"J_S%"}), 1);
    // The unique telephone holds whatever the letter case.
    QVERIFY(!trapErrors("x", [] { Executa("INSERT INTO TB_Cliente (cli_ID, cli_Telefone) VALUES (3, '3333-4444')"); }));
    MessageBox::clear();
  }

  void accentedLettersSortWithTheirBaseLetter() {
    TestProgram p;
    p.openDatabase();
    const QStringList names = {"banana", QString::fromUtf8("ÁGUA"),   "abacaxi", QString::fromUtf8("água"), "Agua",
                               "zebra",  QString::fromUtf8("ÉCLAIR"), "ervilha", QString::fromUtf8("çoca"), "coco"};
    int id = 0;
    // The ids follow the list order, so banana is 1, ÁGUA 2, abacaxi 3, água 4 and Agua 5; cat_ID
    // then breaks any tie in the sort.
    for (const QString& n : names) Executa("INSERT INTO TB_Categoria (cat_ID, cat_Categoria) VALUES (?, ?)", {++id, n});
    rsDados.Open("SELECT cat_Categoria FROM TB_Categoria ORDER BY cat_Categoria, cat_ID");
    QStringList sorted;
    for (; !rsDados.eof(); rsDados.MoveNext()) sorted << rsDados.text("cat_Categoria");
    // Base letters decide first, so çoca precedes coco as coca precedes coco. An unaccented Agua
    // comes before ÁGUA and água, which compare equal and keep id order: 2 before 4.
    QCOMPARE(sorted, (QStringList{"abacaxi", "Agua", QString::fromUtf8("ÁGUA"), QString::fromUtf8("água"), "banana",
                                  QString::fromUtf8("çoca"), "coco", QString::fromUtf8("ÉCLAIR"), "ervilha", "zebra"}));
    // The index built in that order stays sound and finds each name.
    QCOMPARE(ValorUnico("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    // The match ignores case but not accents: Água finds ÁGUA and água, but not Agua, hence 2.
    QCOMPARE(
        ValorUnico("SELECT count(*) FROM TB_Categoria WHERE cat_Categoria = ?", {QString::fromUtf8("Água")}).toInt(),
        2);
  }

  // The settings text is written to Configuracao/Ajustes.ini; an empty value writes no file and
  // expects the default mode.
  void journalFollowsTheSetting_data() {
    QTest::addColumn<QByteArray>("ajustes");
    QTest::addColumn<QString>("mode");
    QTest::newRow("default") << QByteArray() << "persist";
    QTest::newRow("one computer") << QByteArray("[Banco]\r\nDiario=wal\r\n") << "wal";
    // SQLite reports the journal mode in lower case, so a setting spelled in upper case still
    // yields persist.
    QTest::newRow("shared folder") << QByteArray("[Banco]\r\nDiario=PERSIST\r\n") << "persist";
  }
  void journalFollowsTheSetting() {
    QFETCH(QByteArray, ajustes);
    QFETCH(QString, mode);
    TestProgram p;
    if (!ajustes.isEmpty()) {
      QFile f(p.folder() + "/Configuracao/Ajustes.ini");
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(ajustes);
    }
    p.openDatabase();
    QCOMPARE(ValorUnico("PRAGMA journal_mode").toString(), mode);
    // The auxiliary connection must follow the same setting as the main one.
    QCOMPARE(ValorUnico("PRAGMA journal_mode", {}, kCnAuxiliar).toString(), mode);
  }

  // A value containing a quote and a DROP statement must be stored and found as plain text, which
  // shows that it was bound as a parameter.
  void valuesAreBoundNeverSpliced() {
    TestProgram p;
    p.openDatabase();
    const QString evil = QStringLiteral("x'); DROP TABLE TB_Usuario; --");
    Executa("INSERT INTO TB_Usuario (usu_ID, usu_Nome) VALUES (1, ?)", {evil});
    rsDados.Open("SELECT usu_Nome FROM TB_Usuario WHERE usu_Nome = ?", {evil});
    QCOMPARE(rsDados.text("usu_Nome"), evil);
  }

  void transactionRollsBackUnlessCommitted() {
    TestProgram p;
    p.openDatabase();
    {
      // Leaving this scope without commit rolls the insert back.
      Transaction t;
      const qint64 key = ProximaChave("TB_Pedido", "ped_Ono");
      // ProximaChave on an empty TB_Pedido yields 1.
      QCOMPARE(key, 1);
      Executa("INSERT INTO TB_Pedido (ped_Ono) VALUES (?)", {key});
    }
    QCOMPARE(ValorUnico("SELECT count(*) FROM TB_Pedido").toInt(), 0);
    {
      Transaction t;
      Executa("INSERT INTO TB_Pedido (ped_Ono) VALUES (?)", {ProximaChave("TB_Pedido", "ped_Ono")});
      t.commit();
    }
    // The rolled-back key is handed out again, so the committed row also has key 1.
    QCOMPARE(ValorUnico("SELECT max(ped_Ono) FROM TB_Pedido").toInt(), 1);
  }

  void failuresGetTheirErrorNumber_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("numero");
    QTest::newRow("key taken") << "INSERT INTO TB_Categoria (cat_ID, cat_Categoria) VALUES (1, 'OUTRA')"
                               << int(kErroChaveDuplicada);
    QTest::newRow("no such table") << "INSERT INTO TB_Nenhuma VALUES (1)" << int(kErroBanco);
    // An empty sql makes the test close the auxiliary connection and run SELECT 1 instead.
    QTest::newRow("closed connection") << "" << 3704;
  }
  void failuresGetTheirErrorNumber() {
    QFETCH(QString, sql);
    QFETCH(int, numero);
    TestProgram p;
    p.openDatabase();
    Executa("INSERT INTO TB_Categoria (cat_ID, cat_Categoria) VALUES (1, 'PIZZAS')");
    // With the auxiliary connection closed, Executa fails with the description checked below,
    // which names cnAuxiliar.
    if (sql.isEmpty()) FechaConexaoAuxiliar();
    try {
      Executa(sql.isEmpty() ? QStringLiteral("SELECT 1") : sql);
      QFAIL("no error");
    } catch (const AppError& e) {
      QCOMPARE(e.number, numero);
      if (numero == 3704)
        QCOMPARE(e.description,
                 QString::fromUtf8("A operação não é permitida quando a conexão cnAuxiliar está fechada."));
    }
    // Whatever failed, the row inserted first is still there unchanged.
    QCOMPARE(ValorUnico("SELECT cat_Categoria FROM TB_Categoria").toString(), QStringLiteral("PIZZAS"));
  }

  // A full disk and a database that cannot be written (SQLite refuses the
  // write the same way for a read-only folder or mount): the box says what
  // happened and what to do, and nothing is written.
  void fullDiskOrReadOnlyDatabaseIsExplained_data() {
    QTest::addColumn<QString>("limite");  // the pragma that makes the write fail
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("sqlite");  // SQLite's own text, not shown
    QTest::newRow("disk full") << "max_page_count = %1"
                               << "Disco cheio: não há espaço para gravar no banco de dados. Nada foi gravado.\r\n"
                                  "Libere espaço no disco e tente novamente."
                               << "database or disk is full";
    QTest::newRow("read-only") << "query_only = 1"
                               << "O banco de dados está protegido contra gravação. Nada foi gravado.\r\n"
                                  "Peça ao Administrador do sistema permissão de gravação na pasta do banco de "
                                  "dados e tente novamente."
                               << "attempt to write a readonly database";
  }
  void fullDiskOrReadOnlyDatabaseIsExplained() {
    QFETCH(QString, limite);
    QFETCH(QString, texto);
    QFETCH(QString, sqlite);
    TestProgram p;
    p.openDatabase();
    Executa("INSERT INTO TB_Categoria (cat_ID, cat_Categoria) VALUES (1, 'PIZZAS')");
    // The current page count is read so that the disk-full row can cap max_page_count at the
    // file's present size; no page can then be added.
    const int paginas = ValorUnico("PRAGMA page_count", {}, kCnAuxiliar).toInt();
    ValorUnico(QStringLiteral("PRAGMA ") + limite.arg(paginas), {}, kCnAuxiliar);
    MessageBox::clear();
    const bool ok = trapErrors(QStringLiteral("frmCadastro_Categoria.cmdSalvar_Click"), [] {
      Transaction t;
      // 200000 characters need new pages, so the write cannot fit in the pages already there.
      Executa("INSERT INTO TB_Categoria (cat_ID, cat_Categoria) VALUES (2, ?)", {QString(200000, u'X')});
      t.commit();
    });
    QVERIFY(!ok);
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 1);
    // The explanation must stand as its own paragraph, with a blank line before and after it.
    QVERIFY2(boxes[0].text.contains(QStringLiteral("\r\n\r\n") + texto + QStringLiteral("\r\n\r\n")),
             qPrintable(boxes[0].text));
    QVERIFY(!boxes[0].text.contains(sqlite));
    // group_concat yields only PIZZAS: the failed transaction wrote nothing.
    QCOMPARE(ValorUnico("SELECT group_concat(cat_Categoria) FROM TB_Categoria").toString(), QStringLiteral("PIZZAS"));
  }

  void retornaFormulario() {
    TestProgram p;
    QCOMPARE(RetornaFormulario(WindowName::frmPedido), nullptr);
    // The name must match exactly, letter case too.
    auto* outra = new Form(QStringLiteral("FRMPEDIDO"));
    QCOMPARE(RetornaFormulario(WindowName::frmPedido), nullptr);
    auto* f = new Form(WindowName::frmPedido);
    QCOMPARE(RetornaFormulario(WindowName::frmPedido), f);
    // Once unloaded, the form is no longer found.
    f->unload();
    QCOMPARE(RetornaFormulario(WindowName::frmPedido), nullptr);
    outra->unload();
  }

  void descarregaFormulariosClosesDataAlsoWhenAWindowRefuses() {
    TestProgram p;
    p.openDatabase();
    rsDados.Open("SELECT * FROM TB_Usuario");
    auto* refusing = new Refusing;
    refusing->show();
    auto* plain = new Form(WindowName::frmMensagem);
    plain->show();
    // The plain form is unloaded, and the refusing one stays registered but hidden. The recordset
    // and the connection are closed all the same.
    DescarregaFormularios();
    QCOMPARE(RetornaFormulario(WindowName::frmMensagem), nullptr);
    QCOMPARE(RetornaFormulario(WindowName::frmInformacoes), refusing);
    QVERIFY(!refusing->isVisible());
    QCOMPARE(rsDados.State(), 0);
    QVERIFY(!cnBanco().isOpen());
    // The refusing form was never unloaded, so the test deletes it itself.
    delete refusing;
  }

  // The four rows where the file cannot be opened share one box style and first line; the locked
  // row expects another style and the in-use text.
  void openFailuresReachTheErrorReporter_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("missing file") << "missing" << 16 << QString::fromUtf8("O programa não pode executar essa ação.");
    QTest::newRow("missing folder") << "folder" << 16 << QString::fromUtf8("O programa não pode executar essa ação.");
    QTest::newRow("no trailing separator")
        << "glued" << 16 << QString::fromUtf8("O programa não pode executar essa ação.");
    QTest::newRow("not a database") << "garbage" << 16 << QString::fromUtf8("O programa não pode executar essa ação.");
    QTest::newRow("locked") << "locked" << 64 << "Banco de dados em uso por outro processo.";
  }
  void openFailuresReachTheErrorReporter() {
    QFETCH(QString, kind);
    QFETCH(int, style);
    QFETCH(QString, firstLine);
    TestProgram p;
    QSqlDatabase locker;
    if (kind == "missing") QFile::remove(p.databaseFile());
    // A folder path that ends in a separator but does not exist.
    if (kind == "folder") strCaminhoBanco = p.folder() + "/nada/";
    // A folder path with no trailing separator; the box must still name the file that was tried.
    if (kind == "glued") strCaminhoBanco = p.folder() + "/DB";
    if (kind == "garbage") {
      QFile f(p.databaseFile());
      QVERIFY(f.open(QIODevice::WriteOnly));
      // 8192 bytes of z are no SQLite header, so the file opens as not a database.
      f.write(QByteArray(8192, 'z'));
    }
    if (kind == "locked") {
      locker = openSqlite("locker", p.databaseFile());
      // An exclusive transaction that has written holds the lock, so AbreConexao meets a database
      // in use.
      QVERIFY(QSqlQuery(locker).exec("BEGIN EXCLUSIVE"));
      QVERIFY(QSqlQuery(locker).exec("INSERT INTO TB_Categoria (cat_ID) VALUES (1)"));
    }
    const auto box = boxOf([] { AbreConexao(); });
    QCOMPARE(box.style, style);
    QVERIFY2(box.text.startsWith(firstLine), qPrintable(box.text));
    // The cause names the file that was tried.
    if (kind != "locked") QVERIFY2(box.text.contains(caminhoArquivoBanco()), qPrintable(box.text));
    QVERIFY(!cnBanco().isOpen());
    if (kind == "missing") QVERIFY(!QFile::exists(p.databaseFile()));  // never created by the open
    // locker is valid only in the locked row; rolling back releases the lock before it closes.
    if (locker.isValid()) {
      QSqlQuery(locker).exec("ROLLBACK");
      locker.close();
    }
  }

  void lockedWriteShowsTheInUseBoxAndLeavesData() {
    TestProgram p;
    p.openDatabase();
    QSqlDatabase locker = openSqlite("locker2", p.databaseFile());
    // BEGIN IMMEDIATE takes the write lock without writing, so the program's insert meets the
    // lock.
    QVERIFY(QSqlQuery(locker).exec("BEGIN IMMEDIATE"));
    const auto box = boxOf([] {
      Transaction t;
      Executa("INSERT INTO TB_Categoria (cat_ID, cat_Categoria) VALUES (1, 'X')");
      t.commit();
    });
    QCOMPARE(box.title, QStringLiteral("Aviso"));
    QCOMPARE(box.text, QStringLiteral("Banco de dados em uso por outro processo.\r\n"
                                      "Clique em \"SALVAR ou FINALIZAR\" novamente."));
    QSqlQuery(locker).exec("ROLLBACK");
    locker.close();
    // Pressing again succeeds once the other process let go.
    Transaction t;
    Executa("INSERT INTO TB_Categoria (cat_ID, cat_Categoria) VALUES (1, 'X')");
    t.commit();
  }

  // Saving while another program holds the database waits for its lock:
  // meanwhile the wait cursor shows, and it goes once the save is done.
  void waitingForAnotherProgramsLockShowsTheWaitCursor() {
    TestProgram p;
    // runMain starts the whole program, so the category form and its wait cursor are real.
    QVERIFY(p.runMain());
    // The guard restores the earlier busy timeout whether the test passes or fails.
    const auto volta = qScopeGuard([busy = busyTimeout()] { setBusyTimeout(busy); });
    // A 60-second wait keeps the save waiting well past the moment the other thread sees the wait
    // cursor.
    setBusyTimeout(60000);
    p.openDatabase();
    auto* f = qobject_cast<RegisterForm*>(FormRegistry::instance(WindowName::frmCategoria));
    QVERIFY(f);
    f->show();
    QTest::mouseClick(f->btnIncluir, Qt::LeftButton);
    typeText(f->findChild<QLineEdit*>(QStringLiteral("txtCategoria")), QStringLiteral("BEBIDAS"));

    // The other program lets go once the cursor says the program waits, or
    // after half a minute. It reads the cursor from its own thread while
    // the screen's thread is held by the wait.
    std::atomic<bool> travou{false};
    std::atomic<bool> viu{false};
    // A plain SQLite connection in a second thread holds the write lock while this thread is held
    // by the save.
    std::thread outro([&, file = QFile::encodeName(p.databaseFile())] {
      sqlite3* db = nullptr;
      sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
      sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      // Set only after BEGIN IMMEDIATE, so the click below happens only once the lock is held.
      travou = true;
      QElapsedTimer t;
      t.start();
      // Polls every 2 ms until it has seen the wait cursor, or for 30 seconds at most, then
      // releases the lock.
      while (!viu && t.elapsed() < 30000) {
        const QCursor* c = QGuiApplication::overrideCursor();
        if (c && c->shape() == Qt::WaitCursor)
          viu = true;
        else
          sqlite3_sleep(2);
      }
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(db);
    });
    while (!travou) std::this_thread::yield();
    // The click does not return until the save is done, which happens after the other thread rolls
    // back.
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    outro.join();
    QVERIFY(viu);
    QTRY_VERIFY(!QGuiApplication::overrideCursor());
    // The save went through once the lock was released: exactly one BEBIDAS row.
    QCOMPARE(ValorUnico("SELECT count(*) FROM TB_Categoria WHERE cat_Categoria = 'BEBIDAS'").toInt(), 1);
  }

  void hostedConnectionToAClosedPortFailsQuietly() {
    TestProgram p;
    QElapsedTimer timer;
    timer.start();
    // The hosted connection must fail within 30 seconds and raise no box.
    QVERIFY(!AbreConexaoServidor());  // the default settings name a server that is not there
    QVERIFY(timer.elapsed() < 30000);
    QVERIFY(MessageBox::shown().isEmpty());
  }
};

FRUMENTO_TEST_MAIN(TstDados)
#include "tst_dados.moc"
