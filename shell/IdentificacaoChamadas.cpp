/*
 * Decides at start-up whether caller identification can work. It is off unless strBina is "S";
 * when on, it needs a sound input device and the plug-in file under the program folder, and each
 * missing piece gets its own warning. Tests can replace the sound-input question through a hook.
 */
#include "shell/IdentificacaoChamadas.h"

#include <QAudioDevice>
#include <QFileInfo>
#include <QMediaDevices>

#include "core/Configuracao.h"
#include "core/Globals.h"
#include "platform/MessageBox.h"

namespace {
std::function<bool()>& entradaDeSom() {
  // A function-local static, so the hook exists before its first use; when empty, the system is
  // asked.
  static std::function<bool()> f;
  return f;
}
const QString kSemIdentificacao =
    QStringLiteral("O programa sera inicializado sem a função de identificação automatica.");
}  // namespace

QString caminhoPlugInTonavi() { return ProgramFolder() + QStringLiteral("/TonaviPlugIn/PlugInTonavi"); }

bool existeEntradaDeSom() {
  if (entradaDeSom()) return entradaDeSom()();
  return !QMediaDevices::audioInputs().isEmpty();
}

void setEntradaDeSom(std::function<bool()> existe) { entradaDeSom() = std::move(existe); }

bool VerificaIdentificacaoChamadas() {
  if (strBina != QStringLiteral("S")) return false;
  const QString crlf = QStringLiteral("\r\n");
  if (!existeEntradaDeSom()) {
    MessageBox::show(QStringLiteral("O Sistema não identificou uma placa de SOM ou a mesma não esta funcionando.") +
                         crlf + kSemIdentificacao,
                     MessageBox::OkOnly);
    return false;
  }
  // Only the presence of a regular file is checked; a missing file and a directory at that path
  // both fail.
  if (!QFileInfo(caminhoPlugInTonavi()).isFile()) {
    MessageBox::show(QStringLiteral("Não foi localizado um componente do sistema.") + crlf + kSemIdentificacao + crlf +
                         QStringLiteral("ID: E001"),
                     MessageBox::OkOnly);
    return false;
  }
  return true;
}
