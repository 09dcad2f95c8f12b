#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <memory>
#include <vector>

// A report's rows: the column names and each row's values as stored
// (whole numbers, reals, texts; anything else kept as given). A report of
// millions of rows keeps them column by column, each value in as few bytes
// as its column's widest one needs (none while a column repeats one kind
// or value), each text that repeats down a column (dates, payment methods)
// once, and the others (names, addresses) as their UTF-8 bytes, made text
// when read. Dates stay the stored text (yyyy-MM-dd): the columns named in
// datas print them as dates. Copies share the values until one of them
// adds a row.
class TabelaRelatorio {
 public:
  enum Tipo : quint8 { Nulo, Inteiro, Real, Texto, Outro };

  QStringList colunas;
  QStringList datas;

  TabelaRelatorio() = default;
  explicit TabelaRelatorio(const QStringList& nomes, const QVector<QVariantList>& linhas = {});

  int coluna(const QString& nome) const;  // -1 when missing; letter case ignored
  int linhas() const;
  // Cells: the row and column must be in range.
  Tipo tipo(int linha, int coluna) const { return Tipo(col(coluna).tipos.at(linha)); }
  qint64 inteiro(int linha, int coluna) const { return col(coluna).valores.at(linha); }
  double real(int linha, int coluna) const;
  // Texts: cells of one column with the same index hold the same text.
  int indiceTexto(int linha, int coluna) const { return int(col(coluna).valores.at(linha)); }
  QString texto(int linha, int coluna) const;
  // Null for a row or column out of range.
  QVariant valor(int linha, int coluna) const;
  QVariantList linha(int linha) const;

  // A row of values, one per column (missing ones Null).
  void acrescenta(const QVariantList& linha);
  // The next cell, row by row: a text given as UTF-8 bytes.
  void acrescentaNulo() { acrescentaCelula(Nulo, 0); }
  void acrescentaInteiro(qint64 v) { acrescentaCelula(Inteiro, v); }
  void acrescentaReal(double v);
  void acrescentaTexto(const char* utf8, int bytes);
  void acrescentaValor(const QVariant& v);
  // Puts the rows in another order, in place (a report of millions of rows
  // is not held twice): row i becomes the old row ordem[i]. ordem must hold
  // each row once.
  void reordena(std::vector<int> ordem);

 private:
  // Whole numbers one after another, each in the bytes (0, 1, 2, 4 or 8)
  // that the widest of them needs: none while they are all the same. Kept
  // in blocks that never move, so that millions of them grow without a
  // second copy.
  class Inteiros {
   public:
    qint64 size() const { return m_n; }
    qint64 at(qint64 i) const;
    void append(qint64 v);
    void set(qint64 i, qint64 v);

   private:
    static constexpr int kBits = 14;  // values a block
    static int bytesFor(qint64 v);
    void widen(int bytes);
    void put(qint64 i, qint64 v);
    int m_bytes = 0;
    qint64 m_same = 0;  // every value, while m_bytes is 0
    qint64 m_n = 0;
    std::vector<std::vector<char>> m_blocks;
  };
  struct Coluna {
    Inteiros tipos;
    // Numbers, reals' bits, indexes into textos or outros; a text of its
    // own: its place in fins, as ~place.
    Inteiros valores;
  };
  struct Dados {
    std::vector<Coluna> colunas;
    qint64 celulas = 0;  // row by row
    QVector<QString> textos;
    // The texts of their own, one after another, each ending at its fins.
    QByteArray bytes;
    Inteiros fins;
    QVector<QVariant> outros;
    // Per column, while it repeats few texts: each text's index by its bytes.
    std::vector<QHash<QByteArray, int>> indice;
    std::vector<bool> semIndice;
  };
  const Coluna& col(int coluna) const { return m_d->colunas[size_t(coluna)]; }
  Dados& escreve();
  void acrescentaCelula(Tipo tipo, qint64 valor);
  std::shared_ptr<Dados> m_d;
};
