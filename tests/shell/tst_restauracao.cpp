#include <sqlite3.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "core/CopiaBanco.h"
#include "core/Dados.h"
#include "core/Exportacao.h"
#include "core/SqliteFunctions.h"
#include "platform/FileDialog.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "shell/ExitSequence.h"
#include "shell/FrmBackup.h"
#include "tests/common/Balcao.h"
#include "tests/common/CopiaTeste.h"
#include "tests/common/TestSupport.h"

// What restores leave beside the database: each safety copy is as large as
// the database itself.

namespace {
FrmBackup* openBackup() {
  auto* f = qobject_cast<FrmBackup*>(FormRegistry::instance(WindowName::frmBackup));
  f->show();
  return f;
}

QString categoria(const QString& file) {
  openSqlite(QStringLiteral("ver"), file);
  const QString c =
      ValorUnico(QStringLiteral("SELECT cat_Categoria FROM TB_Categoria"), {}, QStringLiteral("ver")).toString();
  QSqlDatabase::database(QStringLiteral("ver"), false).close();
  QSqlDatabase::removeDatabase(QStringLiteral("ver"));
  return c;
}

// The database files of a folder, the SQLite journal left aside.
QStringList arquivos(const QString& folder) {
  QStringList l = QDir(folder).entryList(QDir::Files | QDir::Hidden);
  l.removeAll(QStringLiteral("Frumento.mdb-journal"));
  l.sort();
  return l;
}

// The test program run again as an export that is killed (as by kill -9)
// once its workbook's temporary exists, halfway through its rows.
constexpr char kExportaBanco[] = "FRUMENTO_EXPORTA_BANCO";
constexpr char kExportaPasta[] = "FRUMENTO_EXPORTA_PASTA";

void morreNaQuartaLinha(sqlite3_context* ctx, int, sqlite3_value** v) {
  if (sqlite3_value_int(v[0]) >= 4) ::raise(SIGKILL);
  sqlite3_result_int(ctx, sqlite3_value_int(v[0]));
}

int exportacaoMorta() {
  const QString conexao = QStringLiteral("exportacao");
  openSqlite(conexao, qEnvironmentVariable(kExportaBanco));
  sqlite3_create_function(sqliteHandle(QSqlDatabase::database(conexao)), "morre", 1, SQLITE_UTF8, nullptr,
                          morreNaQuartaLinha, nullptr, nullptr);
  DefinicaoExportacao d = exportacaoPedido();
  d.tabelas = QStringLiteral("TB_Categoria");
  d.filtro.clear();
  d.ordem = QStringLiteral("cat_ID");
  d.colunas = {{QStringLiteral("cat_ID"), QStringLiteral("morre(cat_ID)"), TipoCelula::Inteiro}};
  d.chave = 0;
  exportaPlanilha(d, {}, conexao, qEnvironmentVariable(kExportaPasta));
  return 0;  // never reached
}

// Restores `arquivo` through the open window, answering Yes; the boxes shown.
QList<MessageBox::Shown> clicaRestaurar(FrmBackup* f, const QString& arquivo) {
  FileDialog::setNextFileName(arquivo);
  MessageBox::setNextAnswer(MessageBox::Yes);
  QTest::mouseClick(f->btnRestaurar, Qt::LeftButton);
  return MessageBox::takeShown();
}

// Restores through the window; the texts of the boxes shown.
QStringList restaura(const QString& arquivo) {
  QPointer<FrmBackup> f = openBackup();
  const QStringList t = textos(clicaRestaurar(f, arquivo));
  if (f) f->close();
  return t;
}

// While it lives, no file of this process may grow past `bytes`: a write
// beyond that fails with "File too large", as on a disk that filled up.
class LimiteArquivo {
 public:
  explicit LimiteArquivo(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_antes);
    m_sinal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit r = m_antes;
    r.rlim_cur = bytes;
    if (setrlimit(RLIMIT_FSIZE, &r) != 0) qFatal("setrlimit: %s", std::strerror(errno));
  }
  ~LimiteArquivo() {
    setrlimit(RLIMIT_FSIZE, &m_antes);
    std::signal(SIGXFSZ, m_sinal);
  }
  LimiteArquivo(const LimiteArquivo&) = delete;
  LimiteArquivo& operator=(const LimiteArquivo&) = delete;

 private:
  rlimit m_antes{};
  void (*m_sinal)(int) = nullptr;
};

// A database of the program with one category and some megabytes of rows.
void banco(const QString& file, const QString& categoria, int megabytes) {
  QVERIFY(CopiaBanco::verifica(file).isEmpty());
  openSqlite(QStringLiteral("novo"), file);
  Executa(QStringLiteral("DELETE FROM TB_Categoria"), {}, QStringLiteral("novo"));
  Executa(QStringLiteral("INSERT INTO TB_Categoria (cat_ID, cat_Categoria) VALUES (1, ?)"), {categoria},
          QStringLiteral("novo"));
  QSqlDatabase::database(QStringLiteral("novo"), false).close();
  QSqlDatabase::removeDatabase(QStringLiteral("novo"));
  if (megabytes) lastro(file, megabytes);
}

}  // namespace

class TstRestauracao : public QObject {
  Q_OBJECT
 private slots:
  void init() { MessageBox::clear(); }
  void cleanup() {
    setBusyTimeout(5000);
    for (QWidget* w : FormRegistry::openForms()) w->close();
  }

  // Only the database before the last restore is kept, and a restore that
  // is refused keeps nothing and leaves that one as it was.
  void oneSafetyCopyOfTheLastRestore() {
    TestProgram p;
    p.openDatabase();
    const QString db = QFileInfo(p.databaseFile()).absolutePath();
    QTemporaryDir dir;
    Executa(QStringLiteral("INSERT INTO TB_Categoria (cat_ID, cat_Categoria) VALUES (1, 'UM')"));
    const QString um = dir.filePath(QStringLiteral("um.mdb"));
    QVERIFY(QFile::copy(p.databaseFile(), um));
    Executa(QStringLiteral("UPDATE TB_Categoria SET cat_Categoria = 'DOIS'"));
    const QString dois = dir.filePath(QStringLiteral("dois.mdb"));
    QVERIFY(QFile::copy(p.databaseFile(), dois));
    Executa(QStringLiteral("UPDATE TB_Categoria SET cat_Categoria = 'TRES'"));

    QCOMPARE(restaura(um).value(1).left(32), QStringLiteral("Backup restaurado com sucesso!!!"));
    QCOMPARE(restaura(dois).value(1).left(32), QStringLiteral("Backup restaurado com sucesso!!!"));
    QCOMPARE(arquivos(db), (QStringList{QStringLiteral("Frumento.mdb"), QStringLiteral("Frumento_anterior.mdb")}));
    QCOMPARE(categoria(p.databaseFile()), QStringLiteral("DOIS"));
    QCOMPARE(categoria(db + QStringLiteral("/Frumento_anterior.mdb")), QStringLiteral("UM"));

    // Another counter holds the database: refused.
    Balcao outro(p.databaseFile(), 2000);
    QCOMPARE(outro.comando(QStringLiteral("trava")), QStringLiteral("ok"));
    setBusyTimeout(300);
    QCOMPARE(restaura(um).value(1), QStringLiteral("Banco de dados em uso por outro processo.\r\n"
                                                   "Nenhum dado foi restaurado; tente novamente."));
    setBusyTimeout(5000);
    QCOMPARE(outro.comando(QStringLiteral("solta")), QStringLiteral("ok"));
    QCOMPARE(arquivos(db), (QStringList{QStringLiteral("Frumento.mdb"), QStringLiteral("Frumento_anterior.mdb")}));
    QCOMPARE(categoria(db + QStringLiteral("/Frumento_anterior.mdb")), QStringLiteral("UM"));
    QCOMPARE(categoria(p.databaseFile()), QStringLiteral("DOIS"));
  }

  // A safety copy that cannot take its name is kept beside the database
  // under another, and the restore, which was done, is reported as done.
  void safetyCopyThatCannotTakeItsNameIsKept_data() {
    QTest::addColumn<QStringList>("pastas");     // folders standing in the database's folder
    QTest::addColumn<QString>("guardadaAntes");  // a copy kept by an earlier restore
    QTest::addColumn<QString>("guardada");       // where the old data is kept
    QTest::newRow("a folder at its name")
        << QStringList{QStringLiteral("Frumento_anterior.mdb")} << QString() << "Frumento_anterior.guardada.mdb";
    QTest::newRow("an earlier kept copy stays")
        << QStringList{QStringLiteral("Frumento_anterior.mdb")} << "Frumento_anterior.guardada.mdb"
        << "Frumento_anterior.guardada.2.mdb";
    QTest::newRow("a folder at the kept name too")
        << QStringList{QStringLiteral("Frumento_anterior.mdb"), QStringLiteral("Frumento_anterior.guardada.mdb")}
        << QString() << "Frumento_anterior.guardada.2.mdb";
  }
  void safetyCopyThatCannotTakeItsNameIsKept() {
    QFETCH(QStringList, pastas);
    QFETCH(QString, guardadaAntes);
    QFETCH(QString, guardada);
    TestProgram p;
    p.openDatabase();
    const QString db = QFileInfo(p.databaseFile()).absolutePath();
    QTemporaryDir dir;
    const QString backup = dir.filePath(QStringLiteral("backup.mdb"));
    QVERIFY(QFile::copy(p.databaseFile(), backup));
    banco(backup, QStringLiteral("RESTAURADA"), 0);
    Executa(QStringLiteral("INSERT INTO TB_Categoria (cat_ID, cat_Categoria) VALUES (1, 'ATUAL')"));
    // rename() cannot put a file over a folder, whoever runs it.
    for (const QString& pasta : pastas) {
      QVERIFY(QDir(db).mkpath(pasta));
      writeFile(db + u'/' + pasta + QStringLiteral("/dentro"), "alheio");
    }
    if (!guardadaAntes.isEmpty()) writeFile(db + u'/' + guardadaAntes, "dados de antes");

    QPointer<FrmBackup> f = openBackup();
    const auto boxes = clicaRestaurar(f, backup);
    QCOMPARE(boxes.size(), 3);
    QVERIFY(boxes[1].text.startsWith(QStringLiteral("Backup restaurado com sucesso!!!\r\n")));
    QCOMPARE(boxes[2].text, QStringLiteral("Os dados anteriores à restauração foram guardados em:\r\n") + db + u'/' +
                                guardada + QStringLiteral("\r\n\r\nNão foi possível gravá-los em ") + db +
                                QStringLiteral("/Frumento_anterior.mdb: ") +
                                QString::fromLocal8Bit(std::strerror(EISDIR)));
    QCOMPARE(boxes[2].style, int(MessageBox::Exclamation));
    QCOMPARE(boxes[2].title, QStringLiteral("Backup"));
    QTRY_VERIFY(!f);

    QCOMPARE(categoria(p.databaseFile()), QStringLiteral("RESTAURADA"));
    QCOMPARE(categoria(db + u'/' + guardada), QStringLiteral("ATUAL"));
    if (!guardadaAntes.isEmpty()) QCOMPARE(bytesOf(db + u'/' + guardadaAntes), QByteArray("dados de antes"));
    for (const QString& pasta : pastas)
      QCOMPARE(bytesOf(db + u'/' + pasta + QStringLiteral("/dentro")), QByteArray("alheio"));
    // No temporary is left behind.
    QStringList esperados{QStringLiteral("Frumento.mdb"), guardada};
    if (!guardadaAntes.isEmpty()) esperados << guardadaAntes;
    esperados.sort();
    QCOMPARE(arquivos(db), esperados);
  }

  // A restore that fails says why, as the system gave it, and leaves the
  // database as it was. The files may not grow past a limit: the safety
  // copy, or the database that a larger backup would make grow, cannot be
  // written.
  void failedRestoreSaysWhy_data() {
    QTest::addColumn<int>("megabytesAtual");   // of the database
    QTest::addColumn<int>("megabytesBackup");  // of the chosen backup
    QTest::addColumn<int>("limite");           // in kilobytes
    QTest::addColumn<QString>("arquivo");      // the file whose write failed
    QTest::newRow("safety copy") << 3 << 0 << 1536 << ".Frumento_anterior.mdb.";
    QTest::newRow("database") << 0 << 4 << 2048 << "Frumento.mdb";
  }
  void failedRestoreSaysWhy() {
    QFETCH(int, megabytesAtual);
    QFETCH(int, megabytesBackup);
    QFETCH(int, limite);
    QFETCH(QString, arquivo);
    TestProgram p;
    const QString db = QFileInfo(p.databaseFile()).absolutePath();
    QTemporaryDir dir;
    const QString backup = dir.filePath(QStringLiteral("backup.mdb"));
    QVERIFY(QFile::copy(p.databaseFile(), backup));
    banco(backup, QStringLiteral("RESTAURADA"), megabytesBackup);
    banco(p.databaseFile(), QStringLiteral("ATUAL"), megabytesAtual);
    p.openDatabase();
    const QByteArray antes = bytesOf(p.databaseFile());
    QVERIFY(antes.size() > 1024 * 1024 * megabytesAtual);

    QPointer<FrmBackup> f = openBackup();
    QList<MessageBox::Shown> boxes;
    {
      LimiteArquivo limiteArquivo(rlim_t(limite) * 1024);
      boxes = clicaRestaurar(f, backup);
    }
    QCOMPARE(boxes.size(), 2);
    // "75 - <file>: File too large"
    const QString texto = boxes[1].text;
    QVERIFY2(texto.startsWith(QStringLiteral("75 - ") + db + u'/' + arquivo), qPrintable(texto));
    QVERIFY2(texto.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(texto));
    QCOMPARE(boxes[1].style, int(MessageBox::OkOnly));
    QVERIFY(f && f->isVisible());

    QVERIFY(cnBanco().isOpen());
    QCOMPARE(bytesOf(p.databaseFile()), antes);
    QCOMPARE(categoria(p.databaseFile()), QStringLiteral("ATUAL"));
    QCOMPARE(arquivos(db), QStringList{QStringLiteral("Frumento.mdb")});
  }

  // A restore killed during its safety copy leaves a temporary beside the
  // database; the next start removes it, as it does those of the exit copy,
  // and leaves those of running copies and other files alone.
  void staleTemporariesGoAtStart() {
    TestProgram p;
    const QString db = QFileInfo(p.databaseFile()).absolutePath();
    const QString saida = ExitSequence::pastaBackup();
    QVERIFY(QDir().mkpath(saida));
    const QString host = QSysInfo::machineHostName();
    const QString morto = QStringLiteral(".Frumento_anterior.mdb.%1@%2.Zz9yY8").arg(pidTerminado()).arg(host);
    const QString vivo =
        QStringLiteral(".Frumento_anterior.mdb.%1@%2.aB3dE6").arg(QCoreApplication::applicationPid()).arg(host);
    const QString mortoSaida = QStringLiteral(".Frumento.mdb.%1@%2.Qq1wW2").arg(pidTerminado()).arg(host);
    writeFile(db + u'/' + morto, "abandonado");
    writeFile(db + u'/' + vivo, "em curso");
    writeFile(db + QStringLiteral("/.outro"), "alheio");
    writeFile(saida + u'/' + mortoSaida, "abandonado");
    QVERIFY(p.runMain());
    QCOMPARE(arquivos(db), (QStringList{vivo, QStringLiteral(".outro"), QStringLiteral("Frumento.mdb")}));
    QVERIFY(!QFile::exists(saida + u'/' + mortoSaida));
    QDir(saida).removeRecursively();
  }

  // So does an export killed while it writes its workbook; the workbook of
  // the export before stays as it was.
  void aKilledExportsTemporaryGoesAtStart() {
    TestProgram p;
    p.openDatabase();
    for (int i = 1; i <= 6; ++i)
      Executa(QStringLiteral("INSERT INTO TB_Categoria (cat_ID, cat_Categoria) VALUES (?, ?)"),
              {i, QStringLiteral("C%1").arg(i)});
    const QString pasta = pastaExportacao();
    QVERIFY(QDir().mkpath(pasta));
    writeFile(pasta + QStringLiteral("/Pedidos.xlsx"), "a workbook of the export before");
    QProcess exportacao;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kExportaBanco), p.databaseFile());
    env.insert(QString::fromLatin1(kExportaPasta), pasta);
    exportacao.setProcessEnvironment(env);
    exportacao.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(processEnds(exportacao));
    QCOMPARE(exportacao.exitStatus(), QProcess::CrashExit);
    const QStringList deixados = QDir(pasta).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(deixados.size(), 2);
    QVERIFY2(deixados.filter(QRegularExpression(QStringLiteral("^\\.Pedidos\\.xlsx\\."))).size() == 1,
             qPrintable(deixados.join(u' ')));

    QVERIFY(p.runMain());
    QCOMPARE(QDir(pasta).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Pedidos.xlsx")});
    QCOMPARE(bytesOf(pasta + QStringLiteral("/Pedidos.xlsx")), QByteArray("a workbook of the export before"));
    QDir(pasta).removeRecursively();
  }
};

int main(int argc, char** argv) {
  initTestEnvironment();
  QApplication app(argc, argv);
  if (qEnvironmentVariableIsSet(kExportaBanco)) return exportacaoMorta();
  TstRestauracao tc;
  QTEST_SET_MAIN_SOURCE_PATH
  return finishTests(QTest::qExec(&tc, argc, argv));
}
#include "tst_restauracao.moc"
