#pragma once

// The order search, the order query and the client history without their
// windows: the list queries, the order with its items, the history's
// summary and the products a client orders most.
//
// Typed texts are bound values. In the telephone and name boxes "%" matches
// any run of characters and "_" any one, as the operators use them; the
// part before the first of them is also given as a range of the column's
// collation so that the column's index does the narrowing on a large table.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>
#include <utility>

#include "core/Localizar.h"
#include "core/Money.h"

namespace BuscaPedido {

// Each list query returns ped_Ono, ped_cli_Telefone, ped_cli_Nome,
// ped_Data, ped_Total, ped_Status and ped_Entregador, highest number first.

// The orders of one day.
Localizar::Sql porData(const QDate& data);
// The orders whose telephone text begins with prefixo (every order with a
// telephone when it is empty).
Localizar::Sql porTelefone(const QString& prefixo);
// The same by client name; letter case and accents do not count.
Localizar::Sql porNome(const QString& prefixo);
// The orders whose number, written in decimal, begins with prefixo: "1"
// finds 1, 10 to 19, 100 to 199... A text with anything but digits finds
// nothing; an empty one finds every order.
Localizar::Sql porNumero(const QString& prefixo);

// A search read a page at a time, highest number first, each page going on
// below the last number read: the first orders of two million come after a
// short query whatever the search, and a page deep in them costs the same.
class Paginas {
 public:
  static Paginas porData(const QDate& data);
  static Paginas porTelefone(const QString& prefixo);
  static Paginas porNome(const QString& prefixo);
  static Paginas porNumero(const QString& prefixo);

  struct Linhas {
    QStringList colunas;
    QVector<QVariantList> linhas;
  };
  // At most limite orders with a number below abaixoDe (none: from the
  // highest), in the columns of the list queries. Throws AppError.
  Linhas le(std::optional<qint64> abaixoDe, int limite, const QString& conexao = QString()) const;
  // At most limite orders with a number above acimaDe (none: the lowest
  // ones), the nearest first: lowest number first.
  Linhas leAcima(std::optional<qint64> acimaDe, int limite, const QString& conexao = QString()) const;
  // At most limite orders from the one at posicao in the list (0: the highest).
  Linhas salta(qint64 posicao, int limite, const QString& conexao = QString()) const;
  // How many orders the search lists.
  qint64 conta(const QString& conexao = QString()) const;

  // Matches at or above which a text search walks the orders from the
  // highest number down instead of sorting them out of the column's index.
  static constexpr int kMuitos = 20'000;
  void setMuitos(int muitos) {
    m_muitos = muitos;
    m_percorre.reset();
  }

 private:
  enum class Tipo { Data, Texto, Numero };
  // le in either direction: acima, numbers above chave read upwards.
  Linhas leNoSentido(std::optional<qint64> chave, int limite, const QString& conexao, bool acima) const;
  // The search's condition over TB_Pedido, its values appended to valores.
  QString condicao(QVariantList& valores) const;
  Tipo m_tipo = Tipo::Texto;
  // A text search that begins with a wildcard: narrowed by the substring
  // index when it has few matches. True when it was.
  bool estreitaPorTrechos(const QString& conexao) const;

  QString m_coluna;                           // text search
  QString m_texto;                            // text search, as typed
  mutable QString m_condicao;                 // text search, date
  mutable QVariantList m_valores;             // of m_condicao
  bool m_temInicio = false;                   // text search: a beginning the index narrows by
  QList<std::pair<qint64, qint64>> m_faixas;  // number search: key ranges, highest first
  int m_muitos = kMuitos;
  mutable std::optional<bool> m_percorre;  // text search: walk the key (many matches)
};

// The order with the name of the user who took it (usu_Nome, Null when that
// user is gone); no row when there is no such order.
Localizar::Sql pedido(qint64 numero);
// The order's items in the order they were stored.
Localizar::Sql itens(qint64 numero);

// The products ordered under exactly that telephone, cancelled orders left
// out: ite_cat, ite_Nome, Qtd, Preco, Total, the largest quantity first,
// then by category.
Localizar::Sql topProdutos(const QString& telefone);

// A status counts as cancelled in any letter case.
bool cancelado(const QVariant& status);

// The summary rows of a client's history, added up over the listed orders.
struct Resumo {
  Money total;  // a Null total counts as nothing
  int pedidos = 0;
  int cancelados = 0;
  void soma(const QVariant& total, const QVariant& status);
};

// The texts the list shows: a stored date as dd/MM/yyyy, an amount as
// "R$ 1.234,50" or "1.234,50"; Null gives the empty text.
QString textoData(const QVariant& valor);
QString textoReais(const QVariant& valor);
QString textoValor(const QVariant& valor);

}  // namespace BuscaPedido
