/*
 * Resolves the executable for each external program and starts it: a configured setting wins,
 * otherwise the editor and the calculator fall back to the first known name found on the search
 * path; a missing file or a failed start becomes AppError with one of two numeric codes.
 */
#include "core/ProgramasExternos.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include "core/Ajustes.h"
#include "core/AppError.h"
#include "core/Configuracao.h"

namespace {
constexpr qint32 kErroArquivoNaoEncontrado = 53;
constexpr qint32 kErroAcessoArquivo = 75;

QString primeiroEncontrado(const QStringList& nomes) {
  for (const QString& n : nomes)
    if (const QString p = QStandardPaths::findExecutable(n); !p.isEmpty()) return p;
  return {};
}
}  // namespace

QString ajusteProgramaExterno(ProgramaExterno qual) {
  switch (qual) {
    case ProgramaExterno::BlocoDeNotas:
      return Ajustes::valor(QStringLiteral("Programas"), QStringLiteral("BlocoDeNotas"));
    case ProgramaExterno::Calculadora:
      return Ajustes::valor(QStringLiteral("Programas"), QStringLiteral("Calculadora"));
    case ProgramaExterno::Suporte:
      return Ajustes::valor(QStringLiteral("Suporte"), QStringLiteral("Ferramenta"));
  }
  return {};
}

QString programaExterno(ProgramaExterno qual) {
  const QString ajuste = ajusteProgramaExterno(qual);
  // A non-empty setting is used even when it names no file; the start then fails with error 53
  // instead of trying the fallbacks.
  if (!ajuste.isEmpty()) return Ajustes::caminhoPrograma(ajuste);
  switch (qual) {
    case ProgramaExterno::BlocoDeNotas:
      return primeiroEncontrado({"gnome-text-editor", "gedit", "mousepad", "xed", "pluma", "kate", "kwrite",
                                 "featherpad", "leafpad", "xedit"});
    case ProgramaExterno::Calculadora:
      return primeiroEncontrado({"gnome-calculator", "galculator", "kcalc", "mate-calc", "qalculate-gtk", "xcalc"});
    case ProgramaExterno::Suporte:
      // The support tool has no fallback: without a setting it resolves to empty.
      break;
  }
  return {};
}

void iniciaProgramaExterno(ProgramaExterno qual) {
  const QString programa = programaExterno(qual);
  const QFileInfo info(programa);
  if (programa.isEmpty() || !info.isFile()) {
    // With nothing resolved, the message names the setting as written, if any, so the user sees
    // what was configured.
    const QString nome = programa.isEmpty() ? ajusteProgramaExterno(qual) : programa;
    throw AppError(
        kErroArquivoNaoEncontrado,
        QStringLiteral("Arquivo não encontrado") + (nome.isEmpty() ? QString() : QStringLiteral(": ") + nome),
        QStringLiteral("Frumento"));
  }
  // No arguments are passed, and the working directory is the program folder.
  if (!QProcess::startDetached(programa, {}, ProgramFolder()))
    throw AppError(kErroAcessoArquivo, QStringLiteral("Não foi possível iniciar %1").arg(programa),
                   QStringLiteral("Frumento"));
}
