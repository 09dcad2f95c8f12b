#pragma once

#include <QFileDevice>
#include <QString>

// Files holding clients' data (tickets, exports, reports, callers, copies of
// the database) are for their owner alone, whatever the umask: another local
// account could read them or, with the folder's rights, replace them.
namespace OwnerOnly {

inline constexpr QFileDevice::Permissions kFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Makes an open file owner-only; for a QSaveFile, the file being written,
// which takes the name once complete.
bool restrict(QFileDevice& file);

// For a file another library opens and writes by name: creates it empty when
// missing and makes it owner-only, so that the writer, which truncates it,
// keeps the mode. False when it cannot.
bool prepare(const QString& path);

// Makes the folder, and every missing folder above it, open to its owner
// only (rwx------). A folder that exists is left as it is. True when the
// folder exists afterwards.
bool makeFolder(const QString& path);

}  // namespace OwnerOnly
