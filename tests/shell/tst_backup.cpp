/*
 * Drives the backup window end to end inside a TestProgram, covering backups to a chosen folder,
 * restores from a chosen file, and failures that must leave the database and settings untouched.
 * Dialogs are scripted: file names and answers are queued before a click, and the boxes shown are
 * collected with takeShown after it. Clock is fixed so that the stored date and time are
 * predictable. Other processes hold the database lock or are killed midway, which tests waiting,
 * progress windows and cleanup after a crash. init clears the boxes and settings before every test
 * so that no result depends on test order.
 */
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>
#include <optional>

#include "core/Dados.h"
#include "platform/Clock.h"
#include "platform/FileDialog.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "shell/FrmBackup.h"
#include "tests/common/Balcao.h"
#include "tests/common/CopiaTeste.h"
#include "tests/common/DiscoPequeno.h"
#include "tests/common/PassoModal.h"
#include "tests/common/TestSupport.h"
#include "tests/shell/ContaPinturas.h"

namespace {
// Fetches the window from the registry and shows it; callers keep it in a QPointer because the
// tests expect a finished backup or restore to destroy the window, which nulls the pointer.
FrmBackup* openBackup() {
  auto* f = qobject_cast<FrmBackup*>(FormRegistry::instance(WindowName::frmBackup));
  f->show();
  return f;
}

// Reads category names in cat_ID order and joins them with commas, so rows 1 ANTES and 2 NOVA give
// "ANTES,NOVA"; the connection defaults to the program's main one.
QString categories(const QString& connection = kCnBanco) {
  QStringList out;
  rsDados2.Open(QStringLiteral("SELECT cat_Categoria FROM TB_Categoria ORDER BY cat_ID"), {}, connection);
  for (; !rsDados2.eof(); rsDados2.MoveNext()) out << rsDados2.text(QStringLiteral("cat_Categoria"));
  rsDados2.Close();
  return out.join(u',');
}

// Same organisation and application names as those cleared in init, so reads see what the program
// wrote.
QSettings store() { return QSettings(QStringLiteral("Frumento"), QStringLiteral("Frumento")); }
}  // namespace

class TstBackup : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    MessageBox::clear();
    // Without this, a BackupPath left by an earlier test would change the first window texts and
    // the failure checks.
    QSettings(QStringLiteral("Frumento"), QStringLiteral("Frumento")).clear();
  }

  void withoutAnEarlierBackup() {
    TestProgram p;
    FrmBackup* f = openBackup();
    QCOMPARE(f->windowTitle(), QString::fromUtf8("Cópia de Segurança"));
    // With no stored backup the labels show placeholders, the time and date being a single space.
    QCOMPARE(f->lbl_destino->text(), QStringLiteral("Nenhum backup feito anteriormente"));
    QCOMPARE(f->lbl_ultimaData->text(), QStringLiteral(" "));
    QCOMPARE(f->lbl_ultimaHora->text(), QStringLiteral(" "));
    QCOMPARE(f->lbl_Status->text(),
             QString::fromUtf8("Selecione o caminho de destino e pressione o botão : Inicia Backup"));
  }

  // A backup killed midway leaves its temporary, as large as the database,
  // hidden in the folder the user chose: the next start removes it.
  void startRemovesWhatAKilledBackupLeft() {
    TestProgram p;
    lastro(p.databaseFile(), 150);
    QTemporaryDir escolhida;
    // Hidden here means a name starting with a dot, which is how the copy's temporary appears in
    // the chosen folder.
    const auto ocultos = [&] {
      return QDir(escolhida.path()).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\."));
    };
    QStringList restos;
    // Up to five attempts: if the other process finished its copy before the kill, nothing is left
    // over, and it tries again.
    for (int tentativa = 0; tentativa < 5 && restos.isEmpty(); ++tentativa) {
      Balcao outro(p.databaseFile(), 2000);
      outro.envia(QStringLiteral("backup ") + escolhida.path() + QStringLiteral(" 50"));
      // Killed while a copy is being written (unless it just ended: then again).
      QTRY_VERIFY_WITH_TIMEOUT(!ocultos().isEmpty(), 30000);
      outro.processo().kill();
      outro.processo().waitForFinished();
      restos = ocultos();
    }
    QVERIFY(!restos.isEmpty());
    // Starting the program again must remove the leftover from the chosen folder.
    QVERIFY(p.runMain());
    QCOMPARE(ocultos(), QStringList());
  }

  void backupAndRestoreRoundTrip_data() {
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    // The rows check the 12-hour text at both ends: 00:30:09 becomes 12:30:09 AM and 12:00:00
    // becomes 12:00:00 PM, and the date takes a two-digit day, a Portuguese month abbreviation and
    // the year.
    QTest::newRow("afternoon") << QDateTime(QDate(2024, 1, 5), QTime(15, 4, 5)) << "05, jan, 2024"
                               << "03:04:05 PM";
    QTest::newRow("after midnight") << QDateTime(QDate(2023, 12, 31), QTime(0, 30, 9)) << "31, dez, 2023"
                                    << "12:30:09 AM";
    QTest::newRow("noon") << QDateTime(QDate(2024, 5, 9), QTime(12, 0, 0)) << "09, mai, 2024"
                          << "12:00:00 PM";
  }
  void backupAndRestoreRoundTrip() {
    QFETCH(QDateTime, at);
    QFETCH(QString, date);
    QFETCH(QString, time);
    TestProgram p;
    p.openDatabase();
    // This row is what the backup must carry and the restore must bring back.
    Executa("INSERT INTO TB_Categoria (cat_ID, cat_Categoria) VALUES (1, 'ANTES')");
    // A fixed clock makes the stored BackupDate and BackupTime equal the row's expected text.
    Clock::setFixed(at);
    QTemporaryDir destination;

    // Backup into a chosen folder; an older copy there is replaced.
    writeFile(destination.filePath("Frumento.mdb"), "older copy");
    QPointer<FrmBackup> f = openBackup();
    // The Browse button takes the queued folder as if chosen by the user and puts it in Dir1.
    FileDialog::setNextFileName(destination.path());
    QTest::mouseClick(f->btnProcurar, Qt::LeftButton);
    QCOMPARE(f->Dir1->text(), destination.path());
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    auto boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, QStringLiteral("Todos os dados foram Copiados com Sucesso"));
    QCOMPARE(boxes[0].style, 64);
    QCOMPARE(boxes[0].title, QStringLiteral("Backup"));
    QTRY_VERIFY(!f);
    const QString backup = destination.filePath("Frumento.mdb");
    // The stored path is the copied file inside the folder, not the folder itself.
    QCOMPARE(store().value("Settings/BackupPath").toString(), backup);
    QCOMPARE(store().value("Settings/BackupDate").toString(), date);
    QCOMPARE(store().value("Settings/BackupTime").toString(), time);

    // The database changes after the backup.
    Executa("DELETE FROM TB_Categoria");
    Executa("INSERT INTO TB_Categoria (cat_ID, cat_Categoria) VALUES (2, 'DEPOIS')");

    // The window shows the last backup and restores it.
    f = openBackup();
    QCOMPARE(f->lbl_destino->text(), backup);
    QCOMPARE(f->lbl_ultimaData->text(), date);
    QCOMPARE(f->lbl_ultimaHora->text(), time);
    QCOMPARE(f->Dir1->text(), destination.path());
    Clock::setFixed(at.addDays(3));
    FileDialog::setNextFileName(backup);
    // Yes answers the confirmation, so the success text is the second box.
    MessageBox::setNextAnswer(MessageBox::Yes);
    QTest::mouseClick(f->btnRestaurar, Qt::LeftButton);
    boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[0].style, 36);  // asked first
    QCOMPARE(boxes[1].text, QStringLiteral("Backup restaurado com sucesso!!!\r\n\r\nDetalhes do ultimo Backup:\r\n"
                                           "Local do Backup: ") +
                                backup + QStringLiteral("\r\nHora do Backup: ") + time + QStringLiteral("\r\n"));
    QCOMPARE(boxes[1].style, 64);
    QCOMPARE(boxes[1].title, QStringLiteral("Frumento"));
    QTRY_VERIFY(!f);

    // Both connections are open again, on the restored database.
    QVERIFY(cnBanco().isOpen());
    QVERIFY(cnAuxiliar().isOpen());
    QCOMPARE(categories(), QStringLiteral("ANTES"));
    QCOMPARE(categories(kCnAuxiliar), QStringLiteral("ANTES"));
    // The database as it was before is kept beside it.
    const QString kept = p.folder() + QStringLiteral("/DB/Frumento_anterior.mdb");
    // A separate named connection reads the kept file; it is closed and removed afterwards so the
    // name is free and the file released.
    openSqlite(QStringLiteral("anterior"), kept);
    QCOMPARE(categories(QStringLiteral("anterior")), QStringLiteral("DEPOIS"));
    QSqlDatabase::database(QStringLiteral("anterior"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("anterior"));
  }

  void restoreRefusesWhatIsNotADatabaseOfThisProgram_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("text file") << "text";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("database of another schema") << "schema";
    QTest::newRow("damaged database") << "damaged";
    QTest::newRow("missing file") << "missing";
  }
  void restoreRefusesWhatIsNotADatabaseOfThisProgram() {
    QFETCH(QString, kind);
    TestProgram p;
    p.openDatabase();
    Executa("INSERT INTO TB_Categoria (cat_ID, cat_Categoria) VALUES (1, 'ATUAL')");
    // Three hundred client rows make the database span many pages, which the damaged row needs,
    // since it asserts more than sixteen 4096-byte pages.
    Executa(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
        "INSERT INTO TB_Cliente (cli_Telefone, cli_Nome) SELECT 30000000 + i, 'CLIENTE DE NOME LONGO' FROM n");
    QTemporaryDir dir;
    const QString chosen = dir.filePath("Escolhido.mdb");
    // A text file that starts with SQL text but has no database header.
    if (kind == "text") writeFile(chosen, "CREATE TABLE TB_Cliente (x);\nnot a database\n");
    if (kind == "empty") writeFile(chosen, {});
    if (kind == "schema") {
      sqlite3* db = nullptr;
      // A real SQLite file whose table names look like the program's but whose schema is
      // different.
      sqlite3_open(QFile::encodeName(chosen).constData(), &db);
      sqlite3_exec(db, "CREATE TABLE TB_Cliente (x); CREATE TABLE TB_Pedido (y);", nullptr, nullptr, nullptr);
      sqlite3_close(db);
    }
    if (kind == "damaged") {
      QByteArray bytes = bytesOf(p.databaseFile());
      QVERIFY(bytes.size() > 16 * 4096);
      // One 4096-byte block three blocks from the end is overwritten with filler bytes, so the
      // header stays valid while the contents are corrupt.
      bytes.replace(bytes.size() - 3 * 4096, 4096, QByteArray(4096, '\xA5'));
      writeFile(chosen, bytes);
    }
    // Captured to prove the database file is byte-for-byte unchanged after the refusal.
    const QByteArray before = bytesOf(p.databaseFile());
    QPointer<FrmBackup> f = openBackup();
    FileDialog::setNextFileName(chosen);
    MessageBox::setNextAnswer(MessageBox::Yes);
    QTest::mouseClick(f->btnRestaurar, Qt::LeftButton);
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 1);
    // All five kinds give this same single box, and the window stays open.
    QCOMPARE(boxes[0].text, QStringLiteral("Arquivo suportado *.mdb. "));
    QCOMPARE(boxes[0].style, 64);
    QCOMPARE(boxes[0].title, QStringLiteral("Backup"));
    QVERIFY(f);
    QCOMPARE(bytesOf(p.databaseFile()), before);
    QVERIFY(cnBanco().isOpen());
    QCOMPARE(categories(), QStringLiteral("ATUAL"));
    // Nothing was put aside or left beside the database (the journal stays between writes).
    QStringList files = QDir(p.folder() + "/DB").entryList(QDir::Files | QDir::Hidden);
    files.removeAll(QStringLiteral("Frumento.mdb-journal"));
    QCOMPARE(files, QStringList{"Frumento.mdb"});
  }

  void restoreThatReplacesNothing_data() {
    QTest::addColumn<QString>("chosen");  // empty: the dialog was cancelled
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::newRow("dialog cancelled") << "" << int(MessageBox::No) << true;
    QTest::newRow("answer No") << "backup" << int(MessageBox::No) << false;
  }
  void restoreThatReplacesNothing() {
    QFETCH(QString, chosen);
    QFETCH(int, answer);
    QFETCH(bool, closes);
    TestProgram p;
    p.openDatabase();
    QTemporaryDir dir;
    const QString backup = dir.filePath("Frumento.mdb");
    // The copy is taken before ATUAL is inserted, so any restore would drop ATUAL, and ATUAL still
    // present proves that nothing was replaced.
    QVERIFY(QFile::copy(p.databaseFile(), backup));
    Executa("INSERT INTO TB_Categoria (cat_ID, cat_Categoria) VALUES (1, 'ATUAL')");
    QPointer<FrmBackup> f = openBackup();
    FileDialog::setNextFileName(chosen.isEmpty() ? QString() : backup);
    if (!chosen.isEmpty()) MessageBox::setNextAnswer(answer);  // a cancelled dialog asks nothing
    QTest::mouseClick(f->btnRestaurar, Qt::LeftButton);
    const auto boxes = MessageBox::takeShown();
    // A cancelled dialog shows no box at all, and a No answer shows only the question.
    QCOMPARE(boxes.size(), chosen.isEmpty() ? 0 : 1);  // at most the question
    if (closes)
      QTRY_VERIFY(!f);
    else
      QVERIFY(f && f->isVisible());
    QCOMPARE(categories(), QStringLiteral("ATUAL"));
  }

  // A full disk (a small memory disk of the test's own, filled up) is said
  // in words, without the name of the copy's hidden temporary.
  void backupFailureShowsTheErrorAndKeepsTheSettings_data() {
    QTest::addColumn<QString>("folder");  // relative to the program folder
    QTest::addColumn<bool>("full");
    QTest::addColumn<QString>("error");  // the box's text starts so; %1: the folder
    // The destination is relative to the program folder, so the DB row points the backup at the
    // folder holding the database itself.
    QTest::newRow("missing folder") << "no such folder" << false << "76 - ";
    QTest::newRow("the database's own folder") << "DB" << false << "75 - ";
    QTest::newRow("a full disk") << "cheio" << true
                                 << "61 - Disco cheio: não há espaço para gravar a cópia em %1. Nada foi gravado.\r\n"
                                    "Libere espaço no disco e tente novamente.";
  }
  void backupFailureShowsTheErrorAndKeepsTheSettings() {
    QFETCH(QString, folder);
    QFETCH(bool, full);
    QFETCH(QString, error);
    TestProgram p;
    p.openDatabase();
    Executa("INSERT INTO TB_Categoria (cat_ID, cat_Categoria) VALUES (1, 'ATUAL')");
    const QByteArray before = bytesOf(p.databaseFile());
    const QString destino = p.folder() + u'/' + folder;
    std::optional<SmallDisk> disco;
    if (full) {
      // The small disk is mounted at the destination; when it cannot be set up, why says the
      // reason and the test stops.
      disco.emplace(destino, true);
      QVERIFY2(disco->ready, qPrintable(disco->why));
      // The file enche fills the disk so that the copy cannot be written.
      QVERIFY(SmallDisk::fill(destino + QStringLiteral("/enche")));
      // The expected text holds the full destination path in place of %1.
      error = error.arg(destino);
    }
    QPointer<FrmBackup> f = openBackup();
    f->Dir1->setText(destino);
    QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.startsWith(error), qPrintable(boxes[0].text));
    QVERIFY2(!boxes[0].text.contains(QStringLiteral(".Frumento.mdb.")), qPrintable(boxes[0].text));
    if (full)
      QCOMPARE(QDir(destino).entryList(QDir::Files | QDir::Hidden | QDir::System),
               QStringList{QStringLiteral("enche")});
    QCOMPARE(boxes[0].style, 0);
    QCOMPARE(boxes[0].title, QStringLiteral("Frumento"));
    QVERIFY(f && f->isVisible());
    // A failed backup records no path, so the window would still show no earlier backup.
    QVERIFY(!store().contains("Settings/BackupPath"));
    QCOMPARE(bytesOf(p.databaseFile()), before);
    // Writing after the failure, then reading through a fresh connection, shows that the program
    // still writes the same file in place.
    Executa("INSERT INTO TB_Categoria (cat_ID, cat_Categoria) VALUES (2, 'AINDA')");
    // The program's connections still write the file in place.
    openSqlite(QStringLiteral("novo"), p.databaseFile());
    QCOMPARE(categories(QStringLiteral("novo")), QStringLiteral("ATUAL,AINDA"));
    QSqlDatabase::database(QStringLiteral("novo"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("novo"));
  }

  // Another counter that holds the database's write lock the whole time:
  // the window says the database is in use, and nothing is replaced.
  void restoreWhileAnotherCounterHoldsTheDatabase() {
    TestProgram p;
    p.openDatabase();
    Executa("INSERT INTO TB_Categoria (cat_ID, cat_Categoria) VALUES (1, 'ANTES')");
    QTemporaryDir dir;
    const QString backup = dir.filePath("Frumento.mdb");
    QVERIFY(QFile::copy(p.databaseFile(), backup));
    Executa("UPDATE TB_Categoria SET cat_Categoria = 'DEPOIS'");
    Balcao outro(p.databaseFile(), 2000);
    // The other process takes and holds the write lock until it is told to let go.
    QCOMPARE(outro.comando(QStringLiteral("trava")), QStringLiteral("ok"));
    // A short busy timeout makes the restore give up quickly while the lock is held; it is raised
    // again right after the click.
    setBusyTimeout(300);
    QPointer<FrmBackup> f = openBackup();
    FileDialog::setNextFileName(backup);
    MessageBox::setNextAnswer(MessageBox::Yes);
    QTest::mouseClick(f->btnRestaurar, Qt::LeftButton);
    setBusyTimeout(5000);
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[1].text, QString::fromUtf8("Banco de dados em uso por outro processo.\r\n"
                                              "Nenhum dado foi restaurado; tente novamente."));
    QCOMPARE(boxes[1].style, 64);
    QCOMPARE(boxes[1].title, QStringLiteral("Backup"));
    QVERIFY(f && f->isVisible());
    QCOMPARE(outro.comando(QStringLiteral("solta")), QStringLiteral("ok"));
    QCOMPARE(categories(), QStringLiteral("DEPOIS"));
    // The restore goes through once the other counter lets go, and reaches it.
    FileDialog::setNextFileName(backup);
    MessageBox::setNextAnswer(MessageBox::Yes);
    QTest::mouseClick(f->btnRestaurar, Qt::LeftButton);
    QCOMPARE(MessageBox::takeShown().size(), 2);
    // The other process reads the restored value through its own connection, and its insert
    // becomes visible to the program.
    QCOMPARE(outro.comando(QStringLiteral("le")), QStringLiteral("ANTES"));
    QCOMPARE(outro.comando(QStringLiteral("insere NOVA")), QStringLiteral("ok"));
    QCOMPARE(categories(), QStringLiteral("ANTES,NOVA"));
  }

  // On a large database beside counters that go on storing orders, a
  // backup or a restore takes seconds: it runs under a window of its own
  // whose bar goes to its end, and the program keeps painting meanwhile.
  // Another counter holds the database, so the copy waits under that
  // window until the test lets it go.
  void longCopiesRunUnderTheirOwnWindow_data() {
    QTest::addColumn<bool>("restaurar");
    QTest::addColumn<QString>("janela");
    QTest::addColumn<QString>("texto");
    QTest::newRow("backup") << false << "frmCopiaBackup"
                            << "Copiando o banco de dados para a pasta escolhida. Aguarde...";
    QTest::newRow("restore") << true << "frmRestauracao"
                             << "Restaurando o banco de dados. Aguarde...";
  }
  void longCopiesRunUnderTheirOwnWindow() {
    QFETCH(bool, restaurar);
    QFETCH(QString, janela);
    QFETCH(QString, texto);
    TestProgram p;
    p.openDatabase();
    Executa("INSERT INTO TB_Categoria (cat_ID, cat_Categoria) VALUES (1, 'COPIADA')");
    QTemporaryDir pasta;
    const QString copia = pasta.filePath(QStringLiteral("Frumento.mdb"));
    QVERIFY(QFile::copy(p.databaseFile(), copia));
    Executa("UPDATE TB_Categoria SET cat_Categoria = 'ATUAL'");
    QPointer<FrmBackup> f = openBackup();
    f->Dir1->setText(pasta.path());

    auto outro = std::make_unique<BancoPreso>(p.databaseFile(), 30000);
    QVERIFY(outro->preso());
    // Releasing the holder through a scope guard inside the callback lets the copy go on even when
    // a check fails and returns early from the callback.
    const auto solta = [&outro] { outro->solta(); };
    bool visto = false;
    QList<int> valores;
    // The callback receives the progress dialog named by the row while the copy waits on the held
    // database.
    naJanela<QProgressDialog>(this, janela, [&](QProgressDialog* w) {
      const auto guarda = qScopeGuard(solta);
      QVERIFY(w->isVisible());
      QVERIFY(w->isModal());
      QCOMPARE(w->labelText(), texto);
      // Every value the bar takes is recorded, so the test can check later that the last one is
      // the maximum.
      QCOMPARE(w->maximum(), 1000);
      connect(w->findChild<QProgressBar*>(), &QProgressBar::valueChanged, this, [&valores](int v) { valores << v; });
      // Both the copy's window and the backup window paint while the copy waits.
      int nossa = 0, dona = 0;
      ContaPinturas contaNossa(w, &nossa);
      ContaPinturas contaDona(f, &dona);
      w->update();
      f->update();
      // Both counters rising means that events are still processed while the copy runs.
      QTRY_VERIFY(nossa > 0 && dona > 0);
      visto = true;
    });
    if (restaurar) {
      FileDialog::setNextFileName(copia);
      MessageBox::setNextAnswer(MessageBox::Yes);
      QTest::mouseClick(f->btnRestaurar, Qt::LeftButton);
    } else {
      QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
    }
    // Drops the other holder before the results are checked.
    outro.reset();
    QVERIFY(visto);
    QVERIFY(!valores.isEmpty());
    QCOMPARE(valores.last(), 1000);
    const QStringList caixas = textos(MessageBox::takeShown());
    QVERIFY2(caixas.last().startsWith(restaurar ? QStringLiteral("Backup restaurado com sucesso!!!")
                                                : QStringLiteral("Todos os dados foram Copiados com Sucesso")),
             qPrintable(caixas.join(u'|')));
    QTRY_VERIFY(!f);
    // No progress window of this name may stay visible once the work is done.
    for (QWidget* t : QApplication::topLevelWidgets()) QVERIFY(!(t->objectName() == janela && t->isVisible()));
    AbreConexao();
    // A restore brings back COPIADA; a backup leaves ATUAL in place and must have copied ATUAL
    // into the chosen folder.
    QCOMPARE(categories(), restaurar ? QStringLiteral("COPIADA") : QStringLiteral("ATUAL"));
    if (!restaurar) {
      openSqlite(QStringLiteral("copia"), copia);
      QCOMPARE(categories(QStringLiteral("copia")), QStringLiteral("ATUAL"));
      QSqlDatabase::database(QStringLiteral("copia"), false).close();
      QSqlDatabase::removeDatabase(QStringLiteral("copia"));
    }
  }
};

FRUMENTO_TEST_MAIN(TstBackup)
#include "tst_backup.moc"
