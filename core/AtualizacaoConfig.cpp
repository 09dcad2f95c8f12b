/*
 * Keeps the update host in an INI file under the user's generic config folder. load() writes a
 * file with default values when none exists, otherwise reads the host trimmed of spaces; save()
 * creates the private folder first and reports whether QSettings wrote without error.
 */
#include "core/AtualizacaoConfig.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "core/PastaFixa.h"

namespace {
const QString kGrupo = QStringLiteral("Atualizacao");
const QString kHost = QStringLiteral("Host");
}  // namespace

QString AtualizacaoConfig::file() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Frumento/Atualizacao.ini");
}

AtualizacaoConfig AtualizacaoConfig::load() {
  AtualizacaoConfig c;
  if (!QFileInfo::exists(file())) {
    c.save();
    return c;
  }
  QSettings s(file(), QSettings::IniFormat);
  s.beginGroup(kGrupo);
  c.host = s.value(kHost).toString().trimmed();
  return c;
}

bool AtualizacaoConfig::save() const {
  criaPastaPrivada(QFileInfo(file()).absolutePath());
  QSettings s(file(), QSettings::IniFormat);
  s.beginGroup(kGrupo);
  s.setValue(kHost, host);
  // Flushes before status is read, so a failed write shows in the result.
  s.sync();
  return s.status() == QSettings::NoError;
}
