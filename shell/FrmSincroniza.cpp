/*
 * Modal window that copies the local database to the backup server. Form_Activate starts
 * SincronizaDados once. That method checks the company identifier and then runs the copy off the
 * GUI thread with two connections of its own, while the copy's progress reports are queued back to
 * mostraProgresso on the window's thread. While the copy runs, queryUnload refuses to close the
 * window. Afterwards a success unloads the window, and a failure either shows its message with a
 * close button or, when nobody attends, writes it to the log and unloads.
 */
#include "shell/FrmSincroniza.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <cmath>

#include "core/Dados.h"
#include "core/Globals.h"
#include "core/ScopedConnections.h"
#include "core/ServerWatch.h"
#include "core/ServidorConfig.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "platform/OffGuiThread.h"
#include "platform/WindowNames.h"

FrmSincroniza::FrmSincroniza() : Form(WindowName::frmSincroniza) {
  Chrome c;
  c.radius = 20;
  c.draggable = false;
  c.buttons = Buttons::None;
  c.cancelButton = false;
  setChrome(c);
  setFixedSize(420, 236);
  setWindowTitle(QStringLiteral("Backup Dados"));

  auto label = [this](const char* name, const QString& text, const QRect& r) {
    auto* l = new QLabel(text, this);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(r);
    return l;
  };
  Label3 = label("Label3", QStringLiteral("Backup Dados "), {20, 12, 380, 24});
  QFont f = Label3->font();
  f.setBold(true);
  // The title is 1.3 times the default size: a 9-point default becomes 11.7 points.
  f.setPointSizeF(f.pointSizeF() * 1.3);
  Label3->setFont(f);
  lblProcesso = label("lblProcesso", QStringLiteral("Sincronizando"), {20, 46, 280, 20});
  lblTabela = label("lblTabela", QStringLiteral("Tabela"), {300, 46, 100, 20});
  lblTabela->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  auto bar = [this](const char* name, int max, int y) {
    auto* b = new QProgressBar(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setRange(0, max);
    b->setValue(0);
    b->setTextVisible(false);
    b->setGeometry(20, y, 380, 18);
    return b;
  };
  // One step per table. pbTabela starts with a maximum of 1 and gets each table's real size from
  // that table's first report.
  pbProcesso = bar("pbProcesso", int(Sincronizacao::tabelas().size()), 70);
  pbTabela = bar("pbTabela", 1, 94);
  Label1 = label("Label1", QStringLiteral("Status de Processamento"), {20, 120, 380, 20});
  Label2 =
      label("Label2", QStringLiteral("Aguardo término do backup. Não interrompa este processo."), {20, 140, 380, 56});
  Label2->setWordWrap(true);
  Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
  btnFechar->setObjectName(QStringLiteral("btnFechar"));
  btnFechar->setGeometry(310, 202, 90, 24);
  // Stays hidden until a failure shows it.
  btnFechar->hide();
  connect(btnFechar, &QPushButton::clicked, this, [this] { unload(); });
}

FrmSincroniza* frmSincroniza() {
  static QPointer<FrmSincroniza> p;
  return globalForm(p);
}

void FrmSincroniza::Form_Activate() {
  // Activation comes again each time the window gets the focus back; the flag keeps it to one copy
  // per window.
  if (m_iniciada) return;
  m_iniciada = true;
  SincronizaDados();
}

void FrmSincroniza::keyPressEvent(QKeyEvent* e) {
  // Escape closes the window only after a failure; otherwise the key goes to Form's own handling.
  if (m_falhou && e->key() == Qt::Key_Escape) {
    unload();
    return;
  }
  Form::keyPressEvent(e);
}

void FrmSincroniza::SincronizaDados() {
  // Set before anything else, so closing is refused for the whole run, the error path included,
  // until it is cleared after the copy.
  m_copiando = true;
  QString falha;
  try {
    int empresa = 0;
    // A non-numeric identifier fails before any connection is opened, and the message shows the
    // value in quotes.
    if (!Sincronizacao::idEmpresa(strIdEmpresa, &empresa))
      throw AppError(kErroTipo,
                     QStringLiteral("O identificador da empresa (\"%1\") não é um número.").arg(strIdEmpresa));
    const QString banco = caminhoArquivoBanco();
    // Off the screen's thread: a server that is slow to answer or never
    // does would freeze the window for the whole connection time-out.
    runOffGuiThread([this, empresa, &banco] {
      const QString local = QStringLiteral("cnBancoSincroniza");
      const QString servidor = QStringLiteral("cnServidorSincroniza");
      // The two names are used only by this copy, so the thread never shares the window thread's
      // connections; both belong to ScopedConnections for as long as the lambda runs.
      ScopedConnections conexoes({local, servidor});
      openSqlite(local, banco);
      // Read at each copy, so that a change of the file needs no restart.
      const ServidorConfig cfg = ServidorConfig::load();
      // No request waits longer than the connection's time-out for its answer.
      ServerWatch vigia(cfg.timeoutValido());
      if (!vigia.open(cfg, servidor))
        throw AppError(kErroBanco, QStringLiteral("Não foi possível conectar ao servidor do backup."));
      Sincronizacao copia(local, servidor);
      copia.setWatch(&vigia);
      // Called on the copy's thread. The queued call carries its own copy of p to the window's
      // thread, so each report keeps its values even when several are waiting.
      copia.setAviso([this](const Sincronizacao::Progresso& p) {
        QMetaObject::invokeMethod(
            this, [this, p] { mostraProgresso(p); }, Qt::QueuedConnection);
      });
      copia.SincronizaDados(empresa);
    });
  } catch (const std::exception& e) {
    falha = QString::fromUtf8(e.what());
  }
  // The progress the copy sent last, before the window goes or shows why.
  QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
  m_copiando = false;
  if (falha.isEmpty())
    unload();
  else
    mostraFalha(falha);
}

void FrmSincroniza::mostraProgresso(const Sincronizacao::Progresso& p) {
  // There are three kinds of report: a total of 0 starts table number passo, zero rows sent with a
  // total gives that table's size, and anything else is the number of rows sent so far.
  if (p.total == 0) {
    pbProcesso->setValue(p.passo);
    pbTabela->setValue(0);
    // Each table counts from nothing: the last one's "100 %" is not this one's.
    lblTabela->setText(QStringLiteral("0 %"));
    // For example, with passo 3 and 12 tables this reads "Aguarde efetuando backup 3/12".
    lblProcesso->setText(QStringLiteral("Aguarde efetuando backup %1/%2").arg(p.passo).arg(pbProcesso->maximum()));
  } else if (p.enviadas == 0) {
    // The maximum is at least 1, so the percentage below never divides by zero.
    pbTabela->setMaximum(int(std::max<qint64>(p.total, 1)));
  } else {
    // Clamped to the maximum, so more rows than announced still show 100 %.
    pbTabela->setValue(int(std::min<qint64>(p.enviadas, pbTabela->maximum())));
    // Halves go to the even neighbour.
    const long percent = std::lrint(100.0 * pbTabela->value() / pbTabela->maximum());
    lblTabela->setText(QStringLiteral("%1 %").arg(percent));
  }
}

void FrmSincroniza::mostraFalha(const QString& texto) {
  // Set first, so falhou() reports the failure even when the unattended path unloads at once.
  m_falhou = true;
  // At an exit nobody attends the failure is only written down.
  if (MessageBox::unattended()) {
    qWarning("%s", qPrintable(texto));
    unload();
    return;
  }
  lblProcesso->setText(QStringLiteral("Backup não concluído."));
  Label2->setText(texto);
  btnFechar->show();
  // The default button with the focus, so Enter closes the window.
  btnFechar->setDefault(true);
  btnFechar->setFocus();
}
