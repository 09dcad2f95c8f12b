#include "core/AcoesPedido.h"

#include "core/BuscaPedido.h"
#include "core/Dados.h"

namespace AcoesPedido {

Situacao situacao(qint64 numero) {
  Recordset rs(QStringLiteral("SELECT ped_Status FROM TB_Pedido WHERE ped_Ono = ?"), {numero}, kCnAuxiliar);
  if (rs.RecordCount() == 0) return Situacao::NaoCadastrado;
  rs.MoveFirst();
  return BuscaPedido::cancelado(rs.value(QStringLiteral("ped_Status"))) ? Situacao::Cancelado : Situacao::Ativo;
}

bool cancela(qint64 numero) {
  Transaction t(kCnAuxiliar);
  const int n = Executa(QStringLiteral("UPDATE TB_Pedido SET ped_Status = 'CANCELADO', fl_sincroniza = 'S', "
                                       "ped_Valor_Pago = 0, ped_Troco = 0, ped_Total = 0 WHERE ped_Ono = ?"),
                        {numero}, kCnAuxiliar);
  if (n == 0) return false;
  // The items keep their online-copy mark: item rows have no key and are
  // appended there, so sending the zeroed rows would add them beside the
  // sold ones. The order's status and zero total carry the cancellation.
  Executa(QStringLiteral("UPDATE TB_Item SET ite_Quantidade = 0, ite_Preco = 0, ite_Total = 0 "
                         "WHERE ite_Ono = ?"),
          {numero}, kCnAuxiliar);
  t.commit();
  return true;
}

bool atribuiEntregador(qint64 numero, const QString& nome) {
  return Executa(QStringLiteral("UPDATE TB_Pedido SET fl_sincroniza = 'S', ped_Entregador = ? WHERE ped_Ono = ?"),
                 {nome, numero}, kCnAuxiliar) > 0;
}

}  // namespace AcoesPedido
