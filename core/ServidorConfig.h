#pragma once

#include <QString>

// Where the hosted database is and how to log in to it. Kept in the user's
// configuration folder in a file only its owner can read; a missing file is
// created from the defaults shipped with the program.
struct ServidorConfig {
  QString driver = QStringLiteral("QODBC");  // QODBC (SQL Server via FreeTDS) or QPSQL
  QString odbcDriver = QStringLiteral("FreeTDS");
  QString host;
  int port = 0;
  QString database;
  QString user;
  QString password;
  // Seconds a connection may take. The drivers wait for ever on 0 or less,
  // and the exit waits for the copy: a value out of range gives the default.
  static constexpr int kTimeoutPadrao = 30;
  static constexpr int kTimeoutMaximo = 60;
  int timeoutSeconds = kTimeoutPadrao;
  // timeoutSeconds, or the default when it is out of range.
  int timeoutValido() const;

  // The settings file (per user).
  static QString file();
  // Reads the file afresh, creating it from the defaults when it is
  // missing; a time-out out of range is logged and replaced by the default.
  static ServidorConfig load();
  bool save() const;

  // Opens the named connection with these settings; false on failure.
  bool open(const QString& connectionName) const;
  // The connection text without the password.
  QString describe() const;
};
