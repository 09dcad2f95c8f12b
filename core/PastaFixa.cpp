/*
 * Resolves a named folder from the per-user settings key "Pastas/<nome>", cleaned, or else as that
 * name under the home folder.
 */
#include "core/PastaFixa.h"

#include <QDir>

#include "core/LojaUsuario.h"
#include "platform/OwnerOnly.h"

QString pastaFixa(const QString& nome) {
  const QString configured = lojaUsuario()->value(QStringLiteral("Pastas/") + nome).toString();
  if (!configured.isEmpty()) return QDir::cleanPath(configured);
  return QDir::home().filePath(nome);
}

bool criaPastaPrivada(const QString& pasta) { return OwnerOnly::makeFolder(pasta); }
