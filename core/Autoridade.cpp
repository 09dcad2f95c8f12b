/*
 * Converts between the numeric authority level and the two check boxes of the user register,
 * decides which levels hold each right, matches typed texts against the support login kept in the
 * settings, and reads a user's level from TB_Usuario.
 */
#include "core/Autoridade.h"

#include "core/Ajustes.h"
#include "core/Dados.h"
#include "core/Globals.h"
#include "core/Senha.h"

namespace {
const QString kSuporte = QStringLiteral("Suporte");
}

namespace Autoridade {

// Each of the four 0/1 pairs gives one level, for example cadUsuarios 1 and relatorio 0 gives 2; a
// box value such as 2 matches no pair and gives nothing. caixas below is the reverse mapping.
std::optional<int> deCaixas(int cadUsuarios, int relatorio) {
  if (cadUsuarios == 1 && relatorio == 1) return 1;
  if (cadUsuarios == 1 && relatorio == 0) return 2;
  if (cadUsuarios == 0 && relatorio == 1) return 3;
  if (cadUsuarios == 0 && relatorio == 0) return 4;
  return std::nullopt;
}

std::optional<Caixas> caixas(int nivel) {
  switch (nivel) {
    case 1:
      return Caixas{1, 1};
    case 2:
      return Caixas{1, 0};
    case 3:
      return Caixas{0, 1};
    case 4:
      return Caixas{0, 0};
    default:
      return std::nullopt;
  }
}

bool permite(Direito direito, int nivel) {
  // Each right is held by the two levels that name it.
  if (direito == Direito::Usuarios) return nivel == 1 || nivel == 2;
  // Every right other than Usuarios is checked here as Relatorios, so a level outside 1 to 4 holds
  // neither right.
  return nivel == 1 || nivel == 3;
}

bool usuarioSuporte(const QString& usuario) {
  // An empty user name is refused before any comparison, whatever the stored setting holds.
  return !usuario.isEmpty() && Senha::confere(usuario, Ajustes::valor(kSuporte, QStringLiteral("Usuario")));
}

bool senhaSuporte(const QString& senha) {
  return !senha.isEmpty() && Senha::confere(senha, Ajustes::valor(kSuporte, QStringLiteral("Senha")));
}

bool ehLoginSuporte(const QString& usuario, const QString& senha) {
  return usuarioSuporte(usuario) && senhaSuporte(senha);
}

// Either match alone is enough, so the master user name being the support one counts even with
// another password.
bool suporteEmUso() { return usuarioSuporte(strUsuarioMestre) || senhaSuporte(strSenhaMestre); }

std::optional<int> nivelDoUsuario(int usuId) {
  AbreConexao();
  // AbreConexao runs first so the query has an open connection; the id is a bound value.
  const Recordset rs(QStringLiteral("SELECT usu_Autoridade FROM TB_Usuario WHERE usu_ID = ?"), {usuId});
  if (rs.eof()) return std::nullopt;
  const QVariant v = rs.value(QStringLiteral("usu_Autoridade"));
  if (v.isNull()) return std::nullopt;
  bool ok = false;
  // A stored level that does not convert to a number gives nothing rather than 0.
  const int nivel = v.toInt(&ok);
  return ok ? std::optional<int>(nivel) : std::nullopt;
}

}  // namespace Autoridade
