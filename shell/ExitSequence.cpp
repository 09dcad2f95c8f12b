#include "shell/ExitSequence.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <chrono>
#include <cstdio>

#include "core/Configuracao.h"
#include "core/CopiaBanco.h"
#include "core/Deadline.h"
#include "core/Encerramento.h"
#include "core/Globals.h"
#include "core/PastaFixa.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "platform/WindowNames.h"
#include "shell/CopiaComJanela.h"
#include "ui/Formularios.h"
#include "ui/TrataErro.h"

namespace {
ExitSequence* g_atual = nullptr;
// Ends the process when an exit nobody attends is still running after the
// limit (a hosted server that does not answer, a disk that hangs): the
// session that sent the signal would kill it anyway, later. It counts on a
// thread of its own, so a screen thread blocked in a step cannot hold it.
Deadline& vigia() {
  static Deadline v([] {
    // Not a clean end: whoever reads the exit code or the log learns that a
    // step did not finish.
    std::fprintf(stderr, "Frumento: encerramento interrompido após %d s sem terminar; código de saída %d.\n",
                 ExitSequence::kLimiteDesatendidoMs / 1000, ExitSequence::kCodigoLimite);
    std::fflush(stderr);
    // A copy cut short would leave its temporary, as large as the
    // database, hidden in the folder until the next start.
    CopiaBanco::removeTemporariosEmCurso();
    ::_exit(ExitSequence::kCodigoLimite);
  });
  return v;
}
}  // namespace

ExitSequence::ExitSequence(Steps steps) : m_steps(std::move(steps)) { g_atual = this; }

ExitSequence::~ExitSequence() {
  if (g_atual == this) g_atual = nullptr;
}

ExitSequence* ExitSequence::atual() { return g_atual; }

// The first call counts; later ones keep the first deadline.
void ExitSequence::armaLimiteDesatendido() { vigia().arm(std::chrono::milliseconds(kLimiteDesatendidoMs), false); }

void ExitSequence::encerraDeFora(bool desatendido) {
  if (desatendido) armaLimiteDesatendido();
  if (g_atual)
    g_atual->encerra(desatendido);
  else
    EncerraPrograma();
  // An exit still running (this call came while it waited) ends the count itself.
  if (!(g_atual && g_atual->m_emCurso)) vigia().disarm();
}

bool ExitSequence::encerraSistema() {
  if (MessageBox::show(QStringLiteral("Deseja encerrar o sistema?"), MessageBox::YesNo | MessageBox::Information,
                       QStringLiteral("Frumento")) != MessageBox::Yes)
    return false;
  encerra();
  return true;
}

void ExitSequence::encerra(bool desatendido) {
  if (m_encerrado) {
    // Asked again while it runs (a signal during an exit the user started):
    // from now on nobody answers what it still asks.
    if (desatendido && m_emCurso) ficaDesatendido();
    return;
  }
  m_encerrado = true;
  m_emCurso = true;
  struct Fim {
    ExitSequence* saida;
    bool caixas;
    ~Fim() {
      MessageBox::setUnattended(caixas);
      saida->m_emCurso = false;
      vigia().disarm();
    }
  } fim{this, MessageBox::unattended()};
  if (desatendido) ficaDesatendido();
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

void ExitSequence::ficaDesatendido() {
  if (m_desatendido) return;
  m_desatendido = true;
  armaLimiteDesatendido();
  // Boxes already on the screen take their first answer and go.
  MessageBox::setUnattended(true);
  // So does the online copy's failure, which waits for "Fechar"; while the
  // copy runs the window stays, and goes by itself when it ends.
  if (QWidget* sincroniza = FormRegistry::find(WindowName::frmSincroniza)) sincroniza->close();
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
  const QString destino = destinoSaida();
  const QString origem = origemSaida();
  copiaComJanela(QStringLiteral("frmCopiaSaida"),
                 QStringLiteral("Copiando o banco de dados para a pasta de backup. Aguarde..."),
                 [&](const CopiaBanco::Andamento& andamento) { CopiaBanco::copia(origem, destino, andamento); });
}

bool ExitSequence::copiaOnlineLigada(const QString& chave15) {
  return chave15.isEmpty() || chave15 == QStringLiteral("S");
}
