/*
 * Holds report results column by column, with cells arriving in row order: cell k lands in column
 * k modulo the column count. Each cell is a type and a 64-bit value, kept in two Inteiros
 * sequences that store nothing while every value equals the first, and otherwise pack values into
 * blocks of 1-, 2-, 4- or 8-byte slots, widened when a larger value comes. Reals keep their bit
 * pattern, texts an index into shared strings or raw UTF-8, other variants an index into a list.
 */
#include "core/TabelaRelatorio.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

TabelaRelatorio::TabelaRelatorio(const QStringList& nomes, const QVector<QVariantList>& linhas) : colunas(nomes) {
  for (const QVariantList& l : linhas) acrescenta(l);
}

// The smallest signed width that holds v: 127 takes 1 byte, while 128 and -129 take 2.
int TabelaRelatorio::Inteiros::bytesFor(qint64 v) {
  if (v >= std::numeric_limits<qint8>::min() && v <= std::numeric_limits<qint8>::max()) return 1;
  if (v >= std::numeric_limits<qint16>::min() && v <= std::numeric_limits<qint16>::max()) return 2;
  if (v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max()) return 4;
  return 8;
}

namespace {
// A value kept in bytes bytes (1, 2, 4 or 8), as the machine lays it out.
qint64 lee(const char* p, int bytes) {
  switch (bytes) {
    case 1:
      return qint8(*p);
    case 2: {
      qint16 v;
      std::memcpy(&v, p, sizeof v);
      return v;
    }
    case 4: {
      qint32 v;
      std::memcpy(&v, p, sizeof v);
      return v;
    }
  }
  qint64 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void grava(char* p, int bytes, qint64 v) {
  switch (bytes) {
    case 1:
      *p = char(qint8(v));
      return;
    case 2: {
      const qint16 w = qint16(v);
      std::memcpy(p, &w, sizeof w);
      return;
    }
    case 4: {
      const qint32 w = qint32(v);
      std::memcpy(p, &w, sizeof w);
      return;
    }
  }
  std::memcpy(p, &v, sizeof v);
}

// The low kBits bits give the slot within a block; i >> kBits picks the block.
constexpr qint64 kMascara(qint64 bits) { return (qint64(1) << bits) - 1; }
}  // namespace

qint64 TabelaRelatorio::Inteiros::at(qint64 i) const {
  // A uniform sequence stores nothing: every index reads the first value.
  if (m_bytes == 0) return m_same;
  return lee(m_blocks[size_t(i >> kBits)].data() + (i & kMascara(kBits)) * m_bytes, m_bytes);
}

void TabelaRelatorio::Inteiros::put(qint64 i, qint64 v) {
  grava(m_blocks[size_t(i >> kBits)].data() + (i & kMascara(kBits)) * m_bytes, m_bytes, v);
}

void TabelaRelatorio::Inteiros::widen(int bytes) {
  // Block by block, so that no more than one block is held twice.
  const qint64 perBlock = qint64(1) << kBits;
  if (m_bytes == 0) m_blocks.resize(size_t((m_n + perBlock - 1) / perBlock));
  for (size_t b = 0; b < m_blocks.size(); ++b) {
    const qint64 count = std::min(perBlock, m_n - qint64(b) * perBlock);
    std::vector<char> wider(size_t(count * bytes));
    for (qint64 k = 0; k < count; ++k)
      grava(wider.data() + k * bytes, bytes, m_bytes == 0 ? m_same : lee(m_blocks[b].data() + k * m_bytes, m_bytes));
    m_blocks[b].swap(wider);
  }
  m_bytes = bytes;
}

void TabelaRelatorio::Inteiros::set(qint64 i, qint64 v) {
  if (m_bytes == 0 && v == m_same) return;
  // On leaving the uniform state, the width must also fit m_same, which fills every existing slot.
  const int need = std::max(bytesFor(v), m_bytes == 0 ? bytesFor(m_same) : m_bytes);
  if (need > m_bytes) widen(need);
  put(i, v);
}

void TabelaRelatorio::Inteiros::append(qint64 v) {
  if (m_n == 0) m_same = v;
  const qint64 i = m_n++;
  // Example: appending 5, 5, 5, 300 stores nothing for the 5s; 300 needs 2 bytes, so set widens to
  // one block of four 2-byte slots holding 5, then writes 300 at index 3.
  if (m_bytes == 0 && v == m_same) return;
  const qint64 perBlock = qint64(1) << kBits;
  if (m_bytes > 0 && (i & (perBlock - 1)) == 0) m_blocks.emplace_back();
  if (m_bytes > 0) m_blocks.back().resize(m_blocks.back().size() + size_t(m_bytes));
  set(i, v);
}

// A row still being filled is not counted.
int TabelaRelatorio::linhas() const { return m_d && !colunas.isEmpty() ? int(m_d->celulas / colunas.size()) : 0; }

double TabelaRelatorio::real(int linha, int coluna) const { return std::bit_cast<double>(inteiro(linha, coluna)); }

// Case-insensitive; the first of equal names wins; -1 when absent.
int TabelaRelatorio::coluna(const QString& nome) const {
  for (int i = 0; i < colunas.size(); ++i)
    if (colunas[i].compare(nome, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QVariant TabelaRelatorio::valor(int linha, int coluna) const {
  // Out-of-range cells and Nulo cells both read as an invalid QVariant.
  if (coluna < 0 || coluna >= colunas.size() || linha < 0 || linha >= linhas()) return {};
  switch (tipo(linha, coluna)) {
    case Nulo:
      break;
    case Inteiro:
      return qlonglong(inteiro(linha, coluna));
    case Real:
      return real(linha, coluna);
    case Texto:
      return texto(linha, coluna);
    case Outro:
      return m_d->outros[int(inteiro(linha, coluna))];
  }
  return {};
}

QVariantList TabelaRelatorio::linha(int linha) const {
  QVariantList l;
  for (int c = 0; c < colunas.size(); ++c) l << valor(linha, c);
  return l;
}

TabelaRelatorio::Dados& TabelaRelatorio::escreve() {
  if (!m_d) {
    m_d = std::make_shared<Dados>();
  } else if (m_d.use_count() > 1) {
    m_d = std::make_shared<Dados>(*m_d);
  }
  // Cells given with no column named go to one column, never read.
  const size_t n = std::max<size_t>(1, size_t(colunas.size()));
  if (m_d->colunas.size() < n) {
    m_d->colunas.resize(n);
    m_d->indice.resize(n);
    m_d->semIndice.resize(n, false);
  }
  return *m_d;
}

// ordem[j] is the old row that ends at position j. It must be a permutation of the rows, since a
// cycle walk stops only on returning to its start; it is taken by value because its entries are
// overwritten with -1.
void TabelaRelatorio::reordena(std::vector<int> ordem) {
  if (!m_d || colunas.isEmpty()) return;
  Dados& d = escreve();
  const size_t n = size_t(colunas.size());
  std::vector<qint64> tipos(n);
  std::vector<qint64> valores(n);
  const auto move = [&d, n](qint64 de, qint64 para) {
    for (size_t c = 0; c < n; ++c) {
      d.colunas[c].tipos.set(para, d.colunas[c].tipos.at(de));
      d.colunas[c].valores.set(para, d.colunas[c].valores.at(de));
    }
  };
  // Each cycle of the permutation: its first row aside, each row takes the
  // one it comes from, the last the first; rows placed are marked -1.
  for (size_t i = 0; i < ordem.size(); ++i) {
    if (ordem[i] < 0 || size_t(ordem[i]) == i) continue;
    for (size_t c = 0; c < n; ++c) {
      tipos[c] = d.colunas[c].tipos.at(qint64(i));
      valores[c] = d.colunas[c].valores.at(qint64(i));
    }
    // Example: ordem {2, 0, 1}: row 0 is saved, row 2 moves to 0, row 1 to 2, and the saved row
    // goes to 1.
    size_t j = i;
    for (;;) {
      const size_t de = size_t(ordem[j]);
      ordem[j] = -1;
      if (de == i) break;
      move(qint64(de), qint64(j));
      j = de;
    }
    for (size_t c = 0; c < n; ++c) {
      d.colunas[c].tipos.set(qint64(j), tipos[c]);
      d.colunas[c].valores.set(qint64(j), valores[c]);
    }
  }
}

void TabelaRelatorio::acrescentaCelula(Tipo tipo, qint64 valor) {
  Dados& d = escreve();
  // With no column names, every cell goes to column 0.
  Coluna& c = d.colunas[colunas.isEmpty() ? 0 : size_t(d.celulas % colunas.size())];
  c.tipos.append(tipo);
  c.valores.append(valor);
  ++d.celulas;
}

void TabelaRelatorio::acrescentaReal(double v) { acrescentaCelula(Real, std::bit_cast<qint64>(v)); }

void TabelaRelatorio::acrescentaTexto(const char* utf8, int bytes) {
  // Past this many different texts a column holds mostly different ones
  // (names, addresses), and each cell keeps its own.
  constexpr int kMaxTextos = 4096;
  Dados& d = escreve();
  const size_t coluna = colunas.isEmpty() ? 0 : size_t(d.celulas % colunas.size());
  int indice = -1;
  // A column's texts share one textos entry per distinct value, until the column has kMaxTextos of
  // them.
  if (coluna < d.indice.size() && !d.semIndice[coluna]) {
    QHash<QByteArray, int>& porTexto = d.indice[coluna];
    const auto it = porTexto.constFind(QByteArray::fromRawData(utf8, bytes));
    if (it != porTexto.constEnd()) {
      indice = *it;
    } else if (porTexto.size() < kMaxTextos) {
      indice = int(d.textos.size());
      porTexto.insert(QByteArray(utf8, bytes), indice);
    } else {
      // From here on this column stores raw bytes; cells already indexed keep pointing into
      // textos, and emptying the hash frees its keys.
      d.semIndice[coluna] = true;
      porTexto = {};
    }
  }
  if (indice < 0) {
    // Made text only when read: most are never shown at once.
    d.bytes.append(utf8, bytes);
    d.fins.append(d.bytes.size());
    // Negative values mark raw texts: ~k for the k-th end in fins, so the first gives -1.
    return acrescentaCelula(Texto, ~(d.fins.size() - 1));
  }
  // Only a text that was just given an index is added; a text found in the hash is already there.
  if (indice == d.textos.size()) d.textos.append(QString::fromUtf8(utf8, bytes));
  acrescentaCelula(Texto, indice);
}

QString TabelaRelatorio::texto(int linha, int coluna) const {
  const qint64 v = inteiro(linha, coluna);
  if (v >= 0) return m_d->textos[int(v)];
  const qint64 i = ~v;
  // Raw text k runs from the previous end (0 for the first) up to fins[k].
  const qint64 inicio = i == 0 ? 0 : m_d->fins.at(i - 1);
  return QString::fromUtf8(m_d->bytes.constData() + inicio, m_d->fins.at(i) - inicio);
}

void TabelaRelatorio::acrescentaValor(const QVariant& v) {
  if (v.isNull()) return acrescentaNulo();
  // Only qlonglong is an Inteiro and only double a Real; int and every other type are kept whole
  // as Outro.
  switch (v.typeId()) {
    case QMetaType::LongLong:
      return acrescentaInteiro(v.toLongLong());
    case QMetaType::Double:
      return acrescentaReal(v.toDouble());
    case QMetaType::QString: {
      const QByteArray b = v.toString().toUtf8();
      return acrescentaTexto(b.constData(), int(b.size()));
    }
    default: {
      Dados& d = escreve();
      // The index is taken before the append, so it is the position the variant will occupy.
      acrescentaCelula(Outro, d.outros.size());
      d.outros.append(v);
    }
  }
}

void TabelaRelatorio::acrescenta(const QVariantList& linha) {
  // Missing values read as null and become Nulo cells; values past the last column are ignored.
  for (int c = 0; c < colunas.size(); ++c) acrescentaValor(linha.value(c));
}
