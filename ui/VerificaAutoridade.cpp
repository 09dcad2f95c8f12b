/*
 * Decides whether the logged-in user may open a protected window, and shows the refusal or
 * database error box when not.
 */
#include "ui/VerificaAutoridade.h"

#include "core/Globals.h"
#include "platform/MessageBox.h"
#include "ui/TrataErro.h"

bool VerificaAutoridade(Direito direito, const QString& textoRecusa, bool isentaSuporte,
                        const std::function<void()>& antesDoAviso) {
  // When the caller allows it, support in use skips the level check.
  if (isentaSuporte && Autoridade::suporteEmUso()) return true;
  std::optional<int> nivel;
  try {
    nivel = Autoridade::nivelDoUsuario(intUsuarioLogadoId);
  } catch (const AppError& e) {
    if (antesDoAviso) antesDoAviso();
    AppError copia = e;
    if (copia.source.isEmpty()) copia.source = QStringLiteral("VerificaAutoridade");
    TrataErro(copia);
    return false;
  }
  // A user with no level is refused, as is one that permite rejects.
  if (nivel && Autoridade::permite(direito, *nivel)) return true;
  if (antesDoAviso) antesDoAviso();
  MessageBox::show(textoRecusa, MessageBox::Critical, QStringLiteral("Usuário"));
  return false;
}
