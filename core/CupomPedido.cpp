#include "core/CupomPedido.h"

#include <QStringList>

#include "core/Configuracao.h"
#include "core/Globals.h"
#include "core/Texto.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/TicketPrinter.h"

namespace {

// Printer control codes (octal, so that no letter after them is read as a digit).
const QByteArray kEscF("\033F");  // emphasised off
const QByteArray kEscE("\033E");  // emphasised on
const QByteArray kBel("\007");
const QByteArray kEscW("\033w");
const QByteArray kEscM("\033m");         // partial cut
const QByteArray kGsV0("\035V\000", 3);  // full cut
const QByteArray kCrLf("\r\n");

// Line breaks and tabs become blanks, other control characters go, and a
// character outside the basic plane, which the code page lacks, becomes one
// "?" as the code page conversion writes it for a single character.
QString semControles(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\r' || c == u'\n' || c == u'\t') {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      out.append(u' ');
    } else if (c.isSurrogate()) {
      if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
      out.append(u'?');
    } else if (c.category() != QChar::Other_Control) {
      out.append(c);
    }
  }
  return out;
}

// The slices of a remark or message as they print, their line breaks (CR LF,
// or a CR or LF alone) as "\n" and other control characters dropped. A break
// that ends a slice, or is cut in two by its end, is the slice's own line
// end: the text reads the same, broken at its breaks and every 48 characters.
QStringList fatiasImpressas(const QString& text) {
  QStringList out;
  bool cortouQuebra = false;
  for (QString f : fatias48(text)) {
    if (cortouQuebra && f.startsWith(u'\n')) f.remove(0, 1);
    cortouQuebra = f.endsWith(u'\r');
    f.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    f.replace(u'\r', u'\n');
    if (f.endsWith(u'\n')) f.chop(1);
    QStringList linhas = f.split(u'\n');
    for (QString& l : linhas) l = semControles(l);
    out << linhas.join(u'\n');
  }
  return out;
}

// The ticket's lines; columns count every byte written on the line.
class Linhas {
 public:
  Linhas& operator<<(const QByteArray& raw) {
    m_out += raw;
    m_coluna += raw.size();
    return *this;
  }
  // A value of the order: control characters dropped, Windows-1252.
  Linhas& operator<<(const QString& value) { return *this << Cp1252::encode(semControles(value)); }
  Linhas& operator<<(const char* fixed) { return *this << QByteArray(fixed); }
  // Moves to column n (1-based); a line already past it continues on the
  // next line at that column.
  Linhas& tab(int n) {
    if (m_coluna + 1 > n) fim();
    m_out += QByteArray(n - 1 - m_coluna, ' ');
    m_coluna = n - 1;
    return *this;
  }
  Linhas& fim() {
    m_out += kCrLf;
    m_coluna = 0;
    return *this;
  }
  Linhas& linha(const QByteArray& raw) { return (*this << raw).fim(); }
  Linhas& linha(const QString& value) { return (*this << value).fim(); }
  Linhas& linha(const char* fixed) { return (*this << fixed).fim(); }
  // A slice of fatiasImpressas: one line per line of the slice.
  Linhas& linhas(const QString& fatia) {
    for (const QString& l : fatia.split(u'\n')) linha(l);
    return *this;
  }
  const QByteArray& bytes() const { return m_out; }

 private:
  QByteArray m_out;
  qsizetype m_coluna = 0;
};

}  // namespace

QStringList fatias48(const QString& text) {
  return {meioCaracteres(text, 0, 48), meioCaracteres(text, 48, 48), meioCaracteres(text, 96, 48)};
}

OpcoesCupom opcoesCupomConfiguradas() {
  OpcoesCupom o;
  o.cabecalho = blnCabecalhoCupom;
  o.empresa = strEmpresa;
  o.enderecoEmpresa = strEnderecoEmpresa;
  o.telefoneEmpresa = strTelefoneEmpresa;
  return o;
}

QByteArray CupomPedido(const PedidoDados& p, const OpcoesCupom& o, const QDateTime& agora) {
  const QByteArray iguais(48, '=');
  const QByteArray tracos(48, '-');
  Linhas t;
  t.linha(kEscF);
  if (o.cabecalho) {
    t.linha(iguais);
    t.linha(QStringLiteral("Frumento System - Frumento v") + kVersao);
    t.linha(iguais);
    t.linha(kEscE);
    (t << kEscE << o.empresa << kEscF).fim();
    t.linha(QStringLiteral("RUA: ") + o.enderecoEmpresa);
    t.linha(QStringLiteral("Tel: ") + o.telefoneEmpresa);
    t.linha(QStringLiteral("OP.: ") + p.usuarioId + QStringLiteral(" - ") + p.usuario);
    t.linha(tracos);
  }
  (t << agora.date().toString(QStringLiteral("dd/MM/yyyy"))).tab(18) << "CUPOM NAO FISCAL";
  (t.tab(40) << agora.time().toString(QStringLiteral("HH:mm:ss"))).fim();
  t.linha(" ");
  t.linha(QStringLiteral("PEDIDO: ") + p.numero + QStringLiteral(" - ") + p.nome);
  t.linha(QStringLiteral("TELEFONE: ") + p.telefone);
  t.linha(p.tipo + QStringLiteral(": ") + p.logradouro + QStringLiteral(", ") + p.numeroEndereco);
  t.linha(p.complemento + QStringLiteral(" - ") + p.bairro + QStringLiteral(" - ") + p.cidade);
  if (!p.cep.isEmpty()) t.linha(QStringLiteral("CEP: ") + p.cep);
  const QStringList obs = fatiasImpressas(p.observacao);
  if (!obs[0].isEmpty()) {
    t.linha(" ");
    t.linha("OBSERVACAO");
    for (const QString& f : obs) t.linhas(f);
  }
  t.linha(tracos);
  (t << "QTD.").tab(6) << "PRODUTO";
  (t.tab(31) << "VL.ITEM").tab(40) << "TOTAL";
  t.fim();
  for (const ItemPedido& i : p.itens) {
    (t << i.quantidade).tab(6) << i.produto;
    (t.tab(31) << i.preco).tab(40) << i.total;
    t.fim();
  }
  t.linha(tracos);
  t.linha(QStringLiteral("ITEM(S) ") + QString::number(p.itens.size()) + QStringLiteral("  TROCO R$ ") + p.troco +
          QStringLiteral("  ") + o.marcaTotal + QStringLiteral(" TOTAL R$ ") + p.total + u' ' + o.marcaTotal);
  t.linha(QStringLiteral("MODO: ") + p.formaPagamento + QStringLiteral(" - RECEBER: R$") + p.valorPago);
  t.linha(tracos);
  const QStringList mensagem = fatiasImpressas(p.mensagem);
  if (!mensagem.join(QString()).isEmpty()) {
    (t << kEscE << "MENSAGEM" << kEscF).fim();
    for (const QString& f : mensagem)
      if (!f.isEmpty()) t.linhas(f);
  }
  t.linha(kBel);
  t.linha(kEscW);
  t.linha(kEscM);
  t.linha(kGsV0);
  return t.bytes();
}
