/*
 * Reads main-program settings key by key, first from the writable Ajustes.ini in the program
 * folder, then from the copy built into the resources, and turns program names found in settings
 * into paths.
 */
#include "core/Ajustes.h"

#include <QDir>
#include <QStandardPaths>

#include "core/Configuracao.h"
#include "platform/ProfileIni.h"

namespace Ajustes {

QString arquivo() { return ProgramFolder() + QStringLiteral("/Configuracao/Ajustes.ini"); }

QString valor(const QString& secao, const QString& chave) {
  const QString local = ProfileIni::read(arquivo(), secao, chave);
  // An empty local value counts as unset, so a key left blank still gets the shipped default.
  if (!local.isEmpty()) return local;
  return ProfileIni::read(QStringLiteral(":/defaults/Ajustes.ini"), secao, chave);
}

QString caminhoPrograma(const QString& valor) {
  if (valor.isEmpty() || QDir::isAbsolutePath(valor)) return valor;
  if (!valor.contains(u'/')) return QStandardPaths::findExecutable(valor);
  return QDir::cleanPath(ProgramFolder() + u'/' + valor);
}

}  // namespace Ajustes
