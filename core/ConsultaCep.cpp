/*
 * Looks up an address by postal code and reads the XML reply into a RespostaCep. consulta checks
 * the settings and digits through endereco, sends one GET, and collects the body into m_corpo
 * under a byte cap while a single-shot timer runs. terminou turns the finished reply into the
 * parsed fields through interpretaRespostaCep, or into a failure through falha. Every outcome, an
 * invalid address included, reaches callers only through concluida, emitted from the event loop.
 * cancela bumps m_geracao and detaches the reply, so nothing from an abandoned lookup is reported;
 * the parsing functions need only the bytes, not the network state.
 */
#include "core/ConsultaCep.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QXmlStreamReader>
#include <optional>

#include "core/Globals.h"
#include "core/Texto.h"

namespace {

const QString kGrupoCep = QStringLiteral("Cep");
const QString kOrigemRede = QStringLiteral("QNetworkAccessManager");
const QString kOrigemXml = QStringLiteral("QXmlStreamReader");
// The public service that answers this request.
const QString kServidorPadrao = QStringLiteral("cep.republicavirtual.com.br");

// Only children of the root with these six names are read; any other child is walked past, its
// contents unread.
bool campoLido(const QString& nome) {
  static const QStringList nomes = {QStringLiteral("logradouro"),      QStringLiteral("uf"),
                                    QStringLiteral("cidade"),          QStringLiteral("bairro"),
                                    QStringLiteral("tipo_logradouro"), QStringLiteral("resultado_txt")};
  return nomes.contains(nome);
}

// A reader that refuses a DTD and entity references: nothing in the reply
// may declare or pull in content of its own.
class Leitor {
 public:
  explicit Leitor(const QByteArray& xml) : x(xml) {}

  // Advances one token. It gives false at the end, on a parse error, or on a DTD or entity
  // reference; the last two are raised as reader errors, so hasError() later fails the whole
  // reply.
  bool proximo() {
    if (x.atEnd()) return false;
    x.readNext();
    if (x.tokenType() == QXmlStreamReader::DTD) {
      x.raiseError(QStringLiteral("A resposta traz uma DTD, que não é aceita."));
      return false;
    }
    if (x.tokenType() == QXmlStreamReader::EntityReference) {
      x.raiseError(QStringLiteral("A resposta traz a entidade &%1;, que não é aceita.").arg(x.name().toString()));
      return false;
    }
    return !x.hasError() && x.tokenType() != QXmlStreamReader::Invalid;
  }

  // The text of the current element's first child node, the reader left on
  // the element's end; nothing when the element is empty.
  std::optional<QString> primeiroFilho() {
    // texto is set by the first non-blank text run at this level or by the first child element,
    // whichever comes first; emTexto lets only directly adjacent text tokens join it. Example:
    // <uf>\n <b>SP</b>x</uf> skips the blank run, takes "SP" whole, and ignores "x".
    std::optional<QString> texto;
    bool emTexto = false;
    int nivel = 0;
    while (proximo()) {
      switch (x.tokenType()) {
        case QXmlStreamReader::Characters:
          // Text inside a child element that comes after the value was taken belongs to that
          // child, not to this element.
          if (nivel > 0) break;
          if (!texto) {
            if (x.isWhitespace()) break;
            texto = x.text().toString();
            emTexto = true;
          } else if (emTexto) {
            *texto += x.text();
          }
          break;
        case QXmlStreamReader::StartElement:
          emTexto = false;
          // The first child node is an element: its whole text, descendants included, is the
          // value. elementoInteiro leaves the reader on that child's end tag, so nivel stays 0.
          if (nivel == 0 && !texto) {
            QString t;
            if (!elementoInteiro(&t)) return std::nullopt;
            texto = t;
            break;
          }
          ++nivel;
          break;
        case QXmlStreamReader::EndElement:
          emTexto = false;
          // The end tag of the element this call began in is consumed here, so the caller must
          // balance its own depth count.
          if (nivel == 0) return texto;
          --nivel;
          break;
        default:
          emTexto = false;
          break;
      }
    }
    // Input ran out or failed before the element closed; the caller's hasError and depth checks
    // then fail the reply.
    return std::nullopt;
  }

  // Public so that interpretaRespostaCep can read token types, names and error positions directly.
  QXmlStreamReader x;

 private:
  // All text of the current element, through its children.
  bool elementoInteiro(QString* out) {
    // Appends the text at every depth and returns true on the matching end tag; false if the input
    // stops first.
    int nivel = 0;
    while (proximo()) {
      switch (x.tokenType()) {
        case QXmlStreamReader::Characters:
          out->append(x.text());
          break;
        case QXmlStreamReader::StartElement:
          ++nivel;
          break;
        case QXmlStreamReader::EndElement:
          if (nivel == 0) return true;
          --nivel;
          break;
        default:
          break;
      }
    }
    return false;
  }
};

}  // namespace

// profundidade counts open elements, so the root is at 1 and its children at 2. After
// primeiroFilho has consumed an element's end tag, the decrement after the call keeps the count
// balanced. The count must be back at 0 when the loop ends.
RespostaCep interpretaRespostaCep(const QByteArray& xml) {
  RespostaCep r;
  Leitor l(xml);
  QString vazio;  // the first of the six without content
  int profundidade = 0;
  while (l.proximo()) {
    // End tags are counted before the start-tag test, so elements that are skipped still leave the
    // depth balanced.
    if (l.x.tokenType() == QXmlStreamReader::EndElement) --profundidade;
    if (l.x.tokenType() != QXmlStreamReader::StartElement) continue;
    if (++profundidade != 2) continue;
    const QString nome = l.x.qualifiedName().toString();
    if (!campoLido(nome)) continue;
    const std::optional<QString> texto = l.primeiroFilho();
    --profundidade;
    // Once one of the six was empty, later elements are still parsed so that the document is
    // checked as a whole, but their values are dropped. Example: "Rua A", an empty bairro, then a
    // cidade: campos keeps only logradouro, and the reply fails naming bairro.
    if (l.x.hasError() || !vazio.isEmpty()) continue;
    const QString t = texto ? texto->trimmed() : QString();
    if (t.isEmpty())
      vazio = nome;
    else
      r.campos.append({nome, t.left(kTamanhoMaximoCampoCep)});
  }
  // A parse error or an element left open discards every field read so far. Without a reader
  // error, the premature-end code is reported as the number.
  if (l.x.hasError() || profundidade != 0) {
    r.campos.clear();
    r.falhou = true;
    r.numero = l.x.hasError() ? qint32(l.x.error()) : qint32(QXmlStreamReader::PrematureEndOfDocumentError);
    r.descricao = QStringLiteral("%1 (linha %2, coluna %3)")
                      .arg(l.x.hasError() ? l.x.errorString() : QStringLiteral("Documento incompleto"))
                      .arg(l.x.lineNumber())
                      .arg(l.x.columnNumber());
    r.origem = kOrigemXml;
  } else if (!vazio.isEmpty()) {
    r.falhou = true;
    r.numero = 91;
    r.descricao = QStringLiteral("O elemento %1 da resposta não tem conteúdo.").arg(vazio);
    r.origem = QStringLiteral("ConsultaCep");
  }
  return r;
}

// uf and resultado_txt stay in capitals; every other field is passed to FormataNome already
// upper-cased.
QString valorCampoCep(const CampoCep& c) {
  const QString maiusculas = c.texto.toUpper();
  if (c.nome == QStringLiteral("uf") || c.nome == QStringLiteral("resultado_txt")) return maiusculas;
  return FormataNome(maiusculas);
}

// Only letter case is ignored: extra or missing blanks make it false.
bool cepCompleto(const QString& resultado) { return resultado.toUpper() == QStringLiteral("SUCESSO - CEP COMPLETO"); }

// The digits are not checked: "01310100" gives "01310-100", and "123" gives "123-".
QString formataCep(const QString& digitos) { return digitos.left(5) + u'-' + digitos.mid(5, 3); }

// --- The request -----------------------------------------------------------

ConsultaCep::Servico ConsultaCep::Servico::carrega() {
  // The scheme is trimmed and lower-cased, so " HTTPS " passes endereco. A missing server falls
  // back to kServidorPadrao. A zero, negative or non-numeric timeout, which toInt reads as 0 or
  // less, falls back to the default 10000 ms.
  QSettings s;
  s.beginGroup(kGrupoCep);
  Servico v;
  v.esquema = s.value(QStringLiteral("Esquema"), v.esquema).toString().trimmed().toLower();
  v.servidor = s.value(QStringLiteral("Servidor"), kServidorPadrao).toString().trimmed();
  v.tempoLimiteMs = s.value(QStringLiteral("TempoLimite"), v.tempoLimiteMs).toInt();
  if (v.tempoLimiteMs <= 0) v.tempoLimiteMs = Servico{}.tempoLimiteMs;
  return v;
}

// The values are written as they stand; the trimming is only done when carrega reads them back.
void ConsultaCep::Servico::grava() const {
  QSettings s;
  s.beginGroup(kGrupoCep);
  s.setValue(QStringLiteral("Esquema"), esquema);
  s.setValue(QStringLiteral("Servidor"), servidor);
  s.setValue(QStringLiteral("TempoLimite"), tempoLimiteMs);
}

QUrl ConsultaCep::endereco(const Servico& servico, const QString& digitos) {
  if (servico.esquema != QStringLiteral("http") && servico.esquema != QStringLiteral("https")) return {};
  if (digitos.size() != 8 || SomenteNumeros(digitos) != digitos) return {};
  QUrl url;
  url.setScheme(servico.esquema);
  url.setAuthority(servico.servidor, QUrl::StrictMode);
  if (url.host().isEmpty() || !url.userInfo().isEmpty()) return {};
  url.setPath(QStringLiteral("/web_cep.php"));
  url.setQuery(QStringLiteral("cep=%1&formato=xml").arg(digitos));
  return url.isValid() ? url : QUrl();
}

// m_esgotado is set before the abort, so terminou, reached through finished, reports a timeout
// rather than the abort's error.
ConsultaCep::ConsultaCep(QObject* parent) : QObject(parent), m_rede(new QNetworkAccessManager(this)) {
  m_tempo.setSingleShot(true);
  connect(&m_tempo, &QTimer::timeout, this, [this] {
    m_esgotado = true;
    if (m_reply) m_reply->abort();
  });
}

ConsultaCep::~ConsultaCep() { cancela(); }

void ConsultaCep::consulta(const QString& digitos) { consulta(digitos, Servico::carrega()); }

void ConsultaCep::consulta(const QString& digitos, const Servico& servico) {
  cancela();
  const QUrl url = endereco(servico, digitos);
  // The queued call carries the generation it was queued under. A cancela or a new consulta before
  // the event loop runs changes m_geracao, and this failure is dropped.
  if (!url.isValid()) {
    // Reported from the event loop, as every other outcome.
    QMetaObject::invokeMethod(
        this,
        [this, s = servico, g = m_geracao] {
          if (g != m_geracao) return;
          falha(int(QNetworkReply::ProtocolUnknownError),
                QStringLiteral("Endereço do serviço de CEP inválido: \"%1://%2\".").arg(s.esquema, s.servidor),
                kOrigemRede);
        },
        Qt::QueuedConnection);
    return;
  }
  QNetworkRequest req(url);
  req.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Frumento/%1").arg(kVersao));
  // The state is reset for each lookup, so a cancelled lookup's body or flags cannot carry into
  // this one.
  m_corpo.clear();
  m_esgotado = false;
  m_grande = false;
  m_tempoLimiteMs = servico.tempoLimiteMs;
  m_reply = m_rede->get(req);
  // The network layer buffers no more than the cap, however fast the reply
  // comes; a declared length or a count of bytes past it ends the reply.
  m_reply->setReadBufferSize(kTamanhoMaximoRespostaCep + 1);
  // m_grande is set before the abort, so terminou reports the size rather than the abort's error.
  auto grandeDemais = [this] {
    m_grande = true;
    m_reply->abort();
  };
  // A declared Content-Length over the cap ends the reply before any body is read.
  connect(m_reply, &QNetworkReply::metaDataChanged, this, [this, grandeDemais] {
    bool ok = false;
    const qint64 declarado = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
    if (ok && declarado > kTamanhoMaximoRespostaCep) grandeDemais();
  });
  connect(m_reply, &QNetworkReply::downloadProgress, this, [this, grandeDemais](qint64 recebidos, qint64) {
    if (m_reply && !m_grande && recebidos > kTamanhoMaximoRespostaCep) grandeDemais();
  });
  connect(m_reply, &QNetworkReply::readyRead, this, [this, grandeDemais] {
    if (m_grande) return;
    // At most one byte past the cap is kept. Example: with 65,530 bytes held it reads up to 7
    // more, and 65,537 > 65,536 aborts the reply.
    m_corpo += m_reply->read(kTamanhoMaximoRespostaCep + 1 - m_corpo.size());
    if (m_corpo.size() > kTamanhoMaximoRespostaCep) grandeDemais();
  });
  // A compressed reply that expands past what the network layer accepts
  // fails there without ever finishing: too large, and ended here at once.
  // A refused request (422, 429, ...) carries the same error, with a status
  // outside 2xx: it finishes and is reported as the refusal it is.
  connect(m_reply, &QNetworkReply::errorOccurred, this, [this, grandeDemais](QNetworkReply::NetworkError e) {
    // Errors on a detached reply, or ones already classified as too large or timed out, are left
    // to terminou.
    if (!m_reply || m_grande || m_esgotado || e != QNetworkReply::UnknownContentError) return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 200 && status < 300) grandeDemais();
  });
  connect(m_reply, &QNetworkReply::finished, this, &ConsultaCep::terminou);
  // The timeout covers the whole request, from the GET until finished.
  m_tempo.start(servico.tempoLimiteMs);
}

// Bumping m_geracao drops any queued failure. The reply is disconnected before the abort, so the
// finished signal never reaches terminou and concluida does not follow. It is then deleted from
// the event loop rather than at once.
void ConsultaCep::cancela() {
  ++m_geracao;
  m_tempo.stop();
  if (!m_reply) return;
  QNetworkReply* r = m_reply;
  m_reply = nullptr;
  r->disconnect(this);
  r->abort();
  r->deleteLater();
}

// m_reply is cleared before anything is emitted, so ocupada() is false while concluida's handlers
// run, and they may start another lookup. The checks run in order: timeout, size, network error,
// then the final read.
void ConsultaCep::terminou() {
  m_tempo.stop();
  QNetworkReply* r = m_reply;
  m_reply = nullptr;
  // A finished signal with no reply held reports nothing.
  if (!r) return;
  r->deleteLater();
  if (m_esgotado) {
    falha(int(QNetworkReply::TimeoutError),
          QStringLiteral("O serviço de CEP não respondeu em %1 segundos.").arg(m_tempoLimiteMs / 1000.0, 0, 'f', 1),
          kOrigemRede);
    return;
  }
  if (m_grande) {
    falha(int(QNetworkReply::UnknownContentError),
          QStringLiteral("A resposta do serviço de CEP passa de %1 bytes.").arg(kTamanhoMaximoRespostaCep),
          kOrigemRede);
    return;
  }
  if (r->error() != QNetworkReply::NoError) {
    falha(int(r->error()), r->errorString(), kOrigemRede);
    return;
  }
  // Bytes not yet taken by readyRead are appended here. readAll has no limit, so the cap is
  // checked again.
  m_corpo += r->readAll();
  if (m_corpo.size() > kTamanhoMaximoRespostaCep) {
    falha(int(QNetworkReply::UnknownContentError),
          QStringLiteral("A resposta do serviço de CEP passa de %1 bytes.").arg(kTamanhoMaximoRespostaCep),
          kOrigemRede);
    return;
  }
  const RespostaCep resposta = interpretaRespostaCep(m_corpo);
  // The body is cleared before the signal, so a lookup started from a handler begins empty.
  m_corpo.clear();
  emit concluida(resposta);
}

// Every failure path ends here, as a RespostaCep with no fields, so callers handle one signal for
// all outcomes.
void ConsultaCep::falha(qint32 numero, const QString& descricao, const QString& origem) {
  RespostaCep r;
  r.falhou = true;
  r.numero = numero;
  r.descricao = descricao;
  r.origem = origem;
  m_corpo.clear();
  emit concluida(r);
}
