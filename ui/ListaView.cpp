#include "ui/ListaView.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QSet>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {
// Cells draw no focus of their own: the view draws it around the row.
class NoCellFocus : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(o, index);
    o->state &= ~QStyle::State_HasFocus;
  }
};
}  // namespace

ListaView::ListaView(const QList<ListaSql::Coluna>& colunas, QWidget* parent)
    : QTableView(parent), m_list(new ListaSql(colunas, this)) {
  setModel(m_list);
  setItemDelegate(new NoCellFocus(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(false);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  // Tab leaves the list.
  setTabKeyNavigation(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  QHeaderView* h = horizontalHeader();
  h->setSectionsClickable(false);
  h->setHighlightSections(false);
  h->setSectionsMovable(true);
  h->setFirstSectionMovable(false);
  h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  h->setStretchLastSection(false);
  // Rows of one fixed height: the view finds a row by arithmetic and never
  // asks the model about rows it does not show.
  QHeaderView* v = verticalHeader();
  v->hide();
  v->setSectionResizeMode(QHeaderView::Fixed);
  v->setMinimumSectionSize(1);
  fitRowHeight();
  connect(m_list, &ListaSql::counted, this, &ListaView::onCounted);
  connect(m_list, &ListaSql::countFailed, this, &ListaView::onCounted);
  // A new search forgets the keys that moved in the rows it replaces (the
  // rows of the one they were typed for keep them); what acts on the row
  // waits for the new rows. A list too short to be counted goes to its end
  // once listed, after the dialog has made its first row current.
  connect(m_list, &QAbstractItemModel::modelReset, this, [this] {
    if (m_list->readingFirst()) return;
    m_endAfterCount = false;
    m_waiting.removeIf([](const Waiting& w) { return bool(w.key); });
    if (!m_waiting.isEmpty()) QMetaObject::invokeMethod(this, &ListaView::settle, Qt::QueuedConnection);
  });
  connect(
      m_list, &ListaSql::reloaded, this,
      [this] {
        // Not when another search is being read since.
        if (!m_list->countPending() && !m_list->readingFirst()) onCounted();
      },
      Qt::QueuedConnection);
}

int ListaView::currentRow() const {
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.row() : -1;
}

void ListaView::setCurrentRow(int linha) {
  // A row asked for by number is one the list will have once its read lands.
  if (linha >= m_list->rowCount()) m_list->waitForReads();
  if (linha < 0 || linha >= m_list->rowCount()) {
    setCurrentIndex(QModelIndex());
    return;
  }
  setCurrentIndex(m_list->index(linha, 0));
}

int ListaView::rowCount() const {
  m_list->waitForReads();
  return m_list->rowCount();
}

QString ListaView::text(int linha, int coluna) const {
  m_list->ensureNow(linha, linha);
  return m_list->text(linha, coluna);
}

bool ListaView::waiting() const { return m_list->readingFirst() || m_endAfterCount || !m_waiting.isEmpty(); }

void ListaView::wait(Waiting w) {
  m_waiting.append(std::move(w));
  if (m_list->readingFirst()) m_list->whenListed(this, [this] { settle(); });
}

void ListaView::whenSettled(QObject* contexto, std::function<void()> feito) {
  if (!waiting()) {
    feito();
    return;
  }
  wait({nullptr, contexto, std::move(feito)});
}

void ListaView::keyPressEvent(QKeyEvent* e) {
  static const QSet<int> movem{Qt::Key_Up,     Qt::Key_Down,     Qt::Key_Left, Qt::Key_Right,
                               Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
  // Letters move too: to the row they begin.
  const bool letra = !e->text().isEmpty() && e->text().at(0).isPrint() &&
                     !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  if ((movem.contains(e->key()) || letra) && waiting()) {
    wait({std::make_shared<QKeyEvent>(e->type(), e->key(), e->modifiers(), e->text(), e->isAutoRepeat(), e->count())});
    e->accept();
    return;
  }
  QTableView::keyPressEvent(e);
}

void ListaView::settle() {
  if (m_settling) return;
  m_settling = true;
  const QPointer<ListaView> vivo(this);
  while (!m_waiting.isEmpty() && !m_list->readingFirst() && !m_endAfterCount) {
    const Waiting w = m_waiting.takeFirst();
    if (w.key) {
      QTableView::keyPressEvent(w.key.get());
    } else if (w.context) {
      w.done();
      if (!vivo) return;
    }
  }
  m_settling = false;
  if (!m_waiting.isEmpty() && m_list->readingFirst()) m_list->whenListed(this, [this] { settle(); });
}

QModelIndex ListaView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
  if (cursorAction == MoveEnd && (m_list->countPending() || m_list->readingFirst())) m_endAfterCount = true;
  if (m_endAfterCount) return currentIndex();
  if (cursorAction != MoveHome && cursorAction != MoveEnd) return QTableView::moveCursor(cursorAction, modifiers);
  // The row changes, the column stays: the list does not scroll sideways.
  const int linha = cursorAction == MoveHome ? 0 : m_list->rowCount() - 1;
  return m_list->index(linha, std::max(currentIndex().column(), 0));
}

void ListaView::changeEvent(QEvent* e) {
  QTableView::changeEvent(e);
  if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) fitRowHeight();
}

void ListaView::paintEvent(QPaintEvent* e) {
  QTableView::paintEvent(e);
  const QModelIndex atual = currentIndex();
  if (!atual.isValid() || !(hasFocus() || viewport()->hasFocus())) return;
  const QRect linha(-horizontalOffset(), rowViewportPosition(atual.row()), horizontalHeader()->length(),
                    rowHeight(atual.row()));
  if (!linha.intersects(viewport()->rect())) return;
  QStyleOptionViewItem v;
  initViewItemOption(&v);
  QStyleOptionFocusRect o;
  o.QStyleOption::operator=(v);
  o.state |= QStyle::State_KeyboardFocusChange;
  const QPalette::ColorGroup grupo = isEnabled() ? QPalette::Normal : QPalette::Disabled;
  o.backgroundColor =
      v.palette.color(grupo, selectionModel()->isSelected(atual) ? QPalette::Highlight : QPalette::Window);
  o.rect = linha;
  QPainter p(viewport());
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
}

void ListaView::onCounted() {
  if (m_endAfterCount) {
    m_endAfterCount = false;
    setCurrentRow(m_list->rowCount() - 1);
    scrollTo(currentIndex());
  }
  settle();
}

QSize ListaView::textSize(const QString& texto, int coluna) const {
  QStyleOptionViewItem o;
  initViewItemOption(&o);
  o.index = m_list->index(0, coluna);
  o.features |= QStyleOptionViewItem::HasDisplay;
  o.text = texto;
  const QWidget* w = this;
  return style()->sizeFromContents(QStyle::CT_ItemViewItem, &o, QSize(), w);
}

int ListaView::textWidth(const QString& texto, int coluna) const { return textSize(texto, coluna).width(); }

int ListaView::contentWidth(int coluna) const {
  // Laying out every cell of a page as the view would took most of a
  // key's work on the screen. A cell's width grows with its text's
  // advance in its font: the widest text is found by that, and only its
  // cell is laid out.
  const QAbstractItemModel* m = model();
  const int de = std::max(0, rowAt(0));
  const int precisao = horizontalHeader()->resizeContentsPrecision();
  const int ate = precisao < 0 ? m->rowCount() : int(std::min<qint64>(m->rowCount(), qint64(de) + precisao));
  const QFontMetricsF metricas(font());
  QHash<QString, qreal> medidas;
  int maisLarga = -1;
  qreal maior = -1;
  for (int r = de; r < ate; ++r) {
    const QModelIndex i = m->index(r, coluna);
    const QString texto = i.data(Qt::DisplayRole).toString();
    const QVariant fonte = i.data(Qt::FontRole);
    qreal w = 0;
    if (fonte.isValid()) {
      w = QFontMetricsF(fonte.value<QFont>()).horizontalAdvance(texto);
    } else {
      auto it = medidas.constFind(texto);
      if (it == medidas.cend()) it = medidas.insert(texto, metricas.horizontalAdvance(texto));
      w = *it;
    }
    if (w > maior) {
      maior = w;
      maisLarga = r;
    }
  }
  return maisLarga < 0 ? 0 : sizeHintForIndex(m->index(maisLarga, coluna)).width();
}

void ListaView::fitRowHeight() {
  // Setting the height walks every row: only when it changes.
  const int altura = textSize(QStringLiteral("Ág"), 0).height();
  if (altura != verticalHeader()->defaultSectionSize()) verticalHeader()->setDefaultSectionSize(altura);
}
