/*
 * Window where the operator writes the order's free message. It opens as a child window with
 * rounded chrome, centred. Adicionar stores the text, with line breaks turned into CR LF, in
 * strMensagemPedido and then unloads the window. closeEvent emits fechada only when a close was
 * accepted, and the order window connects to it to take the keyboard back.
 */
#include "orders/FrmMensagem.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "platform/FormRegistry.h"
#include "platform/KeyFilter.h"
#include "platform/WindowNames.h"
#include "ui/Controles.h"

// One shared window, kept in a QPointer that becomes null once the window is deleted.
FrmMensagem* frmMensagem() {
  static QPointer<FrmMensagem> p;
  return globalForm(p);
}

FrmMensagem::FrmMensagem() : Form(WindowName::frmMensagem) {
  Chrome c;
  c.child = true;
  c.radius = 20;
  c.place = Place::CentreBoth;
  setChrome(c);
  setWindowTitle(QStringLiteral("Mensagem"));

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(14, 10, 14, 14);
  raiz->addLayout(linhaTitulo(this, QIcon::fromTheme(QStringLiteral("mail-message-new")), QStringLiteral("Mensagem")));

  // Capitals box capped at kMaximo, as CaixaMaiusculas counts characters.
  txtMensagem = new CaixaMaiusculas(this, kMaximo, true);
  txtMensagem->setObjectName(QStringLiteral("txtMensagem"));
  txtMensagem->setToolTip(QStringLiteral("Mensagem"));
  txtMensagem->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txtMensagem->setTabChangesFocus(true);
  raiz->addWidget(txtMensagem, 1);

  btnAdicionar = new QPushButton(QIcon::fromTheme(QStringLiteral("list-add")), QStringLiteral("&Adicionar"), this);
  btnAdicionar->setObjectName(QStringLiteral("btnAdicionar"));
  btnAdicionar->setDefault(true);
  auto* baixo = new QHBoxLayout;
  baixo->addStretch();
  baixo->addWidget(btnAdicionar);
  raiz->addLayout(baixo);
  connect(btnAdicionar, &QPushButton::clicked, this, [this] { btnAdicionar_Click(); });

  // Fixed at 460 by 240; the text box takes the spare height through its stretch factor of 1.
  resize(460, 240);
  setFixedSize(size());
}

void FrmMensagem::Form_Activate() {
  // Inside the main frame it is the frame around it that comes forward.
  if (subWindow())
    subWindow()->raise();
  else
    raise();
}

// Delegates to CaixaMaiusculas, so a message is measured the way the box measures it.
int FrmMensagem::comprimento(const QString& texto) { return CaixaMaiusculas::comprimento(texto); }

QString FrmMensagem::mensagem() const {
  QString t = txtMensagem->toPlainText();
  t.replace(u'\n', QStringLiteral("\r\n"));
  return t;
}

void FrmMensagem::closeEvent(QCloseEvent* e) {
  // The base class decides whether the close goes on; fechada follows only an accepted close.
  Form::closeEvent(e);
  if (e->isAccepted()) emit fechada();
}

void FrmMensagem::btnAdicionar_Click() {
  // The message is handed over only here; closing any other way leaves strMensagemPedido as it
  // was.
  strMensagemPedido = mensagem();
  unload();
}
