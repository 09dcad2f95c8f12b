#pragma once

#include <QString>
#include <functional>

#include "core/Autoridade.h"

// The check in front of a protected window, for the logged-in user
// (intUsuarioLogadoId). True when the window may open. A refusal shows
// textoRecusa (critical icon, title "Usuário"); a user without a row or
// without a level is refused; a database failure goes to TrataErro and
// refuses. antesDoAviso runs before any box.
bool VerificaAutoridade(Direito direito, const QString& textoRecusa, bool isentaSuporte = true,
                        const std::function<void()>& antesDoAviso = {});
