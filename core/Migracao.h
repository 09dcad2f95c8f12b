#pragma once

#include <QString>

// Schema version 2: the item name (TB_Item.ite_Nome) and the product name
// (TB_Produto.pro_Produto) are declared VARCHAR(100). SQLite cannot change a
// column's declared type in place, so each table is rebuilt with its rows,
// indexes and triggers, all in one transaction with the version bump.
constexpr int kVersaoNomeItem100 = 2;

// Runs on an open connection. True when the database was brought to version
// 2; false when it already was there or past it (left alone). Throws
// AppError with nothing changed when a step fails.
bool atualizaTamanhoNomeItem(const QString& conexao);

// Text columns and indexes declared with SQLite's built-in NOCASE collation
// are rebuilt with the program's own (kColacaoTexto), so that a tool without
// it refuses to write through them instead of disturbing their order. Runs
// inside the caller's transaction. Throws AppError.
void renomeiaColacao(const QString& conexao);
