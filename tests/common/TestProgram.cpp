/*
 * Gives each test a temporary program folder with configuration and database, points the program's
 * globals at it, and closes everything again on destruction. Per-use PostgreSQL databases hold the
 * hosted tables. Hooks from the window tests' support replace runMain and add steps around
 * teardown; without them runMain does only the widget-free part.
 */
#include "tests/common/TestProgram.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "core/BancoServidor.h"
#include "core/Configuracao.h"
#include "core/Dados.h"
#include "core/Globals.h"
#include "core/PastaPrograma.h"
#include "platform/Clock.h"

namespace {
TestProgram::Hooks g_hooks;
// A locked database answers "busy" soon in tests.
const bool g_busy = (setBusyTimeout(200), true);
}  // namespace

void TestProgram::setHooks(Hooks hooks) { g_hooks = hooks; }

TestProgram::TestProgram(std::initializer_list<std::pair<QString, QString>> keys) {
  QList<QPair<QString, QString>> values = PastaPrograma::configuracaoPadrao();
  // A key replaces every default of the same name, or is appended when none has it. For example
  // {"5","x"} changes default "5" to "x", and an unknown key is added at the end.
  for (const auto& [k, v] : keys) {
    bool replaced = false;
    for (auto& kv : values)
      if (kv.first == k) {
        kv.second = v;
        replaced = true;
      }
    if (!replaced) values.append({k, v});
  }
  QString erro;
  // qFatal ends the whole test program, not just the running test.
  if (!PastaPrograma::escreveConfiguracao(configFile(), values, &erro)) qFatal("config: %s", qPrintable(erro));
  const PastaPrograma r = PastaPrograma::prepara(folder());
  if (!r.erro.isEmpty()) qFatal("program folder: %s", qPrintable(r.erro));
  setProgramFolder(folder());
  strCaminhoBanco = folder() + QStringLiteral("/DB/");
  strServidor = QStringLiteral("servidor");
}

TestProgram::~TestProgram() {
  // Windows are unloaded before the connections they use are closed, and the queues are checked
  // only after everything has closed.
  if (g_hooks.unloadWindows) g_hooks.unloadWindows();
  FechaRecordset();
  FechaConexao();
  FechaRecordset2();
  FechaConexaoAuxiliar();
  FechaConexaoServidor();
  releaseSingleInstance();
  if (g_hooks.checkQueues) g_hooks.checkQueues();
  // Clears any fixed time, so that time does not carry over into the next test.
  Clock::setFixed({});
}

bool TestProgram::runMain() {
  if (g_hooks.runMain) return g_hooks.runMain();
  // Without windows, what the start procedure does for the logic: the
  // folder's lock and the configuration record.
  return acquireSingleInstance() && LeConfiguracao();
}

void TestProgram::openDatabase() {
  AbreConexao();
  AbreConexaoAuxiliar();
}

bool TestPostgres::available(TestPostgres* out, QString* why) {
  const auto env = QProcessEnvironment::systemEnvironment();
  out->host = env.value(QStringLiteral("PGHOST"));
  // A port that does not parse as a number reads as 0 and is treated as unset; the database
  // defaults to postgres.
  out->port = env.value(QStringLiteral("PGPORT")).toInt();
  out->user = env.value(QStringLiteral("PGUSER"));
  out->database = env.value(QStringLiteral("PGDATABASE"), QStringLiteral("postgres"));
  if (out->host.isEmpty() || out->port == 0) {
    *why = QStringLiteral("PGHOST/PGPORT are not set: run the tests through `make test`");
    return false;
  }
  return true;
}

TestHostedDatabase::TestHostedDatabase(const QString& prefix) {
  TestPostgres pg;
  QString why;
  if (!TestPostgres::available(&pg, &why)) qFatal("%s", qPrintable(why));
  // The counter is per process, and together with the pid it keeps names apart across programs
  // running side by side: prefix "sync", pid 4321, third use gives sync_4321_3.
  static int n = 0;
  m_admin.driver = QStringLiteral("QPSQL");
  m_admin.host = pg.host;
  m_admin.port = pg.port;
  m_admin.user = pg.user;
  m_admin.database = pg.database;
  m_cfg = m_admin;
  m_cfg.database = QStringLiteral("%1_%2_%3").arg(prefix).arg(QCoreApplication::applicationPid()).arg(++n);
  // Run through the admin settings, because the new database does not exist yet.
  admin(QStringLiteral("CREATE DATABASE %1").arg(m_cfg.database));
  if (!m_cfg.save()) qFatal("hosted settings not written");
  const QString setup = QStringLiteral("hosted-setup");
  if (!m_cfg.open(setup)) qFatal("hosted database: %s", qPrintable(m_cfg.database));
  criaTabelasServidor(setup);
  // Closed and removed, so only the program's own connection, from the saved settings, uses the
  // database afterwards.
  QSqlDatabase::database(setup, false).close();
  QSqlDatabase::removeDatabase(setup);
}

TestHostedDatabase::~TestHostedDatabase() {
  FechaConexaoServidor();
  // The program's own connection is closed first; WITH (FORCE) drops the database even if sessions
  // are still connected.
  admin(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(m_cfg.database));
}

void TestHostedDatabase::admin(const QString& sql) {
  const QString name = QStringLiteral("hosted-admin");
  {
    // The query lives inside this block, so it is gone before removeDatabase, which Qt warns about
    // while a connection is still in use.
    if (!m_admin.open(name)) qFatal("no admin connection to the test PostgreSQL");
    QSqlQuery q(QSqlDatabase::database(name, false));
    if (!q.exec(sql)) qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
  }
  QSqlDatabase::database(name, false).close();
  QSqlDatabase::removeDatabase(name);
}
