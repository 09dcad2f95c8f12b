#include "ui/ListaView.h"

#include <QHeaderView>

ListaView::ListaView(const QList<ListaSql::Coluna>& colunas, QWidget* parent)
    : QTreeView(parent), m_lista(new ListaSql(colunas, this)) {
  setModel(m_lista);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  header()->setStretchLastSection(false);
}

void ListaView::doItemsLayout() {
  m_lista->setPausa(true);
  QTreeView::doItemsLayout();
  m_lista->setPausa(false);
}

int ListaView::currentRow() const {
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.row() : -1;
}

void ListaView::setCurrentRow(int linha) {
  if (linha < 0 || linha >= m_lista->rowCount()) {
    setCurrentIndex(QModelIndex());
    return;
  }
  setCurrentIndex(m_lista->index(linha, 0));
}
