#include "shell/Atualizacao.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <optional>

#include "core/AtualizacaoConfig.h"
#include "core/Configuracao.h"
#include "core/Dados.h"
#include "core/Globals.h"
#include "core/ScopedConnections.h"
#include "core/ServerWatch.h"
#include "core/ServidorConfig.h"
#include "platform/MessageBox.h"
#include "platform/OffGuiThread.h"
#include "platform/TypeAhead.h"
#include "ui/TrataErro.h"

namespace {
const QString kTitulo = QStringLiteral("Frumento");
constexpr int kTempoLimiteMs = 30000;

bool partes(const QString& versao, QList<qint64>* out) {
  static const QRegularExpression numero(QStringLiteral("^[0-9]{1,9}$"));
  for (const QString& p : versao.trimmed().split(u'.')) {
    if (!numero.match(p).hasMatch()) return false;
    out->append(p.toLongLong());
  }
  return true;
}

// The rows of sql on the hosted database, over a connection of the calling
// thread's own whose every answer waits no longer than the settings'
// time-out. None when the server cannot be reached or stopped answering;
// throws AppError when it refuses the statement.
std::optional<Recordset> leServidor(const QString& sql) {
  const QString nome = QStringLiteral("cnServidorVersao");
  ScopedConnections conexao({nome});
  // Read at each check, as the online copy does.
  const ServidorConfig cfg = ServidorConfig::load();
  ServerWatch vigia(cfg.timeoutValido());
  if (!vigia.open(cfg, nome)) return std::nullopt;
  try {
    ServerWatch::Request espera(&vigia);
    return Recordset(sql, {}, nome);
  } catch (const AppError&) {
    // The driver's words would speak of a lost connection: it is a server
    // out of reach.
    if (vigia.expired()) return std::nullopt;
    throw;
  }
}

void naoVerificado() {
  MessageBox::show(QStringLiteral("Não foi possível verificar o arquivo da nova versão. A atualização não foi feita."),
                   MessageBox::Exclamation, kTitulo);
}
}  // namespace

int comparaVersoes(const QString& a, const QString& b, bool* ok) {
  QList<qint64> pa, pb;
  const bool validas = partes(a, &pa) && partes(b, &pb);
  if (ok) *ok = validas;
  if (!validas) return 0;
  for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
    const qint64 x = pa.value(i), y = pb.value(i);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

QString enderecoAtualizacao() {
  return QStringLiteral("http://") + AtualizacaoConfig::load().host + QStringLiteral("/DemoFrumento/Frumento.exe");
}

QString arquivoAtualizacao() { return ProgramFolder() + QStringLiteral("/Frumento"); }

bool BaixaArquivo(const QString& url, const QString& file, const QString& sha256) {
  static const QRegularExpression digest(QStringLiteral("^[0-9A-Fa-f]{64}$"));
  // What cannot be checked is not downloaded at all.
  if (!digest.match(sha256.trimmed()).hasMatch()) {
    naoVerificado();
    return false;
  }
  const QByteArray esperado = QByteArray::fromHex(sha256.trimmed().toLatin1());
  QSaveFile saida(file);
  const auto naoGravou = [&] {
    MessageBox::show(QStringLiteral("Não foi possível gravar o arquivo %1. A atualização não foi feita.").arg(file),
                     MessageBox::Exclamation, kTitulo);
    return false;
  };
  if (!saida.open(QIODevice::WriteOnly)) return naoGravou();

  QNetworkAccessManager rede;
  QNetworkRequest pedido{QUrl(url)};
  pedido.setTransferTimeout(kTempoLimiteMs);
  QNetworkReply* resposta = rede.get(pedido);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  bool gravou = true;
  const auto recebe = [&] {
    const QByteArray dados = resposta->readAll();
    hash.addData(dados);
    if (saida.write(dados) != dados.size()) gravou = false;
  };
  QObject::connect(resposta, &QNetworkReply::readyRead, resposta, recebe);
  const TypeAhead::Waiting aguardando;
  QEventLoop espera;
  QObject::connect(resposta, &QNetworkReply::finished, &espera, &QEventLoop::quit);
  // The program waits for the download as for a box, repainting meanwhile.
  if (!resposta->isFinished()) espera.exec(QEventLoop::ExcludeUserInputEvents);
  recebe();
  const bool baixou = resposta->error() == QNetworkReply::NoError &&
                      resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
  delete resposta;

  if (!baixou) {
    saida.cancelWriting();
    MessageBox::show(QStringLiteral("Ocorreu um erro durante a conexão. "), MessageBox::Exclamation, kTitulo);
    return false;
  }
  if (hash.result() != esperado) {
    saida.cancelWriting();
    naoVerificado();
    return false;
  }
  if (!gravou) {
    saida.cancelWriting();
    return naoGravou();
  }
  saida.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                       QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
  if (!saida.commit()) return naoGravou();
  MessageBox::show(QStringLiteral("Atualização realizada com sucessso !"), MessageBox::Information, kTitulo);
  return true;
}

bool ProcuraAtualizacao(QWidget* parent) {
  const QString sql = QStringLiteral("SELECT * FROM TB_PARAMETRO");
  std::optional<Recordset> lido;
  QString publicada, sha256;
  bool semVersao = false;
  try {
    // Off the screen's thread: the window keeps painting while the server
    // is slow, and one that stopped answering holds the check no longer
    // than the time-out.
    try {
      runOffGuiThread([&] { lido = leServidor(sql); });
    } catch (const AppError&) {
      strSQL = sql;
      FechaRecordset();
      throw;
    }
    if (!lido) return false;  // no connection: nothing is said
    strSQL = sql;
    rsDados = *lido;
    if (rsDados.eof()) return false;  // nothing published
    semVersao = rsDados.isNull(QStringLiteral("Cd_Versao"));
    publicada = rsDados.text(QStringLiteral("Cd_Versao")).trimmed();
    if (rsDados.columns().contains(QStringLiteral("Cd_Sha256"), Qt::CaseInsensitive))
      sha256 = rsDados.text(QStringLiteral("Cd_Sha256"));
  } catch (const AppError& e) {
    TrataErro(e);
    return false;
  }
  bool ok = false;
  const int diferenca = comparaVersoes(publicada, kVersao, &ok);
  // A row without a version is no version of ours: the user is told and
  // asked as for a newer one (the download still needs its checksum).
  if (!ok && !semVersao) return false;
  if (ok && diferenca <= 0) {
    MessageBox::show(QStringLiteral("Sua versão está atualizada. Versão ") + kVersao, MessageBox::Information, kTitulo,
                     parent);
    return false;
  }
  MessageBox::show(QStringLiteral("Atenção !!! Sua versão está desatualizada. Atualize para versão ") + publicada,
                   MessageBox::Information, kTitulo, parent);
  intResposta = qint16(MessageBox::show(QStringLiteral("Confirma atualização ?"),
                                        MessageBox::YesNo | MessageBox::Question, kTitulo, parent));
  if (intResposta != MessageBox::Yes) {
    MessageBox::show(QStringLiteral("Ops. Você não atualizou seu programa Frumento."), MessageBox::Exclamation, kTitulo,
                     parent);
    return false;
  }
  BaixaArquivo(enderecoAtualizacao(), arquivoAtualizacao(), sha256);
  return true;
}
