/*
 * Converts between a box's text and the stored value for each Tipo, and runs each register write
 * on kCnAuxiliar inside a Transaction that commits only after the checks, the key choice and the
 * statement succeed. Table and column names are formatted into the SQL, while values are bound as
 * parameters.
 */
#include "core/Registro.h"

#include <QDate>
#include <QStringList>

#include "core/Money.h"
#include "core/Texto.h"

namespace {

QVariant nulo(QMetaType tipo) { return QVariant(tipo); }

// Null and the empty text are different values.
bool mesmoValor(const QVariant& a, const QVariant& b) { return a.isNull() == b.isNull() && (a.isNull() || a == b); }

AppError tipoIncompativel(const QString& texto) {
  return AppError(kErroTipo, QStringLiteral("Tipo incompatível: \"%1\"").arg(texto), QStringLiteral("Frumento"));
}

}  // namespace

namespace Registro {

QVariant valorSql(Tipo tipo, const QString& texto) {
  const QString t = texto.trimmed();
  switch (tipo) {
    case Tipo::Texto:
      // Untrimmed: the text is stored exactly as typed, and a null QString becomes an empty one,
      // so the column never receives Null.
      return texto.isNull() ? QStringLiteral("") : texto;
    case Tipo::Inteiro: {
      if (t.isEmpty()) return nulo(QMetaType::fromType<qint64>());
      bool ok = false;
      // Parsed after trimming: " 42 " gives 42, while "4,2" or "abc" fails and throws the type
      // error.
      const qint64 n = t.toLongLong(&ok);
      if (!ok) throw tipoIncompativel(texto);
      return n;
    }
    case Tipo::Dinheiro:
    case Tipo::Reais: {
      if (t.isEmpty()) return nulo(QMetaType::fromType<double>());
      const std::optional<Money> m = Money::parse(t);
      if (!m) throw tipoIncompativel(texto);
      return m->toSql();
    }
    case Tipo::Data: {
      // Any text that does not give a valid date, the empty box included, stores a typed null
      // instead of throwing.
      const QDate d = parseDateBr(texto);
      if (!d.isValid()) return nulo(QMetaType::fromType<QString>());
      return d.toString(QStringLiteral("yyyy-MM-dd"));
    }
  }
  return texto;
}

QString textoDoValor(Tipo tipo, const QVariant& valor) {
  if (valor.isNull()) return {};
  switch (tipo) {
    case Tipo::Texto:
    case Tipo::Inteiro:
      return valor.toString();
    case Tipo::Dinheiro:
      return Money::fromSql(valor).format();
    case Tipo::Reais:
      return Money::fromSql(valor).formatReais();
    case Tipo::Data: {
      // A date value formats directly; otherwise the first ten characters are read as yyyy-MM-dd,
      // so a stored timestamp shows only its day, and text that fails to parse is shown as stored.
      if (valor.typeId() == QMetaType::QDate || valor.typeId() == QMetaType::QDateTime)
        return valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
      const QString s = valor.toString();
      const QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
      return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : s;
    }
  }
  return valor.toString();
}

int contagem(const Tabela& tabela) {
  AbreConexao();
  return ValorUnico(QStringLiteral("SELECT count(*) FROM %1").arg(tabela.nome)).toInt();
}

bool existeOutro(const Tabela& tabela, const QString& coluna, const QVariant& valor, const QVariant& exceto,
                 const QString& conexao) {
  if (conexao == kCnBanco) AbreConexao();
  QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(tabela.nome, coluna);
  QVariantList p{valor};
  // A Null or invalid exceto adds no exclusion, so every row counts; otherwise the edited row is
  // left out, so renaming row 7 to its own name finds no other.
  if (!exceto.isNull() && exceto.isValid()) {
    sql += QStringLiteral(" AND %1 <> ?").arg(tabela.chave);
    p << exceto;
  }
  return ValorUnico(sql + QStringLiteral(" LIMIT 1"), p, conexao).isValid();
}

qint64 inclui(const Tabela& tabela, const QList<Valor>& valores, const std::function<void()>& verifica) {
  Transaction t(kCnAuxiliar);
  // verifica runs under the write lock before the key is taken, so a Recusa uses no key and its
  // checks see what the insert will see.
  if (verifica) verifica();
  // The next key is read inside the same transaction, so two counters inserting at once cannot
  // take the same key.
  const qint64 chave = ProximaChave(tabela.nome, tabela.chave, kCnAuxiliar);
  QStringList colunas{tabela.chave};
  QStringList marcas{QStringLiteral("?")};
  QVariantList p{chave};
  for (const Valor& v : valores) {
    colunas << v.coluna;
    marcas << QStringLiteral("?");
    p << v.valor;
  }
  Executa(QStringLiteral("INSERT INTO %1 (%2) VALUES(%3)").arg(tabela.nome, colunas.join(u','), marcas.join(u',')), p,
          kCnAuxiliar);
  t.commit();
  return chave;
}

Linha le(const Tabela& tabela, qint64 chave, const QString& conexao) {
  if (conexao == kCnBanco) AbreConexao();
  const Recordset rs(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(tabela.nome, tabela.chave), {chave}, conexao);
  return linhaDe(rs);
}

Linha linhaDe(const Recordset& rs) {
  Linha linha;
  if (rs.eof()) return linha;
  for (int i = 0; i < rs.FieldCount(); ++i) linha.insert(rs.FieldName(i).toLower(), rs.value(i));
  return linha;
}

void altera(const Tabela& tabela, qint64 chave, const QList<Valor>& valores, const std::function<void()>& antes,
            const Linha* carregada) {
  Transaction t(kCnAuxiliar);
  if (carregada) {
    // Read under the write lock: no other counter can change it before our write.
    Linha atual = le(tabela, chave, kCnAuxiliar);
    if (atual.isEmpty()) throw NaoExiste(chave);
    // Without the window's own read of this row there is nothing to compare with.
    const QVariant lida = carregada->value(tabela.chave.toLower());
    if (lida.isNull() || lida.toLongLong() != chave) throw Alterado(std::move(atual));
    for (const Valor& v : valores) {
      const QString coluna = v.coluna.toLower();
      // Only the columns being written are compared; a change by someone else to another column
      // does not block this save.
      if (!mesmoValor(atual.value(coluna), carregada->value(coluna))) throw Alterado(std::move(atual));
    }
  }
  // antes runs after the comparison, so a stale window is reported as Alterado before any check or
  // extra write.
  if (antes) antes();
  QStringList sets;
  QVariantList p;
  for (const Valor& v : valores) {
    sets << v.coluna + QStringLiteral(" = ?");
    p << v.valor;
  }
  // The online-copy flag is set as a literal in every update of a table that has one; it adds no
  // parameter.
  if (!tabela.sincroniza.isEmpty()) sets << tabela.sincroniza + QStringLiteral(" = 'S'");
  p << chave;
  const int n = Executa(
      QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(tabela.nome, sets.join(QStringLiteral(", ")), tabela.chave),
      p, kCnAuxiliar);
  // A row deleted by another counter meanwhile: nothing was saved.
  if (n == 0) throw NaoExiste(chave);
  t.commit();
}

int exclui(const Tabela& tabela, qint64 chave, const std::function<void()>& antes) {
  Transaction t(kCnAuxiliar);
  if (antes) antes();
  const int n =
      Executa(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(tabela.nome, tabela.chave), {chave}, kCnAuxiliar);
  // A missing row is not an error here: the count returned is 0 and the transaction still commits.
  t.commit();
  return n;
}

}  // namespace Registro
