#pragma once

// The user register's own rules, without its window: who may grant which
// right, and which users may not go away. A level holds two rights (see
// Autoridade): registering users and reports with exports.

#include <optional>

#include "core/Localizar.h"
#include "core/Registro.h"

namespace Usuario {

const Registro::Tabela& tabela();
// The user dialogs' list: key, name and login name, in key order, narrowed
// by name.
const Localizar::Consulta& consulta();

// The level of the operator logged in now: the support login holds every
// right (it is how the first user is made); a user without a row or with no
// valid level holds none (nothing). Throws AppError.
std::optional<int> nivelDoOperador(const QString& conexao = kCnBanco);

// True when a user may be saved with the level novo by an operator of the
// level operador: every right of novo is one the operator holds or one the
// user held already (atual, nothing while adding).
bool podeConceder(std::optional<int> operador, int novo, std::optional<int> atual);

// The stored level of the user keyed chave; nothing when there is no row or
// no valid level.
std::optional<int> nivelGravado(qint64 chave, const QString& conexao = kCnAuxiliar);

// Inside a save's transaction: refuses (Registro::Recusa) a level that
// grants more than the operator may, and the loss of the user-register right
// by the last user who holds it. chave: the edited user, Null while adding.
// trocaSenha: a new password is being set; an operator never sets one for
// a user who holds a right he lacks (he could then log in as that user).
void verificaGravacao(const QVariant& chave, int novo, bool trocaSenha = false, const QString& conexao = kCnAuxiliar);

// Inside the delete's transaction: the logged-in user cannot delete himself,
// nor anyone the last user able to register users.
void verificaExclusao(qint64 chave, const QString& conexao = kCnAuxiliar);

}  // namespace Usuario
