#pragma once

#include <QDateTime>
#include <QString>

// Where and when the last backup was made, kept between runs in the
// per-user settings store (section "Settings").
struct UltimoBackup {
  QString BackupPath;  // the backup file's full path
  QString BackupDate;  // "dd, mmm, yyyy"
  QString BackupTime;  // "hh:mm:ss AM/PM"

  // The stored values, empty when missing.
  static UltimoBackup le();
  // Stores the three values. Throws AppError when the store refused them.
  void grava() const;

  // "05, jan, 2024": the month's abbreviated name as the Brazilian regional
  // settings give it.
  static QString formataData(const QDate& date);
  // "03:04:05 PM": 12-hour clock.
  static QString formataHora(const QTime& time);
};

// A backup of the backup window under way. Its folder, which the user may
// change each time, is remembered while it runs, so that the temporary of a
// backup killed midway (as large as the database, hidden in that folder) is
// removed at the next start, or before the next backup, wherever it is.
class BackupEmCurso {
 public:
  explicit BackupEmCurso(const QString& pasta);
  ~BackupEmCurso();
  BackupEmCurso(const BackupEmCurso&) = delete;
  BackupEmCurso& operator=(const BackupEmCurso&) = delete;

  // Removes what a backup killed midway left in the folder remembered.
  static void removeInterrompido();
};
