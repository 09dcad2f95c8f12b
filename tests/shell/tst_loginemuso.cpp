#include <sqlite3.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "core/Dados.h"
#include "core/Encerramento.h"
#include "core/Globals.h"
#include "platform/MessageBox.h"
#include "shell/FrmAutenticacao.h"
#include "tests/common/TestSupport.h"
#include "tests/shell/LoginTeste.h"

using namespace LoginTeste;

// The login saves nothing: a database that another program holds is only
// to be tried again, never to be saved again.

namespace {
const QString kEmUso = QStringLiteral(
    "Banco de dados em uso por outro processo.\r\n"
    "Aguarde um momento e tente novamente.");

// Another program holding the database whole (no reader gets in).
class Exclusivo {
 public:
  explicit Exclusivo(const QString& file) {
    sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    m_ok = sqlite3_exec(m_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~Exclusivo() { solta(); }
  bool ok() const { return m_ok; }
  void solta() {
    if (!m_db) return;
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(m_db);
    m_db = nullptr;
  }

 private:
  sqlite3* m_db = nullptr;
  bool m_ok = false;
};

int g_encerrou = 0;
}  // namespace

class TstLoginEmUso : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    MessageBox::clear();
    intTentativas = 0;
    g_encerrou = 0;
    setEncerramento([] { ++g_encerrou; });
  }
  void cleanup() {
    setBusyTimeout(5000);
    descarregaJanelas();
    setEncerramento(nullptr);
  }

  void aDatabaseInUseIsToBeTriedAgain_data() {
    QTest::addColumn<bool>("aoAbrir");
    QTest::newRow("when the window opens the database") << true;
    QTest::newRow("when the user logs in") << false;
  }
  void aDatabaseInUseIsToBeTriedAgain() {
    QFETCH(bool, aoAbrir);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    criaUsuario(7, QStringLiteral("ANA"), QStringLiteral("S3NHA"), QStringLiteral("Ana Maria"), 1);
    FechaConexao();
    FechaConexaoAuxiliar();
    setBusyTimeout(100);
    if (!aoAbrir) p.openDatabase();
    Exclusivo outro(p.databaseFile());
    QVERIFY(outro.ok());
    QPointer<FrmAutenticacao> f = frmAutenticacao();
    f->show();
    typeText(f->txtUsuario, QStringLiteral("ANA"));
    typeText(f->txtSenha, QStringLiteral("S3NHA"));
    if (!aoAbrir) QTest::mouseClick(f->imgEntrar, Qt::LeftButton);
    const auto boxes = MessageBox::takeShown();
    // The schema steps before the login may say so too; nothing asks for a
    // save.
    QVERIFY(!boxes.isEmpty());
    for (const auto& b : boxes) QVERIFY2(!b.text.contains(QStringLiteral("SALVAR")), qPrintable(b.text));
    QCOMPARE(boxes.last().text, kEmUso);
    QCOMPARE(boxes.last().title, QStringLiteral("Aviso"));
    QCOMPARE(boxes.last().style, int(MessageBox::Information));
    QVERIFY(f);
    QCOMPARE(intTentativas, qint16(0));

    // Once the other program lets go, the same click logs in.
    outro.solta();
    QTest::mouseClick(f->imgEntrar, Qt::LeftButton);
    QCOMPARE(textos(MessageBox::takeShown()), QStringList());
    QCOMPARE(strUsuarioLogado, QStringLiteral("Ana Maria"));
  }
};

FRUMENTO_TEST_MAIN(TstLoginEmUso)
#include "tst_loginemuso.moc"
