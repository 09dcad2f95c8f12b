#pragma once

// The rows of a list read from the database a page at a time, by key: a
// list of two million orders holds in memory only a window of rows around
// the ones on screen, and its first rows are on screen after one short
// query.
//
// A list is given a source of pages. Each page goes on from a row already
// read, by the values of the list's sort columns (the row's own key the
// last of them), never by a count of rows: a row another counter adds or
// deletes meanwhile neither hides a row nor shows one twice. A source that
// also reads backwards and counts its rows gives a list whose rows are all
// there from the start, the scroll bar standing for the whole list: the
// window moves to whatever is scrolled to (its last row by reading the
// list's end backwards) and rows far from it are let go.
//
// Every read runs away from the screen's thread, over a read-only
// connection of its own: a key never waits for the disk. The rows come to
// the screen a page (or a screenful) at a time, and a row not yet read is
// drawn empty until they do.

#include <QAbstractTableModel>
#include <QFutureWatcher>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QThreadPool>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

#include "core/Localizar.h"
#include "ui/LinhaLista.h"

class ListaSql : public QAbstractTableModel {
  Q_OBJECT
 public:
  struct Coluna {
    QString titulo = {};
    Qt::Alignment alinhamento = Qt::AlignLeft;
  };

  // What a page read gives: the column names and the rows, in the list's order.
  struct Pagina {
    QStringList colunas;
    QVector<QVariantList> linhas;
  };
  // Where the rows of a list come from. Every function reads over the
  // connection given (one of its own, on a thread of its own) and throws
  // AppError.
  struct Fonte {
    // At most limite rows following the row apos (nullptr: from the first).
    std::function<Pagina(const QString& conexao, const QVariantList* apos, int limite)> depois;
    // At most limite rows just before the row antesDe (nullptr: the last
    // ones). Without it the list only grows as it is scrolled to its end.
    std::function<Pagina(const QString& conexao, const QVariantList* antesDe, int limite)> antes = {};
    // How many rows the list has.
    std::function<qint64(const QString& conexao)> conta = {};
    // At most limite rows from the one at posicao: a jump deep into a list.
    std::function<Pagina(const QString& conexao, qint64 posicao, int limite)> salta = {};
  };
  // A source made, and its first page read, over the connection given:
  // what a search decides (how to narrow it) is decided there too.
  struct Inicio {
    Fonte fonte;
    Pagina primeira;
  };
  using Abertura = std::function<Inicio(const QString& conexao)>;
  // A cell of a row for a role (Qt::DisplayRole and the others the list
  // shows); an invalid QVariant: nothing. The default shows the value's text.
  using Celula = std::function<QVariant(const LinhaLista& linha, int coluna, int role)>;

  // Rows read at once; a view shows fewer.
  static constexpr int kPagina = 100;
  // Rows kept around the ones on screen.
  static constexpr int kJanela = 20 * kPagina;
  // Rows a count adds to the view from which the memory they take is
  // touched away from the screen first.
  static constexpr int kLinhasTocadas = 1 << 16;

  explicit ListaSql(const QList<Coluna>& colunas, QObject* parent = nullptr);
  ~ListaSql() override;

  // The rows of sql (a query ending in its ORDER BY), in the order of the
  // result columns ordem (the last unique and never Null; "+" before a name
  // keeps the planner off its index), each page going on by their values.
  static Fonte byKey(const Localizar::Sql& sql, const QStringList& ordem);
  // The same, its first page read over leitura: an Abertura's work.
  static Inicio openByKey(const Localizar::Sql& sql, const QStringList& ordem, const QString& leitura);
  // Runs sql over the connection.
  static Pagina readPage(const Localizar::Sql& sql, const QString& conexao);

  // Called for each row of a source as it is read, and once its last row has
  // been: the rows the latter returns are shown below it (texts, one per
  // column). A list with them only grows as it is scrolled.
  using AoLer = std::function<void(const LinhaLista&)>;
  using AoFim = std::function<QList<QStringList>()>;

  void setCell(Celula celula) { m_cell = std::move(celula); }
  // Where an error of a later page is reported (TrataErro's source).
  void setErrorSource(const QString& origem) { m_errorSource = origem; }

  // Lists a new source. The rows shown go at once (they no longer answer
  // what is typed); the first page comes when read, and the rows are
  // counted after it. The next reload or clear stops the read. An error
  // there is reported (TrataErro) and leaves the list empty.
  void reload(Fonte fonte, AoLer aoLer = {}, AoFim aoFim = {});
  // Lists what abre gives: a search that decides how to narrow itself
  // with its first page, over the connection it is given.
  void reload(Abertura abre, AoLer aoLer = {}, AoFim aoFim = {});
  // Whether a first page is being read.
  bool readingFirst() const { return m_readingFirst; }
  // Whether any read of the list is under way.
  bool busy() const { return m_busy; }
  // Calls feito once the first page under way has been listed (or failed),
  // at once when none is: what a key asks of the rows it typed for.
  void whenListed(QObject* contexto, std::function<void()> feito);
  // Empties the list.
  void clear();
  // Waits for the reads under way and lists what they give: for whoever
  // must have the rows now (the screen's keys never do).
  void waitForReads();
  // Whether a count is to come (counted then).
  bool countPending() const { return m_countPending; }
  // Asks for rows de to ate (inclusive) if they are not in memory; they
  // come later (dataChanged).
  void ensure(int de, int ate);
  // The same, waiting for them.
  void ensureNow(int de, int ate);
  QString text(int linha, int coluna) const { return data(index(linha, coluna)).toString(); }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 signals:
  // A source's first page is listed (at once or from away from the screen).
  void reloaded();
  // The count has come: rowCount is the whole list.
  void counted();
  // The count that was to come failed: the list grows as it is scrolled.
  void countFailed();

 private:
  friend class ListaSqlProbe;
  // A read away from the screen: what it reads, over the connection given,
  // and what it does with the result once back on the screen's thread.
  using ReadJob = std::function<Inicio(const QString& conexao)>;
  static Fonte byKey(const Localizar::Sql& sql, const QStringList& ordem, const QStringList& colunas);
  using Apply = std::function<void(Inicio&)>;
  struct ReadResult;
  struct RunningRead;
  void request(ReadJob leitura, Apply apply);
  void stopRead();
  void onReadDone();
  // What is left to read once a read is done.
  void readRest();
  // Lists a source whose first page has been read.
  void listFirstPage(Inicio inicio, AoLer aoLer, AoFim aoFim);
  void clearRows();
  void notifyListed();
  // Hands the page's rows to aoLer; at the last page, the rows below it.
  QList<QStringList> takeRows(const Pagina& p);
  // The count, over a connection of its own; its result comes to onCounted.
  void startCount();
  void stopCount();
  void onCounted();
  // Before a count adds many rows to the view: the memory its header will
  // take for them is touched away from the screen, then given back for the
  // header to take (see onCounted); onTouched lists the count once it is.
  // False when there is no memory to touch.
  bool touchMemory(qint64 n);
  void onTouched();
  void applyCount(qint64 n);
  // The rows read below the last one held, above the first, or at de.
  void putBelow(Pagina& p, int pedidas);
  void putAbove(Pagina& p, int pedidas);
  void putJump(Pagina& p, int de, int inicio, bool topo, bool fim);
  // Asks for pedidas rows below the last one held (abaixo) or above the
  // first; then keeps the window near row perto (-1: the list grows).
  void readNeighbours(bool abaixo, int pedidas, int perto);
  // Asks for the rows of a jump to rows de..ate.
  void jump(int de, int ate);
  // Keeps kJanela rows, those nearest to row perto.
  void trim(int perto);
  // Rows inserted (n > 0) or removed (n < 0) at posicao.
  void changeRows(int posicao, int n);
  // Reads what the view asked for and did not get.
  void readPending();
  // A read that failed: reported, and not asked for again.
  void failed(const AppError& e, bool primeira);
  static void withOwnConnection(const QString& nome, const QString& arquivo,
                                const std::shared_ptr<RunningRead>& contagem,
                                const std::function<void(const QString&)>& leitura);

  QList<Coluna> m_columns;
  Fonte m_source;
  Celula m_cell;
  AoLer m_onRow;
  AoFim m_onEnd;
  QString m_errorSource;
  QStringList m_names;
  QVector<QVariantList> m_rows;  // the rows of positions m_first onwards
  QList<QStringList> m_footer;
  int m_first = 0;
  int m_total = 0;              // counted: the rows of the list
  bool m_atEnd = true;          // no row after the last one held
  bool m_atTop = true;          // no row before the first one held
  bool m_counted = false;       // rowCount is m_total
  bool m_countPending = false;  // a count is to come
  quint64 m_generation = 0;     // the source listed
  mutable int m_pendingFrom = -1, m_pendingTo = -1;
  bool m_wantsMore = false;  // the view scrolled to the end of the rows read
  QFutureWatcher<qint64> m_count;
  QFutureWatcher<void> m_touch;
  std::shared_ptr<void> m_reserve;  // the memory being touched, given back once it is
  qint64 m_touchedRows = 0;         // the count it was touched for
  quint64 m_touchedGeneration = 0;  // and the source
  // A read under way over a connection of its own, stopped when the list
  // goes on to another search.
  std::shared_ptr<RunningRead> m_counting;
  QFutureWatcher<std::shared_ptr<ReadResult>> m_read;
  std::shared_ptr<RunningRead> m_reading;
  Apply m_apply;
  bool m_busy = false;
  bool m_readingFirst = false;
  QList<std::pair<QPointer<QObject>, std::function<void()>>> m_whenListed;
  quint64 m_id;  // names its connections
  // The list's own reads and counts, each one at a time.
  QThreadPool m_reads;
  QThreadPool m_counts;
};
