/*
 * Applies the user register's rules. Levels are read from TB_Usuario, turned into rights by
 * Autoridade::caixas, and checked before a save or delete, which is refused with Registro::Recusa
 * and a message. verificaGravacao reads the stored and operator levels, checks them with
 * podeConceder, then counts the other users who can register users. The checks run on the
 * connection passed in.
 */
#include "core/Usuario.h"

#include "core/Autoridade.h"
#include "core/Globals.h"

namespace {

const QString kSemAutoridade = QStringLiteral("Voce não tem autoridade suficiente para executar essa ação");

// Null, invalid, non-integer values, and numbers caixas does not recognise, all give nothing,
// which holds no right.
std::optional<int> nivelValido(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return std::nullopt;
  bool ok = false;
  const int n = v.toInt(&ok);
  if (!ok || !Autoridade::caixas(n)) return std::nullopt;
  return n;
}

// Holds the right to register users (the one only such a user can grant).
bool cadastra(std::optional<int> nivel) {
  // An unknown level registers nobody.
  const auto c = nivel ? Autoridade::caixas(*nivel) : std::nullopt;
  return c && c->cadUsuarios == 1;
}

// Users other than chave who may register users.
int outrosCadastradores(qint64 chave, const QString& conexao) {
  // This query takes levels 1 and 2 as the ones that register users, excluding the user keyed
  // chave.
  return ValorUnico(QStringLiteral("SELECT count(*) FROM TB_Usuario WHERE usu_Autoridade IN (1, 2) AND usu_ID <> ?"),
                    {chave}, conexao)
      .toInt();
}

}  // namespace

namespace Usuario {

const Registro::Tabela& tabela() {
  static const Registro::Tabela t{QStringLiteral("TB_Usuario"), QStringLiteral("usu_ID"),
                                  QStringLiteral("fl_sincroniza")};
  return t;
}

const Localizar::Consulta& consulta() {
  static const Localizar::Consulta c{
      QStringLiteral("TB_Usuario"),
      {QStringLiteral("usu_ID"), QStringLiteral("usu_Nome"), QStringLiteral("usu_Usuario")},
      QStringLiteral("usu_Nome"),
      QStringLiteral("usu_ID"),
      QStringLiteral("usu_ID")};
  return c;
}

std::optional<int> nivelDoOperador(const QString& conexao) {
  // With no user logged in (id 0) and the support login in use, the operator counts as level 1.
  if (intUsuarioLogadoId == 0 && Autoridade::suporteEmUso()) return 1;
  // Only the main connection is opened here.
  if (conexao == kCnBanco) AbreConexao();
  return nivelValido(ValorUnico(QStringLiteral("SELECT usu_Autoridade FROM TB_Usuario WHERE usu_ID = ?"),
                                {intUsuarioLogadoId}, conexao));
}

// An unrecognised novo is refused. For each of cadUsuarios and relatorio that novo grants, the
// operator or the user's current level must already hold it. An operator lacking relatorio may
// keep it on a user who has it, but may not give it to a new user.
bool podeConceder(std::optional<int> operador, int novo, std::optional<int> atual) {
  const auto n = Autoridade::caixas(novo);
  if (!n) return false;
  const auto o = operador ? Autoridade::caixas(*operador) : std::nullopt;
  const auto a = atual ? Autoridade::caixas(*atual) : std::nullopt;
  // A right counts only when the level is known and its flag equals 1.
  const auto tem = [](const std::optional<Autoridade::Caixas>& c, int Autoridade::Caixas::*direito) {
    return c && (*c).*direito == 1;
  };
  for (int Autoridade::Caixas::*d : {&Autoridade::Caixas::cadUsuarios, &Autoridade::Caixas::relatorio})
    if ((*n).*d == 1 && !tem(o, d) && !tem(a, d)) return false;
  return true;
}

std::optional<int> nivelGravado(qint64 chave, const QString& conexao) {
  return nivelValido(
      ValorUnico(QStringLiteral("SELECT usu_Autoridade FROM TB_Usuario WHERE usu_ID = ?"), {chave}, conexao));
}

void verificaGravacao(const QVariant& chave, int novo, bool trocaSenha, const QString& conexao) {
  const bool editando = chave.isValid() && !chave.isNull();
  const std::optional<int> atual = editando ? nivelGravado(chave.toLongLong(), conexao) : std::nullopt;
  const std::optional<int> operador = nivelDoOperador(conexao);
  if (!podeConceder(operador, novo, atual)) throw Registro::Recusa(QString(), kSemAutoridade);
  // The rights the user holds must all be the operator's own, or the new
  // password would open them to him.
  if (editando && trocaSenha && chave.toLongLong() != intUsuarioLogadoId &&
      !podeConceder(operador, atual.value_or(1), std::nullopt))
    throw Registro::Recusa(QString(), kSemAutoridade);
  // Editing the only remaining user-registrar to a level without that right is refused. Adding a
  // user never reaches this, since editando is false.
  if (editando && cadastra(atual) && !cadastra(novo) && outrosCadastradores(chave.toLongLong(), conexao) == 0)
    throw Registro::Recusa(QString(),
                           QStringLiteral("O último usuário que cadastra usuários não pode perder esse acesso."));
}

void verificaExclusao(qint64 chave, const QString& conexao) {
  // The support login (id 0) skips the self-delete check.
  if (intUsuarioLogadoId != 0 && chave == intUsuarioLogadoId)
    throw Registro::Recusa(QString(), QStringLiteral("O usuário conectado ao sistema não pode ser deletado."));
  // Deleting a user who registers users is refused when no other user can.
  if (cadastra(nivelGravado(chave, conexao)) && outrosCadastradores(chave, conexao) == 0)
    throw Registro::Recusa(QString(), QStringLiteral("O último usuário que cadastra usuários não pode ser deletado."));
}

}  // namespace Usuario
