/*
 * Keeps the last backup's path, date and time in the per-user store from lojaUsuario, and formats
 * the date and time as they are stored. BackupEmCurso records the folder of a running backup under
 * one key, and its destructor removes that key. A key still present at a later start therefore
 * marks an interrupted backup, whose leftovers removeInterrompido deletes.
 */
#include "core/UltimoBackup.h"

#include <QFileInfo>
#include <QLocale>

#include "core/AppError.h"
#include "core/CopiaBanco.h"
#include "core/LojaUsuario.h"

namespace {
const QString kPath = QStringLiteral("Settings/BackupPath");
const QString kDate = QStringLiteral("Settings/BackupDate");
const QString kTime = QStringLiteral("Settings/BackupTime");
const QString kEmCurso = QStringLiteral("Settings/BackupEmCurso");
}  // namespace

UltimoBackup UltimoBackup::le() {
  const auto s = lojaUsuario();
  return {s->value(kPath).toString(), s->value(kDate).toString(), s->value(kTime).toString()};
}

void UltimoBackup::grava() const {
  const auto s = lojaUsuario();
  s->setValue(kPath, BackupPath);
  s->setValue(kDate, BackupDate);
  s->setValue(kTime, BackupTime);
  // The status is read only after sync, so a failed write surfaces as AppError 75.
  s->sync();
  if (s->status() != QSettings::NoError)
    throw AppError(75, QStringLiteral("Não foi possível gravar as configurações em %1").arg(s->fileName()),
                   QStringLiteral("UltimoBackup"));
}

QString UltimoBackup::formataData(const QDate& date) {
  // Fixed Portuguese abbreviations, indexed by month minus one: 5 January 2024 gives "05, jan,
  // 2024".
  static const char* const kMeses[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                       "jul", "ago", "set", "out", "nov", "dez"};
  return QStringLiteral("%1, %2, %3")
      .arg(date.day(), 2, 10, QLatin1Char('0'))
      .arg(QString::fromLatin1(kMeses[date.month() - 1]))
      .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString UltimoBackup::formataHora(const QTime& time) {
  // The C locale makes AP print "AM" or "PM" whatever the system language.
  return QLocale::c().toString(time, QStringLiteral("hh:mm:ss AP"));
}

BackupEmCurso::BackupEmCurso(const QString& pasta) {
  // The key holds a single folder, so an earlier interrupted backup is cleaned before this one
  // overwrites it.
  removeInterrompido();
  const auto s = lojaUsuario();
  s->setValue(kEmCurso, pasta);
  s->sync();
}

// Removing the key when the object goes out of scope marks the backup finished, also when an
// exception unwinds it.
BackupEmCurso::~BackupEmCurso() { lojaUsuario()->remove(kEmCurso); }

void BackupEmCurso::removeInterrompido() {
  const auto s = lojaUsuario();
  const QString pasta = s->value(kEmCurso).toString();
  if (pasta.isEmpty()) return;
  // A removable disk that is not there now keeps its turn.
  if (!QFileInfo(pasta).isDir()) return;
  CopiaBanco::removeTemporariosAbandonados(pasta);
  // The key is dropped only after cleanup, so a missing folder keeps it for a later attempt.
  s->remove(kEmCurso);
}
