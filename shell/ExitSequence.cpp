#include "shell/ExitSequence.h"

#include <QCoreApplication>
#include <QDir>

#include "core/Configuracao.h"
#include "core/CopiaBanco.h"
#include "core/Globals.h"
#include "core/PastaFixa.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "platform/WindowNames.h"
#include "ui/TrataErro.h"

namespace {
ExitSequence* g_atual = nullptr;
}  // namespace

ExitSequence::ExitSequence(Steps steps) : m_steps(std::move(steps)) { g_atual = this; }

ExitSequence::~ExitSequence() {
  if (g_atual == this) g_atual = nullptr;
}

ExitSequence* ExitSequence::atual() { return g_atual; }

bool ExitSequence::encerraSistema() {
  if (MessageBox::show(QStringLiteral("Deseja encerrar o sistema?"), MessageBox::YesNo | MessageBox::Information,
                       QStringLiteral("Frumento")) != MessageBox::Yes)
    return false;
  encerra();
  return true;
}

void ExitSequence::encerra() {
  if (m_encerrado) return;
  m_encerrado = true;
  if (strServidor == QStringLiteral("servidor")) {
    // A copy that fails is reported; the program still ends.
    trapErrors(QStringLiteral("Encerrar Sistema"), [] { copiaSaida(); });
    if (m_steps.closePlugIn) m_steps.closePlugIn();
    if (copiaOnlineLigada(strBackupOnline)) {
      if (m_steps.onlineCopy)
        m_steps.onlineCopy();
      else
        FormRegistry::show(WindowName::frmSincroniza, true);
    }
  }
  if (m_steps.endProgram)
    m_steps.endProgram();
  else
    QCoreApplication::exit(0);
}

QString ExitSequence::pastaBackup() { return pastaFixa(QStringLiteral("Frumento Backup")); }

QString ExitSequence::copiaSaida() {
  const QString pasta = pastaBackup();
  if (!QDir().mkpath(pasta))
    throw AppError(76, QStringLiteral("Não foi possível criar a pasta %1").arg(pasta), QStringLiteral("Frumento"));
  const QString destino = QDir(pasta).filePath(QStringLiteral("Frumento.mdb"));
  CopiaBanco::copia(ProgramFolder() + QStringLiteral("/DB/Frumento.mdb"), destino);
  return destino;
}

bool ExitSequence::copiaOnlineLigada(const QString& chave15) {
  return chave15.isEmpty() || chave15 == QStringLiteral("S");
}
