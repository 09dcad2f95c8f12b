#include "core/TabelaRelatorio.h"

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

TabelaRelatorio TabelaRelatorio::reordenada(const std::vector<int>& ordem) const {
  TabelaRelatorio r(colunas);
  r.datas = datas;
  if (!m_d) return r;
  auto d = std::make_shared<Dados>();
  d->textos = m_d->textos;
  d->outros = m_d->outros;
  for (const int linha : ordem)
    for (int c = 0; c < colunas.size(); ++c) {
      d->tipos.push_back(m_d->tipos[celula(linha, c)]);
      d->valores.push_back(m_d->valores[celula(linha, c)]);
    }
  r.m_d = std::move(d);
  return r;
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
  if (indice < 0 || indice == d.textos.size()) {
    indice = int(d.textos.size());
    d.textos.append(QString::fromUtf8(utf8, bytes));
  }
  d.tipos.push_back(Texto);
  d.valores.push_back(indice);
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
