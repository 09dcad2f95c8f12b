#include "shell/ExitSequence.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "core/Configuracao.h"
#include "core/CopiaBanco.h"
#include "core/Encerramento.h"
#include "core/Globals.h"
#include "core/PastaFixa.h"
#include "platform/MessageBox.h"
#include "platform/WindowNames.h"
#include "ui/Formularios.h"
#include "ui/TrataErro.h"

namespace {
ExitSequence* g_atual = nullptr;

// Ends the process when an exit nobody attends is still running after the
// limit (a hosted server that does not answer, a disk that hangs): the
// session that sent the signal would kill it anyway, later.
class Vigia {
 public:
  explicit Vigia(int ms) {
    m_thread = std::thread([this, ms] {
      std::unique_lock<std::mutex> l(m_mutex);
      if (!m_cv.wait_for(l, std::chrono::milliseconds(ms), [this] { return m_fim; })) ::_exit(0);
    });
  }
  ~Vigia() {
    {
      std::lock_guard<std::mutex> l(m_mutex);
      m_fim = true;
    }
    m_cv.notify_all();
    m_thread.join();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_fim = false;
  std::thread m_thread;
};
}  // namespace

ExitSequence::ExitSequence(Steps steps) : m_steps(std::move(steps)) { g_atual = this; }

ExitSequence::~ExitSequence() {
  if (g_atual == this) g_atual = nullptr;
}

ExitSequence* ExitSequence::atual() { return g_atual; }

void ExitSequence::encerraDeFora(bool desatendido) {
  if (g_atual)
    g_atual->encerra(desatendido);
  else
    EncerraPrograma();
}

bool ExitSequence::encerraSistema() {
  if (MessageBox::show(QStringLiteral("Deseja encerrar o sistema?"), MessageBox::YesNo | MessageBox::Information,
                       QStringLiteral("Frumento")) != MessageBox::Yes)
    return false;
  encerra();
  return true;
}

void ExitSequence::encerra(bool desatendido) {
  if (m_encerrado) return;
  m_encerrado = true;
  m_desatendido = desatendido;
  std::optional<Vigia> vigia;
  if (desatendido) vigia.emplace(kLimiteDesatendidoMs);
  const bool caixas = MessageBox::unattended();
  MessageBox::setUnattended(caixas || desatendido);
  struct Volta {
    bool caixas;
    ~Volta() { MessageBox::setUnattended(caixas); }
  } volta{caixas};
  if (strServidor == QStringLiteral("servidor")) {
    // A copy that fails is reported; the program still ends.
    trapErrors(QStringLiteral("Encerrar Sistema"), [] { copiaSaidaComJanela(); });
    if (m_steps.closePlugIn) m_steps.closePlugIn();
    if (copiaOnlineLigada(strBackupOnline)) {
      if (m_steps.onlineCopy)
        m_steps.onlineCopy();
      else
        showWindow(WindowName::frmSincroniza, true);
    }
  }
  if (m_steps.endProgram)
    m_steps.endProgram();
  else
    QCoreApplication::exit(0);
}

QString ExitSequence::pastaBackup() { return pastaFixa(QStringLiteral("Frumento Backup")); }

namespace {
// The copy's path, its folder made when missing.
QString destinoSaida() {
  const QString pasta = ExitSequence::pastaBackup();
  if (!criaPastaPrivada(pasta))
    throw AppError(76, QStringLiteral("Não foi possível criar a pasta %1").arg(pasta), QStringLiteral("Frumento"));
  return QDir(pasta).filePath(QStringLiteral("Frumento.mdb"));
}

QString origemSaida() { return ProgramFolder() + QStringLiteral("/DB/Frumento.mdb"); }
}  // namespace

QString ExitSequence::copiaSaida(const std::function<void(qint64, qint64)>& andamento) {
  const QString destino = destinoSaida();
  CopiaBanco::copia(origemSaida(), destino, andamento);
  return destino;
}

void ExitSequence::copiaSaidaComJanela() {
  // Seconds on a large database: without a window of its own the program
  // would look hung, with the question's box still painted on the screen.
  const QString destino = destinoSaida();
  const QString origem = origemSaida();
  constexpr int kEscala = 1000;
  QProgressDialog janela(QStringLiteral("Copiando o banco de dados para a pasta de backup. Aguarde..."), QString(), 0,
                         kEscala);
  janela.setObjectName(QStringLiteral("frmCopiaSaida"));
  janela.setWindowTitle(QStringLiteral("Frumento"));
  janela.setWindowFlag(Qt::WindowCloseButtonHint, false);
  janela.setWindowModality(Qt::ApplicationModal);
  janela.setCancelButton(nullptr);
  janela.setAutoClose(false);
  janela.setAutoReset(false);
  janela.setMinimumDuration(0);
  janela.setValue(0);
  janela.show();

  std::optional<AppError> falha;
  // The thread opens connections of its own; the window hears it through
  // queued calls, once per thousandth.
  std::unique_ptr<QThread> copia(QThread::create([&janela, &falha, origem, destino] {
    int dito = 0;
    try {
      CopiaBanco::copia(origem, destino, [&](qint64 copiados, qint64 total) {
        const int v = total > 0 ? int(std::min<qint64>(kEscala, copiados * kEscala / total)) : 0;
        if (v <= dito) return;
        dito = v;
        QMetaObject::invokeMethod(
            &janela, [&janela, v] { janela.setValue(v); }, Qt::QueuedConnection);
      });
    } catch (const AppError& e) {
      falha = e;
    }
  }));
  QEventLoop espera;
  QObject::connect(copia.get(), &QThread::finished, &espera, &QEventLoop::quit);
  copia->start();
  // Nothing typed or clicked reaches the program while it is leaving.
  espera.exec(QEventLoop::ExcludeUserInputEvents);
  copia->wait();
  if (falha) throw *falha;
}

bool ExitSequence::copiaOnlineLigada(const QString& chave15) {
  return chave15.isEmpty() || chave15 == QStringLiteral("S");
}
