#pragma once

#include <QString>

// Where new versions of the program are downloaded from. Kept in the user's
// configuration folder; a missing file is created with an empty host, and
// with no host the download fails with its usual box.
struct AtualizacaoConfig {
  QString host;  // the download server, "name" or "name:port"

  static QString file();
  // Reads the file, creating it when it is missing.
  static AtualizacaoConfig load();
  bool save() const;
};
