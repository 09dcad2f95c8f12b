/*
 * Static descriptions of TB_Entregador, built on first use, feed the generic register and search
 * code. existe asks the given connection whether a key still has a row.
 */
#include "core/Entregador.h"

namespace Entregador {

const Registro::Tabela& tabela() {
  static const Registro::Tabela t{QStringLiteral("TB_Entregador"), QStringLiteral("ent_ID"),
                                  QStringLiteral("fl_sincroniza")};
  return t;
}

const Localizar::Consulta& consulta() {
  static const Localizar::Consulta c{
      QStringLiteral("TB_Entregador"),
      {QStringLiteral("ent_ID"), QStringLiteral("ent_Nome"), QStringLiteral("ent_Telefone")},
      QStringLiteral("ent_Nome"),
      QStringLiteral("ent_ID"),
      QStringLiteral("ent_ID")};
  return c;
}

bool existe(qint64 chave, const QString& conexao) {
  // An invalid QVariant means the query returned no row.
  return ValorUnico(QStringLiteral("SELECT 1 FROM TB_Entregador WHERE ent_ID = ?"), {chave}, conexao).isValid();
}

}  // namespace Entregador
