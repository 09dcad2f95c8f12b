#pragma once

#include <QString>

// Folders that the program keeps at fixed places on drive C map to the same
// names in the user's home folder, unless the per-user settings name another
// folder (section "Pastas", the folder's name as the key).
QString pastaFixa(const QString& nome);
