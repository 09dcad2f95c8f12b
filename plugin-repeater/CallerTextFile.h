#pragma once

#include <QString>

#include "plugin-repeater/SettingsFile.h"

// The one-line text file of each line that holds its last identified
// caller, for programs that do not listen to the datagrams.
namespace CallerTextFile {

// "BinaLinha<n>.txt" in the user's home folder.
QString defaultFileName(int line);
// The key of a line in its pair's section: "ArqTexto1" or "ArqTexto2".
QString key(int lineInPair);
// The file of a line as the settings name it now (`lineNumber` 1..6 gives
// the default).
QString fileName(const SettingsFile& global, const QString& section, int lineInPair, int lineNumber);
// Replaces the file with `callerIndex` and a line end, in one step, so a
// reader never sees it half-written. False when it cannot be written.
bool write(const QString& fileName, const QString& callerIndex);
// "Ok" of the file-name dialog: each name that is not blank is stored
// (untrimmed); a blank one leaves its key as it was.
void storeNames(const SettingsFile& global, const QString& section, const QString& name1, const QString& name2);

}  // namespace CallerTextFile
