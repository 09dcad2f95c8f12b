#pragma once

#include <QString>
#include <QStringList>

// The numbers whose calls are never recorded automatically, read once at
// start-up from "ConfigPriv.ini" in the backup folder outside the program
// folder; a change to the file takes effect at the next start.
namespace PrivacyList {

// "<home>/ZELTO-AUTO_BACKUP/ConfigPriv.ini": the backup folder that stood at
// the root of the program's drive lives in the user's home folder here.
QString defaultPath();

// The keys of [PRIVACIDADE] whose value is true, in file order; empty when
// the folder, the file or the section is missing.
QStringList load(const QString& path);

// Loads the program-wide list (ListaPrivacidade).
void loadProgramList(const QString& path = defaultPath());

// Exact text equality with an entry of the program-wide list.
bool contains(const QString& number);

}  // namespace PrivacyList
