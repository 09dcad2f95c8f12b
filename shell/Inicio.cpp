#include "shell/Inicio.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>
#include <csignal>

#include "core/Configuracao.h"
#include "core/CopiaBanco.h"
#include "core/Dados.h"
#include "core/Encerramento.h"
#include "core/Exportacao.h"
#include "core/PastaFixa.h"
#include "core/ServidorConfig.h"
#include "core/UltimoBackup.h"
#include "platform/MessageBox.h"
#include "platform/SignalPipe.h"
#include "shell/ExitSequence.h"

namespace {
void (*g_loginOpener)() = nullptr;

// A statement of the screen's thread waits for another program's lock: the
// wait cursor shows until that thread is back in its event loop.
bool g_cursorDeEspera = false;
void mostraEspera() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!qobject_cast<QGuiApplication*>(app) || QThread::currentThread() != app->thread() || g_cursorDeEspera) return;
  g_cursorDeEspera = true;
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  QTimer::singleShot(0, app, [] {
    QGuiApplication::restoreOverrideCursor();
    g_cursorDeEspera = false;
  });
}
}  // namespace

void setLoginOpener(void (*opener)()) { g_loginOpener = opener; }

void instalaSinaisDeEncerramento() {
  if (SignalPipe::installed()) return;
  // A log-out sends several signals in a row: the later ones find the exit
  // running and change nothing, so that its copy is still written.
  if (!SignalPipe::install({SIGTERM, SIGINT, SIGHUP})) return;
  // Heard on a thread of its own: the limit of the exit starts at the signal
  // even when the screen's thread is held by a step (a connection that does
  // not answer); the exit itself runs on the screen's thread.
  SignalPipe::listenOnThread([] {
    ExitSequence::armaLimiteDesatendido();
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(
          app, [] { ExitSequence::encerraDeFora(true); }, Qt::QueuedConnection);
  });
}

bool Main() {
  setAvisoEspera(mostraEspera);
  // 1. One copy per user session.
  if (!acquireSingleInstance()) {
    MessageBox::show(QStringLiteral("Atenção !!! Frumento já esta sendo executado. "), MessageBox::OkOnly);
    return false;
  }
  // 2. to 6.
  if (!LeConfiguracao()) {
    MessageBox::show(QStringLiteral("Não foi possivel localizar a base de dados.\r\n"
                                    "Entre em contato com o Administrador do sistema."),
                     MessageBox::Information, QStringLiteral("Aviso"));
    releaseSingleInstance();
    return false;
  }
  // The per-user folder holds the hosted database's login and the folders
  // copies go to: nobody else may put files there.
  const QString pessoal = QFileInfo(ServidorConfig::file()).absolutePath();
  if (criaPastaPrivada(pessoal) && QFileInfo(pessoal).ownerId() == ::getuid())
    QFile::setPermissions(pessoal, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // What a copy, a restore or an export killed midway left beside the
  // database, the exit copy, the exports and a backup: each as large as its file.
  for (const QString& pasta :
       {QFileInfo(caminhoArquivoBanco()).absolutePath(), ExitSequence::pastaBackup(), pastaExportacao()})
    if (QFileInfo(pasta).isDir()) CopiaBanco::removeTemporariosAbandonados(pasta);
  BackupEmCurso::removeInterrompido();
  // 7.
  if (g_loginOpener) g_loginOpener();
  return true;
}
