#pragma once

#include <QString>
#include <QVariant>

#include "core/Dados.h"

// A new row of TB_Cliente, every text as its box shows it.
struct ClienteNovo {
  QString telefone, nome, rg, tipo, logradouro, numero, complemento, bairro, cidade, uf, cep;
  QString dataNasc;  // dd/mm/yyyy as typed; stored as an ISO date or NULL
  QString email, observacao;
};

// The characters a column of TB_Cliente holds: the width the schema
// declares, or 255 for a text column without one (a Jet text column).
int tamanhoColunaCliente(const QString& coluna);

// True when a client with this telephone text is stored.
bool telefoneCadastrado(const QString& telefone, const QString& conexao = kCnBanco);

enum class Inclusao { Incluido, TelefoneDuplicado };

// Inserts the row with this code. A telephone that the table already holds
// comes back as TelefoneDuplicado (the column is unique). Throws AppError
// for any other failure.
Inclusao insereCliente(qint64 codigo, const ClienteNovo& cliente, const QString& conexao = kCnAuxiliar);

// The whole save in one write transaction on cnAuxiliar: the telephone is
// checked again, the next code taken and the row inserted, so that neither
// another counter's client with the same telephone nor its code can slip in
// between. *codigo receives the new code when the client is stored.
Inclusao incluiCliente(const ClienteNovo& cliente, qint64* codigo);
