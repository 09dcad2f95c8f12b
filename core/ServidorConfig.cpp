/*
 * Keeps the hosted server's settings in a per-user INI file under the group Servidor and opens
 * named Qt SQL connections from them. load and save both first make sure the file exists, copied
 * from the built-in defaults, and that only its owner can read and write it. open builds the
 * connection for the chosen driver, and the time-out each driver gets comes from timeoutValido.
 */
#include "core/ServidorConfig.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlDatabase>
#include <QStandardPaths>

#include "core/PastaFixa.h"

namespace {
constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Runs on every load and save, so a file whose permissions were widened is narrowed again to
// owner-only.
void ensureFile(const QString& path) {
  criaPastaPrivada(QFileInfo(path).absolutePath());
  if (!QFileInfo::exists(path)) {
    QFile def(QStringLiteral(":/defaults/Servidor.ini"));
    QFile out(path);
    if (def.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly)) {
      // Narrowed before the defaults are written, so the new file never holds them readable by
      // others.
      out.setPermissions(kOwnerOnly);
      out.write(def.readAll());
    }
  }
  QFile::setPermissions(path, kOwnerOnly);
}
}  // namespace

QString ServidorConfig::file() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Frumento/Servidor.ini");
}

ServidorConfig ServidorConfig::load() {
  const QString path = file();
  ensureFile(path);
  QSettings s(path, QSettings::IniFormat);
  s.beginGroup(QStringLiteral("Servidor"));
  ServidorConfig c;
  c.driver = s.value(QStringLiteral("Driver"), c.driver).toString();
  c.odbcDriver = s.value(QStringLiteral("OdbcDriver"), c.odbcDriver).toString();
  c.host = s.value(QStringLiteral("Host")).toString();
  c.port = s.value(QStringLiteral("Port"), 0).toInt();
  c.database = s.value(QStringLiteral("Database")).toString();
  c.user = s.value(QStringLiteral("User")).toString();
  c.password = s.value(QStringLiteral("Password")).toString();
  // A missing key keeps the default silently; a present one must be a whole number from 1 to
  // kTimeoutMaximo, so "0", "90" or "abc" each log a warning and give kTimeoutPadrao.
  const QVariant prazo = s.value(QStringLiteral("TimeoutSeconds"));
  if (prazo.isValid()) {
    bool ok = false;
    c.timeoutSeconds = prazo.toString().trimmed().toInt(&ok);
    if (!ok || c.timeoutValido() != c.timeoutSeconds) {
      qWarning("%s: TimeoutSeconds=%s fora de 1 a %d; usado %d.", qPrintable(path), qPrintable(prazo.toString()),
               kTimeoutMaximo, kTimeoutPadrao);
      c.timeoutSeconds = kTimeoutPadrao;
    }
  }
  return c;
}

int ServidorConfig::timeoutValido() const {
  return timeoutSeconds >= 1 && timeoutSeconds <= kTimeoutMaximo ? timeoutSeconds : kTimeoutPadrao;
}

bool ServidorConfig::save() const {
  const QString path = file();
  ensureFile(path);
  {
    QSettings s(path, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("Servidor"));
    s.setValue(QStringLiteral("Driver"), driver);
    s.setValue(QStringLiteral("OdbcDriver"), odbcDriver);
    s.setValue(QStringLiteral("Host"), host);
    s.setValue(QStringLiteral("Port"), port);
    s.setValue(QStringLiteral("Database"), database);
    s.setValue(QStringLiteral("User"), user);
    s.setValue(QStringLiteral("Password"), password);
    s.setValue(QStringLiteral("TimeoutSeconds"), timeoutSeconds);
    // sync writes at once so that status reports a failed write; the QSettings is closed before
    // the permissions are set again on the written file.
    s.sync();
    if (s.status() != QSettings::NoError) return false;
  }
  return QFile::setPermissions(path, kOwnerOnly);
}

QString ServidorConfig::describe() const {
  return QStringLiteral("%1 %2:%3/%4 user=%5").arg(driver, host).arg(port).arg(database, user);
}

bool ServidorConfig::open(const QString& name) const {
  if (!QSqlDatabase::isDriverAvailable(driver)) return false;
  QSqlDatabase db =
      QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false) : QSqlDatabase::addDatabase(driver, name);
  // A connection of this name made with another driver is dropped and made again; the handle is
  // cleared first so none refers to the connection while it is removed.
  if (db.driverName() != driver) {
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    db = QSqlDatabase::addDatabase(driver, name);
  }
  // For ODBC the server, port and database go into the connection string; the other drivers take
  // them as fields and keep their own default port when port is 0.
  if (driver == QStringLiteral("QODBC")) {
    db.setDatabaseName(QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;DATABASE=%4;TDS_Version=7.4;")
                           .arg(odbcDriver, host)
                           .arg(port)
                           .arg(database));
    db.setConnectOptions(
        QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1").arg(timeoutValido()));
  } else {
    db.setHostName(host);
    if (port > 0) db.setPort(port);
    db.setDatabaseName(database);
    db.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(timeoutValido()));
  }
  db.setUserName(user);
  db.setPassword(password);
  return db.open();
}
