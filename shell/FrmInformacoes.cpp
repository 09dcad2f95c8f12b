/*
 * Builds the fixed-size information window: fixed captions for the platform and the contacts, and
 * four labels that Form_Load fills from global values (the version constant, the program title,
 * the registered owner and the company). The constructor only places the widgets and then calls
 * Form_Load. frmInformacoes returns the shared instance, held in a QPointer.
 */
#include "shell/FrmInformacoes.h"

#include <QLabel>
#include <QPointer>

#include "core/Globals.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "platform/WindowNames.h"

namespace {
// Boldness is always set explicitly; a point size other than 0 also sets the size and makes the
// label 30 pixels high instead of 20, so the 14-point title fits.
QLabel* texto(QWidget* parent, const QString& text, int x, int y, int w, bool negrito = false, int pontos = 0) {
  auto* l = new QLabel(text, parent);
  QFont f = l->font();
  f.setBold(negrito);
  if (pontos) f.setPointSize(pontos);
  l->setFont(f);
  l->setGeometry(x, y, w, pontos ? 30 : 20);
  return l;
}

// Returns the same label, so creating, naming and storing it fit in one expression.
QLabel* nomeado(QLabel* l, const char* name) {
  l->setObjectName(QString::fromLatin1(name));
  return l;
}
}  // namespace

FrmInformacoes::FrmInformacoes() : Form(WindowName::frmInformacoes) {
  setFixedSize(460, 360);
  setWindowTitle(QStringLiteral("Informação"));
  nomeado(texto(this, QStringLiteral("Informação"), 20, 12, 300, true, 14), "lblTitulo");

  auto* figura = new QLabel(this);
  // The icon comes from the program's resources and is drawn at 64 by 64 pixels.
  figura->setPixmap(QIcon(QStringLiteral(":/icon/Frumento_48.svg")).pixmap(64, 64));
  figura->setGeometry(370, 50, 64, 64);

  texto(this, QStringLiteral("Licenciado para:"), 20, 52, 330, true);
  lblRegistro = nomeado(texto(this, QString(), 30, 72, 330), "lblRegistro");
  lblEmpresa = nomeado(texto(this, QString(), 30, 92, 330), "lblEmpresa");

  texto(this, QStringLiteral("Software"), 20, 124, 200, true);
  lblProductName = nomeado(texto(this, QString(), 30, 144, 200), "lblProductName");
  lblVersion = nomeado(texto(this, QString(), 30, 164, 200), "lblVersion");

  texto(this, QStringLiteral("Plataforma"), 240, 124, 90, true);
  texto(this, QStringLiteral("Windows"), 330, 124, 110);
  texto(this, QStringLiteral("Versão"), 240, 144, 90, true);
  texto(this, QStringLiteral("XP/Vista/8"), 330, 144, 110);

  texto(this, QStringLiteral("Administrador:"), 20, 204, 200, true);
  texto(this, QStringLiteral("Frumento Sistemas"), 30, 224, 400);
  texto(this, QStringLiteral("Desenvolvido por:"), 20, 254, 200, true);
  texto(this, QStringLiteral("Equipe Frumento"), 30, 274, 400);
  texto(this, QStringLiteral("Comercial: (11) 4000-0000 - Paulo"), 30, 294, 400);
  texto(this, QStringLiteral("Suporte: (11) 4000-0001 - Marta"), 30, 314, 400);
  texto(this, QStringLiteral("suporte@frumento.example"), 30, 334, 400);

  Form_Load();
}

// The values are read once, when the window is built; later changes to strNomeRegistro or
// strEmpresa show only in a new window.
void FrmInformacoes::Form_Load() {
  lblVersion->setText(QStringLiteral("Versão ") + kVersaoArquivo);
  lblProductName->setText(MessageBox::programTitle());
  lblRegistro->setText(strNomeRegistro);
  lblEmpresa->setText(strEmpresa);
}

FrmInformacoes* frmInformacoes() {
  static QPointer<FrmInformacoes> p;
  return globalForm(p);
}
