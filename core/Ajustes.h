#pragma once

#include <QString>

// Settings of the main program that Configuracao.ini does not hold (support
// login, outside programs): Configuracao/Ajustes.ini in the program folder,
// key by key over the defaults shipped with the program.
namespace Ajustes {

QString arquivo();  // ProgramFolder() + "/Configuracao/Ajustes.ini"
QString valor(const QString& secao, const QString& chave);
// The program a setting names: a path with a folder part is taken under the
// program folder when relative; a bare name is looked up in PATH (empty
// when it is not there).
QString caminhoPrograma(const QString& valor);

}  // namespace Ajustes
