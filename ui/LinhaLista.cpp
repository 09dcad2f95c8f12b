/*
 * Looks a value up by column name, in any case; the first match wins.
 */
#include "ui/LinhaLista.h"

QVariant LinhaLista::value(const QString& coluna) const {
  for (qsizetype i = 0; i < m_nomes.size(); ++i)
    if (m_nomes[i].compare(coluna, Qt::CaseInsensitive) == 0) return m_valores.value(i);
  return {};
}
