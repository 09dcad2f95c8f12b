#pragma once

// What the register windows store, without their windows: the value a box's
// text stands for, the key taken and the row written in one transaction,
// and the checks that run inside it.
//
// A register's save is one call:
//   qint64 chave = Registro::inclui(tabela, valores, [&] { ...checks, may throw Recusa... });
//   Registro::altera(tabela, chave, valores, [&] { ...checks, other rows... });
//   Registro::exclui(tabela, chave, [&] { ...refuse when the row is in use... });
// Each runs on cnAuxiliar inside BEGIN IMMEDIATE: the callback's checks see
// what the write will see, and a Recusa or an error rolls everything back.

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <exception>
#include <functional>

#include "core/Dados.h"

namespace Registro {

// How a column's value is shown in a box and stored.
enum class Tipo {
  Texto,     // as typed; an empty box stores an empty text, never Null
  Inteiro,   // whole number; an empty box stores Null
  Dinheiro,  // "1.234,50" in the box, a number in the table; empty: Null
  Reais,     // shown as "R$ 1.234,50" (lists only), stored as Dinheiro
  Data,      // "dd/MM/yyyy" in the box, "yyyy-MM-dd" in the table; a partial or impossible date: Null
};

// The value stored for a box's text. Throws AppError (type mismatch) for a
// number or amount that does not read as one.
QVariant valorSql(Tipo tipo, const QString& texto);
// The text a box shows for a stored value; Null gives the empty text.
QString textoDoValor(Tipo tipo, const QVariant& valor);

// A register's table. Names come from the program, never from input.
struct Tabela {
  QString nome = {};        // "TB_Categoria"
  QString chave = {};       // "cat_ID", a whole number
  QString sincroniza = {};  // online-copy flag set to 'S' by every update; empty: none
};

struct Valor {
  QString coluna = {};
  QVariant valor = {};
};

// A save or a delete refused by a check: nothing was written. The register
// shows aviso (information box, title "Aviso") and puts the focus back into
// the box of coluna, if any.
class Recusa : public std::exception {
 public:
  Recusa(QString coluna, QString aviso) : coluna(std::move(coluna)), aviso(std::move(aviso)) {}
  const char* what() const noexcept override { return "Recusa"; }
  QString coluna = {};
  QString aviso = {};
};

// What a register shows when another counter got there first.
inline const QString kAvisoAlterado =
    QStringLiteral("Este registro foi alterado por outro usuário. Os dados atuais serão exibidos.");
inline const QString kAvisoNaoExiste = QStringLiteral("Este registro não existe mais.");

// A row as read: its columns by name in lower case.
using Linha = QHash<QString, QVariant>;

// The row keyed chave; an empty Linha when there is none. Throws AppError.
Linha le(const Tabela& tabela, qint64 chave, const QString& conexao = kCnBanco);
// The current row of rs (every column it read).
Linha linhaDe(const Recordset& rs);

// A save refused because the row changed since the window loaded it: atual
// holds it as it is now. Nothing was written.
class Alterado : public std::exception {
 public:
  explicit Alterado(Linha atual) : atual(std::move(atual)) {}
  const char* what() const noexcept override { return "Alterado"; }
  Linha atual;
};

// A save of a row that another counter deleted meanwhile: nothing was written.
class NaoExiste : public AppError {
 public:
  explicit NaoExiste(qint64 chave)
      : AppError(kErroBanco, QStringLiteral("O registro %1 não existe mais.").arg(chave), QStringLiteral("Frumento")) {}
};

// Rows of the table, over cnBanco.
int contagem(const Tabela& tabela);

// True when a row other than the one keyed exceto (Null: none) holds valor
// in coluna, compared as the database compares names (letter case and
// accents ignored).
bool existeOutro(const Tabela& tabela, const QString& coluna, const QVariant& valor, const QVariant& exceto = {},
                 const QString& conexao = kCnBanco);

// The whole insert in one write transaction on cnAuxiliar: verifica runs
// first (it may throw Recusa), then the new key (highest + 1, or 1) is taken
// and the row inserted. Returns the new key. Throws Recusa or AppError.
qint64 inclui(const Tabela& tabela, const QList<Valor>& valores, const std::function<void()>& verifica = {});

// Updates the row keyed chave in one write transaction: antes runs first (it
// may throw Recusa or write other rows), then the row is updated with the
// online-copy flag. With carregada (the row as the window loaded it), the
// row is first compared with it, inside the transaction, on the columns
// written: one that differs throws Alterado. A carregada of no row or of
// another row proves nothing either: Alterado, nothing written. Throws
// Recusa, Alterado, NaoExiste when no row has the key, or AppError.
void altera(const Tabela& tabela, qint64 chave, const QList<Valor>& valores, const std::function<void()>& antes = {},
            const Linha* carregada = nullptr);

// Deletes the row keyed chave in one write transaction after antes (which
// may throw Recusa). Returns the rows deleted (0: it was gone already).
int exclui(const Tabela& tabela, qint64 chave, const std::function<void()>& antes = {});

}  // namespace Registro
