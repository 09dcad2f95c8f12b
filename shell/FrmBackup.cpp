/*
 * The backup window: copies the database file to a chosen folder, or replaces it with a chosen
 * .mdb file. The folder, date and time of the last backup are read through UltimoBackup at load
 * and written after a successful copy. Copying, checking and restoring each run through
 * copiaComJanela, which shows a progress window named for the task. A restore checks the chosen
 * file, asks, closes the recordsets and both connections, restores while keeping a safety copy of
 * the current file, and then reopens only the connections that were open before.
 */
#include "shell/FrmBackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

#include "core/CopiaBanco.h"
#include "core/Dados.h"
#include "platform/Clock.h"
#include "platform/FileDialog.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "platform/WindowNames.h"
#include "shell/CopiaComJanela.h"
#include "ui/TrataErro.h"

namespace {
// Every backup gets this name, so a second backup to the same folder targets the same file.
const QString kArquivo = QStringLiteral("Frumento.mdb");

QPushButton* botao(QWidget* parent, const char* name, const QString& text, const QString& tip, const char* icon) {
  auto* b = new QPushButton(QIcon::fromTheme(QString::fromLatin1(icon)), text, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setToolTip(tip);
  // Not auto-default: Enter in the folder box presses no button.
  b->setAutoDefault(false);
  return b;
}

// A failure shown as it is, so that a full disk reads as one.
void mostraErro(const AppError& e) {
  // Example: "76 - Caminho não encontrado: D:\x".
  MessageBox::show(QString::number(e.number) + QStringLiteral(" - ") + e.description, MessageBox::OkOnly);
}

QLabel* rotuloBackup(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  // Selectable, so a path or date can be copied from it.
  l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return l;
}
}  // namespace

FrmBackup::FrmBackup() : Form(WindowName::frmBackup) {
  Chrome c = plainWindow();
  c.child = true;
  setChrome(c);
  setWindowTitle(QStringLiteral("Cópia de Segurança"));

  fra_back = new QGroupBox(QStringLiteral("Backup Atual"), this);
  fra_back->setObjectName(QStringLiteral("fra_back"));
  Dir1 = new QLineEdit(fra_back);
  Dir1->setObjectName(QStringLiteral("Dir1"));
  Dir1->setToolTip(QStringLiteral("Selecione o Diretório"));
  Dir1->setMinimumWidth(320);
  btnProcurar = new QToolButton(fra_back);
  btnProcurar->setObjectName(QStringLiteral("btnProcurar"));
  btnProcurar->setIcon(QIcon::fromTheme(QStringLiteral("folder-open")));
  btnProcurar->setText(QStringLiteral("..."));
  btnProcurar->setToolTip(QStringLiteral("Selecione o Diretório"));
  btnSalvar =
      botao(fra_back, "btnSalvar", QStringLiteral("&Backup"), QStringLiteral("Iniciar o Backup"), "document-save");
  btnRestaurar = botao(fra_back, "btnRestaurar", QStringLiteral("&Restaurar"), QStringLiteral("Iniciar a restauração"),
                       "edit-undo");
  btnCancelar =
      botao(fra_back, "btnCancelar", QStringLiteral("&Cancelar"), QStringLiteral("Cancelar / Sair"), "process-stop");
  auto* pasta = new QHBoxLayout;
  pasta->addWidget(Dir1, 1);
  pasta->addWidget(btnProcurar);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch(1);
  botoes->addWidget(btnSalvar);
  botoes->addWidget(btnRestaurar);
  botoes->addWidget(btnCancelar);
  auto* back = new QVBoxLayout(fra_back);
  back->addLayout(pasta);
  back->addLayout(botoes);

  fra_last = new QGroupBox(QStringLiteral("Detalhes do último Backup"), this);
  fra_last->setObjectName(QStringLiteral("fra_last"));
  lbl_ultimaData = rotuloBackup(fra_last, "lbl_ultimaData");
  lbl_ultimaHora = rotuloBackup(fra_last, "lbl_ultimaHora");
  lbl_destino = rotuloBackup(fra_last, "lbl_destino");
  auto* last = new QGridLayout(fra_last);
  last->addWidget(new QLabel(QStringLiteral("Data   :"), fra_last), 0, 0);
  last->addWidget(lbl_ultimaData, 0, 1);
  last->addWidget(new QLabel(QStringLiteral("Hora  :"), fra_last), 1, 0);
  last->addWidget(lbl_ultimaHora, 1, 1);
  last->addWidget(new QLabel(QStringLiteral("Destino :"), fra_last), 2, 0);
  last->addWidget(lbl_destino, 2, 1);
  last->setColumnStretch(1, 1);

  lbl_Status = rotuloBackup(this, "lbl_Status");
  lbl_Status->setWordWrap(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fra_back);
  layout->addWidget(fra_last);
  layout->addWidget(lbl_Status);

  connect(btnProcurar, &QToolButton::clicked, this, [this] { btnProcurar_Click(); });
  connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvar_Click(); });
  connect(btnRestaurar, &QPushButton::clicked, this, [this] { btnRestaurar_Click(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelar_Click(); });
  // The backup button is enabled only while the folder box holds more than blanks; connected
  // before Form_Load, so the first text sets it too.
  connect(Dir1, &QLineEdit::textChanged, this,
          [this](const QString& t) { btnSalvar->setEnabled(!t.trimmed().isEmpty()); });

  Form_Load();
}

void FrmBackup::Form_Load() {
  // Inside the main frame the place is taken from its client area.
  const QPoint canto(50 / kTwipsPerPixel, 50 / kTwipsPerPixel);
  // Inside the main frame the move is relative to its client area; otherwise the primary screen's
  // free area.
  if (Form::childArea())
    move(canto);
  else if (QScreen* s = QGuiApplication::primaryScreen())
    move(s->availableGeometry().topLeft() + canto);
  m_ultimo = UltimoBackup::le();
  // The destination starts at the last backup's folder, else the home folder.
  const QString anterior = QFileInfo(m_ultimo.BackupPath).absolutePath();
  Dir1->setText(QDir::toNativeSeparators(
      !m_ultimo.BackupPath.isEmpty() && QFileInfo(anterior).isDir() ? anterior : QDir::homePath()));
  lbl_Status->setText(QStringLiteral("Selecione o caminho de destino e pressione o botão : Inicia Backup"));
  if (!m_ultimo.BackupPath.isEmpty()) {
    lbl_destino->setText(m_ultimo.BackupPath);
    lbl_ultimaData->setText(m_ultimo.BackupDate);
    lbl_ultimaHora->setText(m_ultimo.BackupTime);
  } else {
    lbl_destino->setText(QStringLiteral("Nenhum backup feito anteriormente"));
    lbl_ultimaData->setText(QStringLiteral(" "));
    lbl_ultimaHora->setText(QStringLiteral(" "));
  }
}

void FrmBackup::btnProcurar_Click() {
  const QString pasta = FileDialog::getExistingDirectory(this, QStringLiteral("Selecione o Diretório"), Dir1->text());
  if (!pasta.isEmpty()) Dir1->setText(QDir::toNativeSeparators(pasta));
}

void FrmBackup::btnSalvar_Click() {
  try {
    const QDateTime agora = Clock::now();
    UltimoBackup novo;
    novo.BackupDate = UltimoBackup::formataData(agora.date());
    novo.BackupTime = UltimoBackup::formataHora(agora.time());
    // Converted back to '/' for Qt's path handling; the blanks the user may have left are trimmed.
    const QString pasta = QDir::fromNativeSeparators(Dir1->text().trimmed());
    if (pasta.isEmpty() || !QFileInfo(pasta).isDir())
      throw AppError(76, QStringLiteral("Caminho não encontrado: %1").arg(Dir1->text()));
    const QString destino = QDir(pasta).filePath(kArquivo);
    const QString origem = caminhoArquivoBanco();
    // Lives until the end of the try block, over both the copy and the recording of the new
    // backup.
    BackupEmCurso emCurso(pasta);
    copiaComJanela(QStringLiteral("frmCopiaBackup"),
                   QStringLiteral("Copiando o banco de dados para a pasta escolhida. Aguarde..."),
                   [&](const CopiaBanco::Andamento& andamento) { CopiaBanco::copia(origem, destino, andamento); });
    // Recorded only after the copy returns: a failed copy throws first and the last backup stays
    // as it was.
    novo.BackupPath = QDir::toNativeSeparators(QFileInfo(destino).absoluteFilePath());
    novo.grava();
  } catch (const AppError& e) {
    mostraErro(e);
    return;
  }
  // Reached only when nothing was thrown; the window then unloads.
  lbl_Status->setText(QStringLiteral("Backup realizado com sucesso."));
  MessageBox::show(QStringLiteral("Todos os dados foram Copiados com Sucesso"), MessageBox::Information,
                   QStringLiteral("Backup"));
  unload();
}

void FrmBackup::btnRestaurar_Click() {
  const QString escolhido = FileDialog::getOpenFileName(this, QStringLiteral("Restaurar"), Dir1->text(),
                                                        QStringLiteral("Banco de dados (*.mdb)"));
  // Cancelling the file dialog closes the backup window as well.
  if (escolhido.isEmpty()) {
    unload();
    return;
  }
  const QString recusa = QStringLiteral("Arquivo suportado *.mdb. ");
  // Nothing is replaced by a file that is not a sound database of this
  // program. Reading all of a large file takes seconds.
  QString defeito;
  copiaComJanela(
      QStringLiteral("frmVerificaBackup"), QStringLiteral("Verificando o arquivo escolhido. Aguarde..."),
      [&](const CopiaBanco::Andamento&) { defeito = CopiaBanco::verifica(escolhido); }, true);
  // Any defect, whatever its text, gets the same fixed refusal.
  if (!defeito.isEmpty()) {
    MessageBox::show(recusa, MessageBox::Information, QStringLiteral("Backup"));
    return;
  }
  if (MessageBox::show(QStringLiteral("Os dados atuais serão substituídos pelos do arquivo escolhido.\r\n"
                                      "Deseja continuar?"),
                       MessageBox::YesNo | MessageBox::Question, QStringLiteral("Backup")) != MessageBox::Yes)
    return;

  // Remembered so that only the connections open now are opened again afterwards.
  const bool banco = cnBanco().isOpen();
  const bool auxiliar = cnAuxiliar().isOpen();
  // Recordsets and both connections are closed before the file is replaced.
  FechaRecordset();
  FechaRecordset2();
  FechaConexao();
  FechaConexaoAuxiliar();
  const QString atual = caminhoArquivoBanco();
  // One safety copy, of the database before the last restore: each would be
  // as large as the database.
  const QString anterior = QFileInfo(atual).absolutePath() + QStringLiteral("/Frumento_anterior.mdb");
  CopiaBanco::CopiaAnterior guardada;
  std::optional<AppError> falha;
  try {
    copiaComJanela(QStringLiteral("frmRestauracao"), QStringLiteral("Restaurando o banco de dados. Aguarde..."),
                   [&](const CopiaBanco::Andamento& andamento) {
                     // guardada gives where the safety copy went and, when motivo is set, why it
                     // is not at anterior.
                     guardada = CopiaBanco::restaura(escolhido, atual, anterior, andamento);
                   });
  } catch (const AppError& e) {
    falha = e;
  }
  // Connected again to whichever file is in place now.
  trapErrors(QStringLiteral("frmBackup"), [&] {
    if (banco) AbreConexao();
    if (auxiliar) AbreConexaoAuxiliar();
  });
  if (falha) {
    // Nothing was replaced.
    if (falha->number == kErroBancoEmUso)
      MessageBox::show(QStringLiteral("Banco de dados em uso por outro processo.\r\n"
                                      "Nenhum dado foi restaurado; tente novamente."),
                       MessageBox::Information, QStringLiteral("Backup"));
    else
      mostraErro(*falha);
    return;
  }
  const QString nl = QStringLiteral("\r\n");
  MessageBox::show(QStringLiteral("Backup restaurado com sucesso!!!") + nl + nl +
                       QStringLiteral("Detalhes do ultimo Backup:") + nl + QStringLiteral("Local do Backup: ") +
                       escolhido + nl + QStringLiteral("Hora do Backup: ") + m_ultimo.BackupTime + nl,
                   MessageBox::Information);
  // The safety copy went somewhere other than anterior: the user gets its path and the reason.
  if (!guardada.motivo.isEmpty())
    MessageBox::show(QStringLiteral("Os dados anteriores à restauração foram guardados em:") + nl + guardada.caminho +
                         nl + nl + QStringLiteral("Não foi possível gravá-los em ") + anterior + QStringLiteral(": ") +
                         guardada.motivo,
                     MessageBox::Exclamation, QStringLiteral("Backup"));
  unload();
}

void FrmBackup::btnCancelar_Click() { unload(); }

FrmBackup* frmBackup() {
  // A QPointer goes null when the window is deleted rather than keep a dangling address.
  static QPointer<FrmBackup> p;
  return globalForm(p);
}
