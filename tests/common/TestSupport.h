#pragma once

#include <QList>
#include <initializer_list>
#include <utility>

#include "core/ServidorConfig.h"
#include "platform/MessageBox.h"
#include <QPair>
#include <QString>
#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

// A program folder of its own for a test: configuration, empty database,
// and the program's globals pointed at it.
class TestProgram {
 public:
  // Keys given override the defaults ("5" = "servidor", "6" = "CUPOM", ...).
  TestProgram(std::initializer_list<std::pair<QString, QString>> keys = {});
  ~TestProgram();

  QString folder() const { return m_dir.path(); }
  QString databaseFile() const { return folder() + QStringLiteral("/DB/Frumento.mdb"); }
  QString configFile() const { return folder() + QStringLiteral("/Configuracao/Configuracao.ini"); }

  // Runs the start procedure on this folder (fills the configuration record).
  bool runMain();
  // Opens cnBanco and cnAuxiliar on the folder's database.
  void openDatabase();

 private:
  QTemporaryDir m_dir;
};

// Types text into a widget key by key, as a user would; unlike
// QTest::keyClicks it takes any character (accented letters, "ç").
void typeText(QWidget* widget, const QString& text);

// Per-process set-up of every test program: private configuration folders,
// scripted message boxes and file dialogs, a short busy time-out.
void initTestEnvironment();
// What a test program returns: a failure when answers or file names were
// left queued by the last test.
int finishTests(int qtestResult);

// The PostgreSQL server that `make test` starts (PGHOST/PGPORT/PGUSER).
// QFAIL when it is not there: such tests never skip.
struct TestPostgres {
  QString host;
  int port = 0;
  QString user;
  QString database;
  static bool available(TestPostgres* out, QString* why);
};

// A database of its own on that PostgreSQL, with the hosted tables of the
// online copy, named in the hosted-connection settings (cnServidor's).
// Dropped again at the end. QFAIL-like fatal error when there is no server.
class TestHostedDatabase {
 public:
  explicit TestHostedDatabase(const QString& prefix);
  ~TestHostedDatabase();
  const ServidorConfig& config() const { return m_cfg; }
  TestHostedDatabase(const TestHostedDatabase&) = delete;
  TestHostedDatabase& operator=(const TestHostedDatabase&) = delete;

 private:
  void admin(const QString& sql);
  ServidorConfig m_admin;
  ServidorConfig m_cfg;
};

// The texts of the boxes shown.
QStringList textos(const QList<MessageBox::Shown>& boxes);
// Every text a window shows: labels, buttons, group titles, check boxes and
// boxes, in the order of the window's children.
QStringList textosDaJanela(const QWidget* janela);

// Fails the running test when a message-box answer or a file name was
// queued and never asked for, and forgets them. Called when a test's
// program folder goes and after the last test.
void verificaFilasUsadas();

// A file's bytes (empty when it cannot be read) and writing them.
QByteArray bytesOf(const QString& file);
void writeFile(const QString& file, const QByteArray& bytes);

#define FRUMENTO_TEST_MAIN(TestObject)          \
  int main(int argc, char** argv) {             \
    initTestEnvironment();                      \
    QApplication app(argc, argv);               \
    TestObject tc;                              \
    QTEST_SET_MAIN_SOURCE_PATH                  \
    const int rc = QTest::qExec(&tc, argc, argv); \
    return finishTests(rc);                     \
  }
