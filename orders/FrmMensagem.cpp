#include "orders/FrmMensagem.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "orders/Controles.h"
#include "platform/FormRegistry.h"
#include "platform/KeyFilter.h"
#include "shell/Globals.h"

namespace {

constexpr QChar kParagrafo = QChar(0x2029);  // a line break inside a selection's text

// The message box: Enter goes to the window's default button, Ctrl+Enter
// starts a new line, typed and pasted letters become capitals, and nothing
// goes past the maximum length.
class CaixaMensagem : public QPlainTextEdit {
 public:
  explicit CaixaMensagem(QWidget* parent) : QPlainTextEdit(parent) {}

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      if (!(e->modifiers() & Qt::ControlModifier)) {
        e->ignore();  // the dialog presses its default button
        return;
      }
      if (cabe(QStringLiteral("\n"))) textCursor().insertText(QStringLiteral("\n"));
      return;
    }
    const QString t = e->text();
    const bool atalho = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (t.size() == 1 && t[0].isPrint() && !atalho) {
      strTecla = QString(KeyFilter::apply(KeyFilter::Family::Upper, t[0]));
      if (cabe(strTecla)) textCursor().insertText(strTecla);
      return;
    }
    QPlainTextEdit::keyPressEvent(e);
  }

  void insertFromMimeData(const QMimeData* source) override {
    QString t = source->text().toUpper();
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    while (!t.isEmpty() && !cabe(t)) t.chop(1);
    if (!t.isEmpty()) textCursor().insertText(t);
  }

 private:
  // Whether inserting t in place of the selection keeps the message within
  // the maximum.
  bool cabe(const QString& t) const {
    QString selecionado = textCursor().selectedText();
    selecionado.replace(kParagrafo, u'\n');
    return FrmMensagem::comprimento(toPlainText()) - FrmMensagem::comprimento(selecionado) +
               FrmMensagem::comprimento(t) <=
           FrmMensagem::kMaximo;
  }
};

}  // namespace

FrmMensagem* frmMensagem() {
  static QPointer<FrmMensagem> p;
  return globalForm(p);
}

FrmMensagem::FrmMensagem() : Form(QStringLiteral("frmMensagem")) {
  Chrome c;
  c.radius = 20;
  c.place = Place::CentreBoth;
  setChrome(c);
  setWindowTitle(QStringLiteral("Mensagem"));

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(14, 10, 14, 14);
  raiz->addLayout(linhaTitulo(this, QIcon::fromTheme(QStringLiteral("mail-message-new")), QStringLiteral("Mensagem")));

  txtMensagem = new CaixaMensagem(this);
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

  resize(460, 240);
  setFixedSize(size());
}

int FrmMensagem::comprimento(const QString& texto) { return int(texto.size() + texto.count(u'\n')); }

QString FrmMensagem::mensagem() const {
  QString t = txtMensagem->toPlainText();
  t.replace(u'\n', QStringLiteral("\r\n"));
  return t;
}

void FrmMensagem::btnAdicionar_Click() {
  strMensagemPedido = mensagem();
  unload();
}
