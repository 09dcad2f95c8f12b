#include "core/TabelaRelatorio.h"

#include <algorithm>
#include <bit>

TabelaRelatorio::TabelaRelatorio(const QStringList& nomes, const QVector<QVariantList>& linhas) : colunas(nomes) {
  for (const QVariantList& l : linhas) acrescenta(l);
}

int TabelaRelatorio::linhas() const {
  return m_d && !colunas.isEmpty() ? int(m_d->tipos.size() / size_t(colunas.size())) : 0;
}

double TabelaRelatorio::real(int linha, int coluna) const { return std::bit_cast<double>(inteiro(linha, coluna)); }

int TabelaRelatorio::coluna(const QString& nome) const {
  for (int i = 0; i < colunas.size(); ++i)
    if (colunas[i].compare(nome, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QVariant TabelaRelatorio::valor(int linha, int coluna) const {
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
  if (m_d->indice.size() < size_t(colunas.size())) {
    m_d->indice.resize(size_t(colunas.size()));
    m_d->semIndice.resize(size_t(colunas.size()), false);
  }
  return *m_d;
}

void TabelaRelatorio::reordena(std::vector<int> ordem) {
  if (!m_d || colunas.isEmpty()) return;
  Dados& d = escreve();
  const size_t n = size_t(colunas.size());
  std::vector<quint8> tipos(n);
  std::vector<qint64> valores(n);
  const auto move = [&d, n](size_t de, size_t para) {
    std::copy_n(d.tipos.begin() + ptrdiff_t(de * n), n, d.tipos.begin() + ptrdiff_t(para * n));
    std::copy_n(d.valores.begin() + ptrdiff_t(de * n), n, d.valores.begin() + ptrdiff_t(para * n));
  };
  // Each cycle of the permutation: its first row aside, each row takes the
  // one it comes from, the last the first; rows placed are marked -1.
  for (size_t i = 0; i < ordem.size(); ++i) {
    if (ordem[i] < 0 || size_t(ordem[i]) == i) continue;
    std::copy_n(d.tipos.begin() + ptrdiff_t(i * n), n, tipos.begin());
    std::copy_n(d.valores.begin() + ptrdiff_t(i * n), n, valores.begin());
    size_t j = i;
    for (;;) {
      const size_t de = size_t(ordem[j]);
      ordem[j] = -1;
      if (de == i) break;
      move(de, j);
      j = de;
    }
    std::copy_n(tipos.begin(), n, d.tipos.begin() + ptrdiff_t(j * n));
    std::copy_n(valores.begin(), n, d.valores.begin() + ptrdiff_t(j * n));
  }
}

void TabelaRelatorio::acrescentaCelula(Tipo tipo, qint64 valor) {
  Dados& d = escreve();
  d.tipos.push_back(tipo);
  d.valores.push_back(valor);
}

void TabelaRelatorio::acrescentaReal(double v) { acrescentaCelula(Real, std::bit_cast<qint64>(v)); }

void TabelaRelatorio::acrescentaTexto(const char* utf8, int bytes) {
  // Past this many different texts a column holds mostly different ones
  // (names, addresses), and each cell keeps its own.
  constexpr int kMaxTextos = 4096;
  Dados& d = escreve();
  const size_t coluna = colunas.isEmpty() ? 0 : d.tipos.size() % size_t(colunas.size());
  int indice = -1;
  if (coluna < d.indice.size() && !d.semIndice[coluna]) {
    QHash<QByteArray, int>& porTexto = d.indice[coluna];
    const auto it = porTexto.constFind(QByteArray::fromRawData(utf8, bytes));
    if (it != porTexto.constEnd()) {
      indice = *it;
    } else if (porTexto.size() < kMaxTextos) {
      indice = int(d.textos.size());
      porTexto.insert(QByteArray(utf8, bytes), indice);
    } else {
      d.semIndice[coluna] = true;
      porTexto = {};
    }
  }
  if (indice < 0) {
    // Made text only when read: most are never shown at once.
    d.bytes.append(utf8, bytes);
    d.fins.push_back(d.bytes.size());
    d.tipos.push_back(Texto);
    d.valores.push_back(~qint64(d.fins.size() - 1));
    return;
  }
  if (indice == d.textos.size()) d.textos.append(QString::fromUtf8(utf8, bytes));
  d.tipos.push_back(Texto);
  d.valores.push_back(indice);
}

QString TabelaRelatorio::texto(int linha, int coluna) const {
  const qint64 v = m_d->valores[celula(linha, coluna)];
  if (v >= 0) return m_d->textos[int(v)];
  const size_t i = size_t(~v);
  const qsizetype inicio = i == 0 ? 0 : m_d->fins[i - 1];
  return QString::fromUtf8(m_d->bytes.constData() + inicio, m_d->fins[i] - inicio);
}

void TabelaRelatorio::acrescentaValor(const QVariant& v) {
  if (v.isNull()) return acrescentaNulo();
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
      acrescentaCelula(Outro, d.outros.size());
      d.outros.append(v);
    }
  }
}

void TabelaRelatorio::acrescenta(const QVariantList& linha) {
  for (int c = 0; c < colunas.size(); ++c) acrescentaValor(linha.value(c));
}
