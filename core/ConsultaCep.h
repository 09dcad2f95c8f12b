#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// Address lookup by postal code at the postal-code web service: one HTTP GET
// of /web_cep.php?cep=<8 digits>&formato=xml, the XML reply read element by
// element. No widget here: the windows that show the address apply it.

// One of the reply's elements that the lookups read.
struct CampoCep {
  QString nome;   // logradouro, uf, cidade, bairro, tipo_logradouro, resultado_txt
  QString texto;  // as the service sent it, trimmed and capped
};

struct RespostaCep {
  // The elements read, in document order, up to the first failure.
  QList<CampoCep> campos;
  bool falhou = false;
  // The failure as the network or XML layer reports it.
  qint32 numero = 0;
  QString descricao;
  QString origem;
};

// Longest text taken from one element of the reply, and the largest reply.
constexpr int kTamanhoMaximoCampoCep = 100;
constexpr qint64 kTamanhoMaximoRespostaCep = 64 * 1024;

// Reads the reply: the child elements of the root element, in order. A reply
// that is no well-formed document, or that carries a DTD or an entity of its
// own, fails as a whole; an element of the six without content fails there,
// after the elements before it.
RespostaCep interpretaRespostaCep(const QByteArray& xml);

// The element's text as the lookups write it: "uf" and "resultado_txt" in
// capitals, the names proper-cased.
QString valorCampoCep(const CampoCep& campo);
// "SUCESSO - CEP COMPLETO", in any case.
bool cepCompleto(const QString& resultado);
// Eight digits as "nnnnn-nnn".
QString formataCep(const QString& digitos);

class ConsultaCep : public QObject {
  Q_OBJECT
 public:
  // Where the service is: per-user settings, group "Cep".
  struct Servico {
    QString esquema = QStringLiteral("http");
    QString servidor;  // host, optionally ":port"
    int tempoLimiteMs = 10000;
    static Servico carrega();
    void grava() const;
  };

  explicit ConsultaCep(QObject* parent = nullptr);
  ~ConsultaCep() override;

  // The request's address; invalid when the setting or the code is.
  static QUrl endereco(const Servico& servico, const QString& digitos);

  // Starts a lookup of eight digits; concluida follows, never before this
  // returns. A lookup still running is cancelled first.
  void consulta(const QString& digitos);
  void consulta(const QString& digitos, const Servico& servico);
  bool ocupada() const { return m_reply != nullptr; }
  // Drops the running lookup; concluida does not follow.
  void cancela();

 signals:
  void concluida(const RespostaCep& resposta);

 private:
  void terminou();
  void falha(qint32 numero, const QString& descricao, const QString& origem);

  QNetworkAccessManager* m_rede;
  QNetworkReply* m_reply = nullptr;
  QTimer m_tempo;
  QByteArray m_corpo;
  bool m_esgotado = false;
  bool m_grande = false;
  int m_tempoLimiteMs = 0;
  quint64 m_geracao = 0;  // a failure queued for a cancelled lookup is dropped
};
