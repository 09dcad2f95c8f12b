#pragma once

#include <QBrush>
#include <QFont>
#include <QString>

#include "ui/ListaView.h"

// A row of a list as its view draws it: the cells read through the model.
struct LinhaVista {
  const ListaView* lista = nullptr;
  int linha = -1;

  bool valida() const { return lista && linha >= 0 && linha < lista->rowCount(); }
  QVariant dado(int coluna, int role) const { return lista->model()->index(linha, coluna).data(role); }
  QString text(int coluna) const { return lista->text(linha, coluna); }
  QBrush foreground(int coluna) const { return dado(coluna, Qt::ForegroundRole).value<QBrush>(); }
  QFont font(int coluna) const {
    const QVariant f = dado(coluna, Qt::FontRole);
    return f.isValid() ? f.value<QFont>() : lista->font();
  }
  QString toolTip(int coluna) const { return dado(coluna, Qt::ToolTipRole).toString(); }
  QRect retangulo() const { return lista->visualRect(lista->model()->index(linha, 0)); }
};

// The row whose first column reads codigo; an invalid one when none does.
inline LinhaVista linhaComCodigo(const ListaView* lista, const QString& codigo) {
  for (int i = 0; i < lista->rowCount(); ++i)
    if (lista->text(i, 0) == codigo) return {lista, i};
  return {lista, -1};
}
