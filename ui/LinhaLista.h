#pragma once

#include <QStringList>
#include <QVariant>

// One row of a ListaSql as read, its values by column name (any letter
// case) or position. It refers to the list's own names and values: it lives
// no longer than the call it is given to.
class LinhaLista {
 public:
  LinhaLista(const QStringList& nomes, const QVariantList& valores) : m_nomes(nomes), m_valores(valores) {}
  QVariant value(const QString& coluna) const;
  QVariant value(int i) const { return m_valores.value(i); }
  const QVariantList& valores() const { return m_valores; }

 private:
  const QStringList& m_nomes;
  const QVariantList& m_valores;
};
