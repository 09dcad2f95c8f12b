/*
 * Checks that the program's own settings folder, the backup folder and the database copies it
 * writes come out with owner-only modes (0700 for folders, 0600 for files). init clears the umask
 * so nothing is masked and deletes both folders, which means any restricted mode seen afterwards
 * was set by the code under test; cleanup restores the umask and closes every registered form.
 * Each data row reaches the files by a different route: program start, saving the hosted-database
 * login, the exit copy, the backup window's copy and the restore's safety copy.
 */
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>

#include "core/Dados.h"
#include "core/ServidorConfig.h"
#include "platform/FileDialog.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "shell/ExitSequence.h"
#include "shell/FrmBackup.h"
#include "tests/common/TestSupport.h"

// The folders that hold the hosted database's login or copies of the
// database, and the copies themselves, are their owner's alone, whatever
// the umask: under umask 000 another local account could otherwise replace
// Servidor.ini and send the online copy elsewhere, or read every client.

namespace {
// The permission bits of a file or folder; -1 when it is not there.
int modo(const QString& caminho) {
  // Zero-initialised so that no field is read uninitialised; stat follows symbolic links, so a
  // link is judged by what it points at.
  struct stat st {};
  if (::stat(QFile::encodeName(caminho).constData(), &st) != 0) return -1;
  // The 07777 mask keeps the permission bits plus setuid, setgid and sticky, and drops the
  // file-type bits, so a private folder compares as 0700 rather than 040700.
  return int(st.st_mode & 07777);
}

QString pastaPessoal() {
  // Same path that init deletes, so each row starts without the folder and has to create it
  // itself.
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Frumento");
}

FrmBackup* abreBackup() {
  // qobject_cast yields null if the registered factory builds some other type; the window is shown
  // before the test fills its fields and clicks its buttons.
  auto* f = qobject_cast<FrmBackup*>(FormRegistry::instance(WindowName::frmBackup));
  f->show();
  return f;
}
}  // namespace

class TstPermissoes : public QObject {
  Q_OBJECT
  mode_t m_umask = 0;

 private slots:
  void init() {
    MessageBox::clear();
    // umask returns the previous mask, which cleanup puts back; with 0 in force, a 0700 or 0600
    // result cannot come from the mask.
    m_umask = ::umask(0);
    // A folder left over from an earlier row would hide whether this row's route creates it with
    // the right mode.
    QDir(pastaPessoal()).removeRecursively();
    QDir(ExitSequence::pastaBackup()).removeRecursively();
  }
  void cleanup() {
    ::umask(m_umask);
    // Closing every registered form keeps the backup window from one row out of the next.
    for (QWidget* w : FormRegistry::openForms()) w->close();
  }

  // What each way of making them leaves: the folder (0700) and the file (0600).
  void foldersAndCopiesAreTheOwnersAlone_data() {
    QTest::addColumn<QString>("caminho");
    QTest::newRow("the start") << "pessoal";
    QTest::newRow("the start, folder of an older version") << "pessoal antiga";
    QTest::newRow("the hosted database's login") << "servidor";
    QTest::newRow("the exit copy") << "saida";
    QTest::newRow("the backup window's copy") << "backup";
    QTest::newRow("the restore's safety copy") << "restauracao";
  }
  void foldersAndCopiesAreTheOwnersAlone() {
    QFETCH(QString, caminho);
    TestProgram p;
    QString pasta;
    QString arquivo;
    // Both "pessoal" and "pessoal antiga" begin with "pessoal", so both take this branch.
    if (caminho.startsWith(QLatin1String("pessoal"))) {
      pasta = pastaPessoal();
      if (caminho == QLatin1String("pessoal antiga")) {
        QVERIFY(QDir().mkpath(pasta));
        // The older-version row creates the folder first, wide open at 0777, so runMain must
        // tighten a folder that already exists rather than only create a new one.
        QVERIFY(::chmod(QFile::encodeName(pasta).constData(), 0777) == 0);
      }
      QVERIFY(p.runMain());
    } else if (caminho == QLatin1String("servidor")) {
      pasta = pastaPessoal();
      arquivo = ServidorConfig::file();
      // Saving the hosted-database login writes Servidor.ini inside the settings folder, so this
      // row checks both the folder and the file.
      QVERIFY(ServidorConfig().save());
    } else if (caminho == QLatin1String("saida")) {
      pasta = ExitSequence::pastaBackup();
      arquivo = ExitSequence::copiaSaida();
    } else if (caminho == QLatin1String("backup")) {
      QTemporaryDir escolhida;
      arquivo = escolhida.filePath(QStringLiteral("Frumento.mdb"));
      QPointer<FrmBackup> f = abreBackup();
      f->Dir1->setText(escolhida.path());
      QTest::mouseClick(f->btnSalvar, Qt::LeftButton);
      QCOMPARE(MessageBox::takeShown().value(0).text, QStringLiteral("Todos os dados foram Copiados com Sucesso"));
      // The folder here belongs to QTemporaryDir, so only the copy is checked, and the early
      // return skips the folder check at the end.
      QCOMPARE(modo(arquivo), 0600);
      return;
    } else {
      QTemporaryDir dir;
      const QString backup = dir.filePath(QStringLiteral("backup.mdb"));
      QVERIFY(QFile::copy(p.databaseFile(), backup));
      // The safety copy lands beside the live database under the name Frumento_anterior.mdb.
      arquivo = QFileInfo(p.databaseFile()).absolutePath() + QStringLiteral("/Frumento_anterior.mdb");
      QPointer<FrmBackup> f = abreBackup();
      FileDialog::setNextFileName(backup);
      MessageBox::setNextAnswer(MessageBox::Yes);
      QTest::mouseClick(f->btnRestaurar, Qt::LeftButton);
      // value(1) gives an empty entry when fewer than two boxes were shown, so startsWith then
      // fails cleanly instead of indexing past the end of the list.
      QVERIFY(MessageBox::takeShown().value(1).text.startsWith(QStringLiteral("Backup restaurado com sucesso!!!")));
      QCOMPARE(modo(arquivo), 0600);
      return;
    }
    QCOMPARE(modo(pasta), 0700);
    // The two "pessoal" rows leave arquivo empty, so only their folder is checked.
    if (!arquivo.isEmpty()) QCOMPARE(modo(arquivo), 0600);
  }
};

FRUMENTO_TEST_MAIN(TstPermissoes)
#include "tst_permissoes.moc"
