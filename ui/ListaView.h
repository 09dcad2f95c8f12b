#pragma once

#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QTableView>
#include <functional>
#include <memory>

#include "ui/ListaSql.h"

// The view of a ListaSql: one row per record, whole rows selected one at a
// time, nothing edited. Every row has the same height and the view lays out
// only those on screen: a list that grows to millions of rows when its count
// comes costs the screen no more than one of a hundred.
class ListaView : public QTableView {
  Q_OBJECT
 public:
  ListaView(const QList<ListaSql::Coluna>& colunas, QWidget* parent);

  ListaSql* lista() const { return m_list; }
  // The column headings.
  QHeaderView* header() const { return horizontalHeader(); }
  // The rows the list holds (read so far, and any below them) once the
  // reads under way are done: waits for them.
  int rowCount() const;
  int columnCount() const { return m_list->columnCount(); }
  // A cell's text, its row read first if it is not in memory (waits).
  QString text(int linha, int coluna) const;
  // The selected row, -1 for none.
  int currentRow() const;
  void setCurrentRow(int linha);

  // Calls feito once the keys typed before it have moved the selection
  // (they wait for the list's first page, and after End for its count); at
  // once when none waits. What opens or acts on the selected row comes
  // through here: it acts on the row the keys before it chose.
  void whenSettled(QObject* contexto, std::function<void()> feito);

  // The width a cell needs to show texto whole in that column.
  int textWidth(const QString& texto, int coluna) const;
  // The width the column's rows need, as QTableView::sizeHintForColumn
  // gives it (the rows from the first on screen, as many as the header's
  // resizeContentsPrecision), at a fraction of its cost.
  int contentWidth(int coluna) const;

 protected:
  // Home and End go to the first and last row, as Ctrl+Home and Ctrl+End
  // do: the last row of the list, not the last one read; before the list
  // is counted, once it is (the window answers meanwhile).
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  // A key that moves the selection, typed while keys before it wait,
  // waits behind them.
  void keyPressEvent(QKeyEvent* e) override;
  void changeEvent(QEvent* e) override;
  // The focus is drawn around the whole current row.
  void paintEvent(QPaintEvent* e) override;

 private:
  // A key, or what acts on the row, waiting for the keys before it.
  struct Waiting {
    std::shared_ptr<QKeyEvent> key;
    QPointer<QObject> context = {};
    std::function<void()> done = {};
  };
  bool waiting() const;
  void wait(Waiting w);
  // Takes what waits, in order, as far as the list lets it.
  void settle();
  void onCounted();
  QSize textSize(const QString& texto, int coluna) const;
  // Rows as high as one line of text in the list's font.
  void fitRowHeight();

  ListaSql* m_list;
  bool m_endAfterCount = false;  // Ctrl+End came before the count
  QList<Waiting> m_waiting;
  bool m_settling = false;
};
