#pragma once

// The rows of a list read from the database a page at a time, as the view
// scrolls to them (canFetchMore/fetchMore): a list of two million orders
// holds in memory only the pages the operator has seen, and its first rows
// are on screen after one short query.
//
// A list is given a source of pages: a function that reads, in the list's
// order, at most `limite` rows after the last one read. porDeslocamento
// makes one from a query that ends in its ORDER BY (LIMIT/OFFSET); a source
// of its own can go on from the last row's key instead.

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

#include "core/Localizar.h"

// One row as read, its values by column name (any letter case) or position.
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

class ListaSql : public QAbstractTableModel {
  Q_OBJECT
 public:
  struct Coluna {
    QString titulo = {};
    Qt::Alignment alinhamento = Qt::AlignLeft;
  };

  // What a page read gives: the column names and the rows.
  struct Pagina {
    QStringList colunas;
    QVector<QVariantList> linhas;
  };
  // Reads at most limite rows following ultima (nullptr: from the first
  // row); lidas rows have been read before. Throws AppError.
  using Fonte = std::function<Pagina(qint64 lidas, const QVariantList* ultima, int limite)>;
  // A cell of a row for a role (Qt::DisplayRole and the others the list
  // shows); an invalid QVariant: nothing. The default shows the value's text.
  using Celula = std::function<QVariant(const LinhaLista& linha, int coluna, int role)>;

  // Rows read at once; a view shows fewer.
  static constexpr int kPagina = 100;

  explicit ListaSql(const QList<Coluna>& colunas, QObject* parent = nullptr);

  // Reads the query's rows, LIMIT and OFFSET appended to its text.
  static Fonte porDeslocamento(const Localizar::Sql& sql, const QString& conexao = QString());
  // Runs sql over the connection (cnBanco when empty).
  static Pagina leia(const Localizar::Sql& sql, const QString& conexao = QString());

  // Called for each row of a source as it is read, and once its last row has
  // been: the rows the latter returns are shown below it (texts, one per
  // column).
  using AoLer = std::function<void(const LinhaLista&)>;
  using AoFim = std::function<QList<QStringList>()>;

  void setCelula(Celula celula) { m_celula = std::move(celula); }
  // While on, no more rows are offered (a view laying itself out).
  void setPausa(bool pausa) { m_pausa = pausa; }
  // Where an error of a later page is reported (TrataErro's source).
  void setOrigemErro(const QString& origem) { m_origemErro = origem; }

  // Lists a new source: its first page is read before the rows shown go,
  // so a query that fails (AppError thrown) leaves the list as it was.
  void recarrega(Fonte fonte, AoLer aoLer = {}, AoFim aoFim = {});
  // Empties the list.
  void limpa();
  // Reads every remaining page.
  void leTudo();

  // Rows read so far (the list's rows below them come when scrolled to).
  int linhasLidas() const { return int(m_linhas.size()); }
  bool terminou() const { return m_fim; }
  // A value of a read row by its column name; invalid for a row added below.
  QVariant valor(int linha, const QString& coluna) const;
  QString texto(int linha, int coluna) const { return data(index(linha, coluna)).toString(); }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 private:
  // Reads the next page into the list; false when it failed.
  bool lePagina();
  // Hands the page's rows to aoLer; at the last page, the rows below it.
  QList<QStringList> le(const Pagina& p);

  QList<Coluna> m_colunas;
  Fonte m_fonte;
  Celula m_celula;
  AoLer m_aoLer;
  AoFim m_aoFim;
  QString m_origemErro;
  QStringList m_nomes;
  QVector<QVariantList> m_linhas;
  QList<QStringList> m_rodape;
  bool m_fim = true;
  bool m_pausa = false;
};
