#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

#include "core/Dados.h"
#include "core/Money.h"

// The client lookup of the order window by telephone number, without
// widgets: the client row and the delivery fee of the client's latest order
// that had one, at today's price. Every value travels as a bound parameter.
namespace ConsultaTelefone {

inline const QString kCategoriaTaxa = QStringLiteral("TAXA DE ENTREGA");

// The columns of a client row as the order window's boxes show them: a Null
// column as a single blank, an empty text as the empty text. The telephone
// of a Null column is the empty text.
struct Cliente {
  QString telefone, nome, tipo, logradouro, numero, complemento, bairro, cidade, uf, cep, observacao;
  QVariant dataNascimento;  // as stored (ISO text), Null when unknown
};

// A client column as its box shows it: " " for Null, else its text.
QString textoCaixa(const QVariant& coluna);

// The client whose cli_Telefone equals telefone (compared as the database
// compares text), or nothing.
std::optional<Cliente> cliente(const QString& telefone, const QString& conexao = kCnBanco);

// True when the stored birth date falls on today's month and day.
bool aniversario(const QVariant& dataNascimento, const QDate& hoje);

// The latest order of this telephone with a delivery-fee item, and that
// item's name.
struct UltimaTaxa {
  qint64 pedido = 0;
  QString nome;
};
std::optional<UltimaTaxa> ultimaTaxa(const QString& telefone, const QString& conexao = kCnBanco);

// The fee row offered for that order: the item's name and quantity, today's
// price of the fee product of that name (the item's own price when the
// product is gone or its price is empty or zero) and whether today's price differs from
// the item's. Nothing when the order holds no fee item any more.
struct TaxaOferecida {
  QString nome;
  QString quantidade;
  Money preco;
  bool precoMudou = false;
};
std::optional<TaxaOferecida> taxaOferecida(const UltimaTaxa& ultima, const QString& conexao = kCnBanco);

}  // namespace ConsultaTelefone
