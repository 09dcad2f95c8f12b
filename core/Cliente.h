#pragma once

// The client register and its two dialogs, without their windows: the
// table, the list of the dialogs (optionally with each client's order
// statistics from one grouped query), and how those statistics are shown.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "core/Localizar.h"
#include "core/Registro.h"

namespace Cliente {

const Registro::Tabela& tabela();

// A client's statistics over its orders p that count (client c): what
// the find dialog groups and what the summary table keeps must agree.
// Number of orders, first and last date, sum of the totals, named as the
// dialog's list reads them.
inline constexpr const char* kPedidosQueContam = "p.ped_cli_Telefone = c.cli_Telefone AND p.ped_Status <> 'Cancelado'";
inline constexpr const char* kEstatisticas =
    "count(p.ped_Ono) AS Qtd, min(p.ped_Data) AS Cli_Desde, max(p.ped_Data) AS Dt_UltPed, "
    "sum(p.ped_Total) AS SomaPedidos";

// The box a dialog searches by; Todos is the list on opening.
enum class Busca { Todos, Telefone, Nome, Endereco };

struct Lista {
  bool estatisticas = false;  // Qtd, Cli_Desde, Dt_UltPed, SomaPedidos per client
  bool numero = true;         // cli_Numero read (the pick dialog's searches leave it out)
  // The statistics read from TB_Cliente_Resumo (see temResumo) instead of
  // grouping each client's orders: the same values, a row read by key.
  bool resumo = false;
  // Todos only: the clients after this key.
  std::optional<qint64> apos = std::nullopt;
  // A list read in pages: at most `limite` clients (0: all), after the first
  // `deslocamento` of the list.
  int limite = 0;
  qint64 deslocamento = 0;
  // A telephone search with many matches walks the clients in key order
  // rather than sorting them out of the telephone index (see muitos).
  bool percorreChave = false;
  // A search that begins with a wildcard, narrowed by the substring index's
  // query (see trechos).
  std::optional<QString> trechos = std::nullopt;
};

// The dialogs' list: Cli_ID, cli_Nome, cli_Telefone, cli_Tipo,
// cli_Logradouro, cli_Numero (Null when not read), and with statistics the
// client's orders that are not cancelled (any letter case; an order without
// a status is left out too). Todos lists every client in key order; a
// search lists the clients whose column begins with prefixo (its letter
// case ignored; "%" in it matches any run of characters and "_" any one,
// the text still a bound value; a Null column never matches): by telephone
// in key order, by name in name order, by street in street order.
Localizar::Sql lista(Busca busca, const QString& prefixo, const Lista& opcoes);
// The result columns lista sorts by, the key last (for reading it by key).
QStringList ordemLista(Busca busca, const Lista& opcoes);
// Whether the database open as conexao has TB_Cliente_Resumo, the
// per-client statistics its triggers keep (the current schema has it).
bool temResumo(const QString& conexao = kCnBanco);
// Whether a search matches so many clients that a page is found sooner by
// walking them in key order than by sorting them out of the column's index.
bool muitos(Busca busca, const QString& prefixo, const QString& conexao = kCnBanco);
// Matches at or above which muitos holds.
inline constexpr int kMuitos = 20'000;
// A search whose text begins with a wildcard and matches few clients: the
// substring index's query that finds them (Trecho::estreita). With
// kTrechos or more, walking the list's own order finds a page at once.
std::optional<QString> trechos(Busca busca, const QString& prefixo, const QString& conexao = kCnBanco);
inline constexpr int kTrechos = 2'000;
// SELECT count(*) with the same filter.
Localizar::Sql contagem(Busca busca, const QString& prefixo, const std::optional<QString>& trechos = std::nullopt);
// The whole row of the client with this telephone text.
Localizar::Sql porTelefone(const QString& telefone);

// Statistics cells as the find dialog shows them.
// "Consumo": the sum as 1.234,50; empty when there is no order.
QString consumo(const QVariant& soma);
// "Ticket Médio": sum / count as 1.234,50; empty unless both are numbers.
QString ticketMedio(const QVariant& qtd, const QVariant& soma);
// A date cell (first or last order) as dd/MM/yyyy; empty for Null.
QString dataPedido(const QVariant& data);
// At most one order: the count is shown in light red.
bool poucosPedidos(const QVariant& qtd);
// A first order placed hoje: the client is new.
bool clienteNovo(const QVariant& qtd, const QVariant& desde, const QDate& hoje);

}  // namespace Cliente
