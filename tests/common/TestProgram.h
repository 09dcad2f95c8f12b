#pragma once

// A program folder and the hosted database for a test, widget-free: the
// main program's logic is tested with these alone; its window tests get
// the same through TestSupport.h, which also closes their windows.

#include <QString>
#include <QTemporaryDir>
#include <initializer_list>
#include <utility>

#include "core/ServidorConfig.h"
#include "tests/common/TestCore.h"

// A program folder of its own for a test: configuration, empty database,
// and the program's globals pointed at it.
class TestProgram {
 public:
  // What the main program's test support adds: the start procedure, what
  // unloads the windows before a folder goes and what checks the queued
  // answers after.
  struct Hooks {
    bool (*runMain)() = nullptr;
    void (*unloadWindows)() = nullptr;
    void (*checkQueues)() = nullptr;
  };
  static void setHooks(Hooks hooks);

  // Keys given override the defaults ("5" = "servidor", "6" = "CUPOM", ...).
  TestProgram(std::initializer_list<std::pair<QString, QString>> keys = {});
  ~TestProgram();

  QString folder() const { return m_dir.path(); }
  QString databaseFile() const { return folder() + QStringLiteral("/DB/Frumento.mdb"); }
  QString configFile() const { return folder() + QStringLiteral("/Configuracao/Configuracao.ini"); }

  // Runs the start procedure on this folder (fills the configuration record);
  // in the widget-free tests only its part with no window (lock, settings).
  bool runMain();
  // Opens cnBanco and cnAuxiliar on the folder's database.
  void openDatabase();

 private:
  QTemporaryDir m_dir;
};

// The PostgreSQL server that `make test` starts (PGHOST/PGPORT/PGUSER).
// QFAIL when it is not there: such tests never skip.
struct TestPostgres {
  QString host;
  int port = 0;
  QString user;
  QString database;
  static bool available(TestPostgres* out, QString* why);
  // Hosted-connection settings for this server, through PostgreSQL's driver.
  ServidorConfig config() const {
    ServidorConfig c;
    c.driver = QStringLiteral("QPSQL");
    c.host = host;
    c.port = port;
    c.user = user;
    c.database = database;
    return c;
  }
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
