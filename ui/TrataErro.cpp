/*
 * Turns an AppError into message box text, title and style, then shows that box. Two known in-use
 * errors get an information box with advice on what to do next. Any other error gets a critical
 * box listing its description, number, line and source.
 */
#include "ui/TrataErro.h"

#include "platform/MessageBox.h"

ErrorBox errorBoxFor(const AppError& e, EmUso emUso) {
  const QString nl = QStringLiteral("\r\n");
  // With the database in use, the advice depends on EmUso: during a save the user clicks again,
  // otherwise they wait and retry.
  if (e.number == kErroBancoEmUso)
    return {QStringLiteral("Banco de dados em uso por outro processo.") + nl +
                (emUso == EmUso::Gravando ? QStringLiteral("Clique em \"SALVAR ou FINALIZAR\" novamente.")
                                          : QStringLiteral("Aguarde um momento e tente novamente.")),
            QStringLiteral("Aviso"), MessageBox::Information};
  if (e.number == kErroArquivoEmUso)
    return {QStringLiteral("O arquivo excel esta sendo usado por algum processo.") + nl +
                QStringLiteral("Feche todos os arquivos excel abertos e tente executar novamente."),
            QStringLiteral("Aviso"), MessageBox::Information};
  const QStringList lines = {
      QStringLiteral("O programa não pode executar essa ação. Favor entrar em contato     "),
      QStringLiteral("com o Administrador do sistema!!!"),
      QString(),
      QStringLiteral("Resumo do Erro "),
      QString(),
      e.description,
      QString(),
      QStringLiteral("Erro número #") + QString::number(e.number),
      QStringLiteral("Na Linha ") + QString::number(e.line),
      QStringLiteral("Gerado por ") + e.source,
  };
  // The critical box has an empty title, and its lines are joined with CRLF.
  return {lines.join(nl), QString(), MessageBox::Critical};
}

void TrataErro(const AppError& error, EmUso emUso) {
  const ErrorBox box = errorBoxFor(error, emUso);
  MessageBox::show(box.text, box.style, box.title);
}
