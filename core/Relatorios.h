#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "core/Dados.h"
#include "core/Money.h"

// The data of the printable reports, read over cnBanco with bound values.
// Money is summed in whole cents; a report's rows are its own copy, so a
// later query leaves an open preview as it was. Every function throws
// AppError when the database fails.

// The first and last day of a period, both included.
struct Periodo {
  QDate inicio;
  QDate fim;
};

// Memory for millions of values: blocks of 512 KB or more are asked for as
// huge pages (2 MB) where the system gives them, since filling a report's arrays
// page by page of 4 KB costs more than reading its rows. Freed with
// liberaMemoria.
void* reservaMemoria(size_t bytes);
void liberaMemoria(void* p);

// An allocator for std::vector that takes its memory from reservaMemoria.
template <class T>
struct AlocadorGrande {
  using value_type = T;
  AlocadorGrande() = default;
  template <class U>
  AlocadorGrande(const AlocadorGrande<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(reservaMemoria(n * sizeof(T))); }
  void deallocate(T* p, size_t) { liberaMemoria(p); }
  bool operator==(const AlocadorGrande&) const = default;
};
template <class T>
using VetorGrande = std::vector<T, AlocadorGrande<T>>;

// A growing array of plain values for millions of rows, kept in blocks
// that double in size: it grows without copying what it holds, and a
// short list takes a small block.
template <class T>
class VetorSimples {
  static_assert(std::is_trivially_copyable_v<T>);
  static constexpr int kBits = 12;
  static constexpr size_t kPrimeiro = size_t(1) << kBits;  // values in the first block

 public:
  size_t size() const { return m_tamanho; }
  const T& operator[](size_t i) const {
    // Block b holds kPrimeiro << b values from (2^b - 1) * kPrimeiro on.
    const int b = int(std::bit_width((i >> kBits) + 1)) - 1;
    return m_blocos[size_t(b)].get()[i - ((size_t(1) << b) - 1) * kPrimeiro];
  }
  void push_back(T v) {
    if (m_tamanho == m_capacidade) {
      novoBloco();
    } else if (m_blocos.back().use_count() > 1) {
      std::shared_ptr<T[]> copia(static_cast<T*>(reservaMemoria((m_capacidade - m_inicio) * sizeof(T))), liberaMemoria);
      std::memcpy(copia.get(), m_blocos.back().get(), (m_tamanho - m_inicio) * sizeof(T));
      m_blocos.back() = std::move(copia);
    }
    m_blocos.back()[m_tamanho - m_inicio] = v;
    ++m_tamanho;
  }
  // The values in a new order: value i is the old value ordem[i].
  VetorSimples reordenado(const std::vector<int>& ordem) const {
    VetorSimples r;
    while (r.m_capacidade < ordem.size()) {
      T* d = r.novoBloco();
      const size_t fim = std::min(ordem.size(), r.m_capacidade);
      for (size_t i = r.m_inicio; i < fim; ++i) d[i - r.m_inicio] = (*this)[size_t(ordem[i])];
    }
    r.m_tamanho = ordem.size();
    return r;
  }

 private:
  // The next block, twice the size of the last (not zeroed).
  T* novoBloco() {
    const size_t n = kPrimeiro << m_blocos.size();
    m_blocos.emplace_back(static_cast<T*>(reservaMemoria(n * sizeof(T))), liberaMemoria);
    m_inicio = m_capacidade;
    m_capacidade += n;
    return m_blocos.back().get();
  }

  // Blocks are only written at the end: a copy shares the full ones and
  // its own last block.
  std::vector<std::shared_ptr<T[]>> m_blocos;
  size_t m_tamanho = 0;
  size_t m_inicio = 0;  // of the last block
  size_t m_capacidade = 0;
};

// One column of a report's rows, each value kept as what it is: whole
// numbers and reals as numbers, texts once for all the rows that repeat
// them (dates, payment methods and statuses repeat over millions of rows),
// and anything else as a QVariant. A report of millions of rows holds a few
// arrays instead of a list of values per row. Copies share the arrays until
// one of them changes.
class ColunaRelatorio {
 public:
  enum Tipo : quint8 { Nulo, Inteiro, Real, Texto, Outro };

  int tamanho() const { return m_d ? int(m_d->tipos.size()) : 0; }
  Tipo tipo(int linha) const { return Tipo(m_d->tipos[size_t(linha)]); }
  qint64 inteiro(int linha) const { return m_d->valores[size_t(linha)]; }
  double real(int linha) const;
  // Texts: the index of the row's text in textos(); rows with equal
  // indexes hold the same text (rows with different ones may too).
  int indiceTexto(int linha) const { return int(m_d->valores[size_t(linha)]); }
  const QVector<QString>& textos() const;
  const QString& texto(int linha) const { return m_d->textos[int(m_d->valores[size_t(linha)])]; }
  // The value as a QVariant: qlonglong, double, QString, or the value kept.
  QVariant valor(int linha) const;

  void acrescentaNulo() { acrescentaValor(Nulo, 0); }
  void acrescentaInteiro(qint64 v) { acrescentaValor(Inteiro, v); }
  void acrescentaReal(double v);
  // A text given as UTF-8 bytes; a text equal to one already kept shares it.
  void acrescentaTexto(const char* utf8, int bytes);
  void acrescentaTexto(const QString& t);
  void acrescenta(const QVariant& v);
  // Done adding rows: forgets what it kept to find repeated texts.
  void conclui();
  // The rows in a new order: row i becomes the old row ordem[i].
  void reordena(const std::vector<int>& ordem);
  // The rows of the parts one after the other.
  static ColunaRelatorio junta(const std::vector<const ColunaRelatorio*>& partes);

 private:
  struct Dados {
    VetorSimples<quint8> tipos;
    VetorSimples<qint64> valores;  // numbers, reals' bits, indexes into textos or outros
    QVector<QString> textos;
    QVector<QVariant> outros;
  };
  // The values, shared between copies until one of them changes.
  Dados& escreve() {
    if (!m_d || m_d.use_count() > 1) m_d = m_d ? std::make_shared<Dados>(*m_d) : std::make_shared<Dados>();
    return *m_d;
  }
  void acrescentaValor(Tipo tipo, qint64 valor) {
    Dados& d = escreve();
    d.tipos.push_back(tipo);
    d.valores.push_back(valor);
  }
  std::shared_ptr<Dados> m_d;
  // While the rows are added: the texts kept, by their bytes.
  QHash<QByteArray, int> m_indice;
  QByteArray m_ultimoBytes;
  int m_ultimoIndice = -1;
  bool m_semIndice = false;
};

// A report's rows: the column names and the values column by column, as
// stored; money summed by a report comes as a number of reais with at most
// two decimals. Dates stay the stored text (yyyy-MM-dd): the columns named
// in datas print them as dates, and only for the pages printed.
struct TabelaRelatorio {
  QStringList colunas;
  QVector<ColunaRelatorio> valores;  // one per column
  QStringList datas;

  TabelaRelatorio() = default;
  TabelaRelatorio(const QStringList& nomes, const QVector<QVariantList>& linhas = {});
  int coluna(const QString& nome) const;
  int linhas() const { return valores.isEmpty() ? 0 : valores.first().tamanho(); }
  // Null for a row or column out of range.
  QVariant valor(int linha, int coluna) const;
  QVariantList linha(int linha) const;
  // A row of values, one per column (missing ones Null).
  void acrescenta(const QVariantList& linha);
  // Every column in a new order (see ColunaRelatorio::reordena).
  void reordena(const std::vector<int>& ordem);
  // The rows of tables of the same columns one after the other.
  static TabelaRelatorio junta(std::vector<TabelaRelatorio> partes);
};

// The date as the report windows' boxes and the reports print it.
QString dataTela(const QDate& data);

// An order number typed into a report window: digits with an optional sign,
// blanks around them ignored. Anything else is a type mismatch (AppError).
qint64 numeroPedido(const QString& texto);

// Orders (the order report).
struct CriterioPedidos {
  enum Tipo { Todos, PorPeriodo, PorPedido };
  Tipo tipo = Todos;
  Periodo periodo;
  qint64 primeiro = 0;
  qint64 ultimo = 0;
};

struct ResumoFormaPagamento {
  QString forma;
  qint64 quantidade = 0;  // orders with a total
  Money soma;
};

struct DadosPedidos {
  QList<ResumoFormaPagamento> resumo;  // by payment method, in the method's order
  qint64 pedidos = 0;
  Money total;
  TabelaRelatorio detalhe;  // ped_Ono, ped_Data, ped_Total, ped_forma_pagamento, ped_Status
};

// The orders' sort columns: "ped_Ono" or "ped_Total" (letter case ignored).
DadosPedidos dadosRelatorioPedidos(const CriterioPedidos& criterio, const QString& ordem);

// The summary captions of the order report: names, counts and sums, one
// line per payment method, each line ended by CR LF.
struct TextosResumo {
  QString formas;
  QString quantidades;
  QString somas;
};
TextosResumo textosResumo(const QList<ResumoFormaPagamento>& resumo);

// Payment methods (the payment-method report). kTodos chooses every one.
inline const QString kTodos = QStringLiteral("TODOS");
// The methods that occur in the orders, in their order.
QStringList formasPagamento();
// ped_Forma_Pagamento, SomaDeped_total: one row per method.
TabelaRelatorio dadosFormaPagamento(const std::optional<Periodo>& periodo, const QString& forma);

// Delivery persons (the delivery-person report).
QStringList entregadores();
// ped_Ono, ped_Entregador, ped_Status, ped_Total: one row per order, by name
// (orders without a delivery person first).
TabelaRelatorio dadosEntregador(const std::optional<Periodo>& periodo, const QString& nome);

// The register lists. ordem is one of the list's sort columns.
TabelaRelatorio dadosProdutos(const QString& ordem);
// mesAniversario 1-12 keeps the clients born in that month; 0 keeps all.
TabelaRelatorio dadosClientes(const QString& ordem, int mesAniversario = 0);

// Products sold per category (the category sales report).
struct CriterioVendaCategoria {
  QString categoria;  // empty: every category
  std::optional<Periodo> periodo;
};
// The categories that occur in ordered items, in their order.
QStringList categoriasVendidas();
// ite_cat, ite_Nome, Quantidade, Total: one row per product of a category,
// by category and product.
TabelaRelatorio dadosVendaCategoria(const CriterioVendaCategoria& criterio);
// The two criterion lines the report prints.
QString textoCategoria(const CriterioVendaCategoria& criterio);
QString textoPeriodo(const CriterioVendaCategoria& criterio);
