#pragma once

#include <QString>

// Folders that the program keeps at fixed places on drive C map to the same
// names in the user's home folder, unless the per-user settings name another
// folder (section "Pastas", the folder's name as the key).
QString pastaFixa(const QString& nome);

// Makes the folder, and every missing folder above it, open to its owner
// only (rwx------) whatever the umask: for folders holding the hosted
// database's login or copies of the database. A folder that exists is left
// as it is. True when the folder exists afterwards.
bool criaPastaPrivada(const QString& pasta);
