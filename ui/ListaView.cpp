#include "ui/ListaView.h"

#include <QHeaderView>
#include <QStyle>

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
  connect(m_lista, &ListaSql::contada, this, &ListaView::aoContar);
  connect(m_lista, &QAbstractItemModel::modelReset, this, [this] { m_aoFim = false; });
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

QString ListaView::text(int linha, int coluna) const {
  m_lista->garante(linha, linha);
  return m_lista->texto(linha, coluna);
}

QModelIndex ListaView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
  m_aoFim = cursorAction == MoveEnd && m_lista->aContar();
  if (m_aoFim) return currentIndex();
  return QTreeView::moveCursor(cursorAction, modifiers);
}

void ListaView::aoContar() {
  if (!m_aoFim) return;
  m_aoFim = false;
  setCurrentRow(m_lista->rowCount() - 1);
  scrollTo(currentIndex());
}

int ListaView::larguraTexto(const QString& texto, int coluna) const {
  QStyleOptionViewItem o;
  initViewItemOption(&o);
  o.index = m_lista->index(0, coluna);
  o.features |= QStyleOptionViewItem::HasDisplay;
  o.text = texto;
  const QWidget* w = this;
  return style()->sizeFromContents(QStyle::CT_ItemViewItem, &o, QSize(), w).width();
}
