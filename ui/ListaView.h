#pragma once

#include <QTreeView>

#include "ui/ListaSql.h"

// The view of a ListaSql: one row per record, whole rows selected one at a
// time, nothing edited. The rows below those read come as it scrolls.
class ListaView : public QTreeView {
  Q_OBJECT
 public:
  ListaView(const QList<ListaSql::Coluna>& colunas, QWidget* parent);

  ListaSql* lista() const { return m_lista; }
  // The rows the list holds now (read so far, and any below them).
  int rowCount() const { return m_lista->rowCount(); }
  int columnCount() const { return m_lista->columnCount(); }
  // A cell's text, its row read first if it is not in memory.
  QString text(int linha, int coluna) const;
  // The selected row, -1 for none.
  int currentRow() const;
  void setCurrentRow(int linha);

  // A tree view asks its model for more rows on every layout; this list
  // reads more only as it is scrolled to its end.
  void doItemsLayout() override;
  // The width a cell needs to show texto whole in that column.
  int larguraTexto(const QString& texto, int coluna) const;

 protected:
  // Ctrl+End and the like go to the list's last row, not the last one read;
  // before the list is counted, once it is (the window answers meanwhile).
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

 private:
  void aoContar();

  ListaSql* m_lista;
  bool m_aoFim = false;  // Ctrl+End came before the count
};
