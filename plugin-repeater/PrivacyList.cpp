/*
 * Reads the privacy numbers from the [PRIVACIDADE] section of an INI file and keeps them in the
 * program-wide ListaPrivacidade, where contains() looks a number up.
 */
#include "plugin-repeater/PrivacyList.h"

#include <QDir>

#include "plugin-repeater/LineMonitor.h"
#include "plugin-repeater/SettingsFile.h"

namespace PrivacyList {

QString defaultPath() { return QDir::homePath() + QStringLiteral("/ZELTO-AUTO_BACKUP/ConfigPriv.ini"); }

QStringList load(const QString& path) {
  const SettingsFile file(path);
  const QString section = QStringLiteral("PRIVACIDADE");
  QStringList out;
  // A key whose value is false, or cannot be read as a bool, is left out, since the default passed
  // is false.
  for (const QString& key : file.keys(section))
    if (file.readBool(section, key, false)) out << key;
  return out;
}

void loadProgramList(const QString& path) { lineMonitor().ListaPrivacidade = load(path); }

bool contains(const QString& number) {
  // An empty number is turned away before the lookup.
  return !number.isEmpty() && lineMonitor().ListaPrivacidade.contains(number, Qt::CaseSensitive);
}

}  // namespace PrivacyList
