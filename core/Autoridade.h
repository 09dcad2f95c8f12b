#pragma once

#include <QString>
#include <functional>
#include <optional>

// User rights. The authority level (usu_Autoridade, intAutoridadeCadastro)
// holds two rights: 1 both, 2 user register only, 3 reports and exports
// only, 4 neither.
enum class Direito {
  Usuarios,    // the user register and the user search: levels 3 and 4 refused
  Relatorios,  // reports and exports: levels 2 and 4 refused
};

namespace Autoridade {

// The level of the user register's two check boxes (0 clear, 1 ticked);
// nothing for any other combination (a box in the grey state).
std::optional<int> deCaixas(int cadUsuarios, int relatorio);
struct Caixas {
  int cadUsuarios;
  int relatorio;
};
// The check-box values of a level; nothing for a value other than 1 to 4.
std::optional<Caixas> caixas(int nivel);

bool permite(Direito direito, int nivel);

// The support login of the settings (kept hashed).
bool usuarioSuporte(const QString& usuario);
bool senhaSuporte(const QString& senha);
// The user name and password typed at the login are the support login's.
bool ehLoginSuporte(const QString& usuario, const QString& senha);
// The support login is in use: strUsuarioMestre is its user name or
// strSenhaMestre its password.
bool suporteEmUso();

// The level of the user usuId; nothing when there is no
// such user or the level is Null. Throws AppError.
std::optional<int> nivelDoUsuario(int usuId);

}  // namespace Autoridade
