#include "core/AtualizacaoConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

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
  QDir().mkpath(QFileInfo(file()).absolutePath());
  QSettings s(file(), QSettings::IniFormat);
  s.beginGroup(kGrupo);
  s.setValue(kHost, host);
  s.sync();
  return s.status() == QSettings::NoError;
}
