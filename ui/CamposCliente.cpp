/*
 * Builds a client's form fields for a window and keeps them in one QObject child of it, which de
 * finds again by object name. The constructor creates each box with its label, tooltip, key filter
 * and a character cap taken from its database column. dispoe then places them in the window's
 * grid, while the telephone frame lays itself out. The street-type and state lists are either
 * editable or drop-down, and that choice decides whether text is written straight in or must match
 * an entry. Postal-code replies arrive one element at a time through aplicaCep, which routes each
 * to its box.
 */
#include "ui/CamposCliente.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/CadastroCliente.h"
#include "core/ConsultaCep.h"
#include "core/Globals.h"
#include "core/Texto.h"
#include "platform/KeyFilter.h"
#include "ui/Controles.h"

namespace {

// In Qt's mask syntax each 9 takes a required digit, and ;_ shows underscores where nothing is
// typed yet.
const QString kMascaraCep = QStringLiteral("99999-999;_");
const QString kMascaraData = QStringLiteral("99/99/9999;_");

QComboBox* lista(QWidget* pai, const char* nome, bool editavel) {
  auto* c = new QComboBox(pai);
  c->setObjectName(QString::fromLatin1(nome));
  c->setEditable(editavel);
  c->setInsertPolicy(QComboBox::NoInsert);
  return c;
}

void corDoTexto(QWidget* w, unsigned bgr) {
  QPalette p = w->palette();
  p.setColor(QPalette::Text, colorFromBgr(bgr));
  w->setPalette(p);
}

}  // namespace

CamposCliente::CamposCliente(QWidget* janela, bool listasEditaveis)
    : QObject(janela), m_janela(janela), m_editaveis(listasEditaveis) {
  setObjectName(QStringLiteral("CamposCliente"));
  // The telephone frame gets its own horizontal layout here, so the window only places the frame;
  // every other box waits for dispoe.
  fraTelefone = new QGroupBox(janela);
  fraTelefone->setObjectName(QStringLiteral("fraTelefone"));
  mskTelefone = caixaTexto(fraTelefone, "mskTelefone");
  mskTelefone->setToolTip(QStringLiteral("Telefone do Cliente"));
  Label1 = rotulo(fraTelefone, QStringLiteral("Telefone"), mskTelefone);
  Label1->setObjectName(QStringLiteral("Label1"));
  auto* t = new QHBoxLayout(fraTelefone);
  t->addWidget(Label1);
  t->addWidget(mskTelefone);

  txtNome = caixaTexto(janela, "txtNome");
  txtRG = caixaTexto(janela, "txtRG");
  mskCEP = caixaTexto(janela, "mskCEP");
  btnCep = botaoFigura(janela, "btnCep", QString(), "edit-find");
  cboTipo = lista(janela, "cboTipo", listasEditaveis);
  txtLogradouro = caixaTexto(janela, "txtLogradouro");
  txtNumero = caixaTexto(janela, "txtNumero");
  txtComplemento = caixaTexto(janela, "txtComplemento");
  txtBairro = caixaTexto(janela, "txtBairro");
  txtCidade = caixaTexto(janela, "txtCidade");
  cboUF = lista(janela, "cboUF", listasEditaveis);
  mskData_Nasc = caixaTexto(janela, "mskData_Nasc");
  txtEmail = caixaTexto(janela, "txtEmail");
  txtObservacao = new QPlainTextEdit(janela);
  txtObservacao->setObjectName(QStringLiteral("txtObservacao"));
  txtObservacao->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txtObservacao->setTabChangesFocus(true);
  txtObservacao->setFixedHeight(60);
  mskCEP->setInputMask(kMascaraCep);
  mskData_Nasc->setInputMask(kMascaraData);
  larguraParaLetras(txtNome, kLetrasNome);
  larguraParaLetras(txtLogradouro, kLetrasLogradouro);
  larguraParaLetras(txtComplemento, kLetrasComplemento);
  larguraParaLetras(txtBairro, kLetrasBairro);

  const struct {
    QWidget* caixa;
    const char* rotulo;
    const char* nome;
    const char* dica;
  } rotulos[] = {
      {txtNome, "Nome", "Label12", "Nome do Cliente"},
      {txtRG, "RG", "Label17", "RG do Cliente"},
      {mskCEP, "CEP", "Label23", "Cep"},
      {cboTipo, "Tipo", "Label8", "Tipo do Logradouro"},
      {txtLogradouro, "Endereço", "Label18", "Endereço do Cliente"},
      {txtNumero, "Numero", "Label24", "Numero"},
      {txtComplemento, "Complemento", "Label4", "Complemento"},
      {txtBairro, "Bairro", "Label7", "Bairro"},
      {txtCidade, "Cidade", "Label6", "Cidade"},
      {cboUF, "UF", "Label21", "Estado"},
      {mskData_Nasc, "Data Nasc.", "Label25", "Data de Nascimento"},
      {txtEmail, "Email", "Label22", "Email"},
      {txtObservacao, "Observação", "Label5", "Observação"},
  };
  // Each label is kept with its box in m_rotulos, which is how rotuloDe and dispoe find it later;
  // Label1 is not, so rotuloDe(mskTelefone) gives nullptr.
  for (const auto& r : rotulos) {
    QLabel* l = rotulo(janela, QString::fromUtf8(r.rotulo), r.caixa);
    l->setObjectName(QString::fromLatin1(r.nome));
    r.caixa->setToolTip(QString::fromUtf8(r.dica));
    m_rotulos.append({r.caixa, l});
  }

  // These boxes share the Upper key family and the email the Lower one; RG, the postal code, the
  // date and the telephone get no filter here.
  for (QWidget* w : std::initializer_list<QWidget*>{txtNome, txtLogradouro, txtNumero, txtComplemento, txtBairro,
                                                    txtCidade, txtObservacao})
    KeyFilter::install(w, KeyFilter::Family::Upper);
  KeyFilter::install(txtEmail, KeyFilter::Family::Lower);

  // Each box takes what its column holds.
  const std::pair<QLineEdit*, const char*> colunas[] = {
      {mskTelefone, "cli_Telefone"},     {txtNome, "cli_Nome"},     {txtRG, "cli_RG"},
      {txtLogradouro, "cli_Logradouro"}, {txtNumero, "cli_Numero"}, {txtComplemento, "cli_Complemento"},
      {txtBairro, "cli_Bairro"},         {txtCidade, "cli_Cidade"}, {txtEmail, "cli_Email"}};
  for (const auto& [caixa, coluna] : colunas)
    limitaCaracteres(caixa, tamanhoColunaCliente(QString::fromLatin1(coluna)));
  limitaCaracteres(txtObservacao, tamanhoColunaCliente(QStringLiteral("cli_Observacao")));
  // A drop-down list has no line edit, so limitaCaracteres would do nothing there; only editable
  // lists are capped.
  if (listasEditaveis) {
    limitaCaracteres(cboTipo, tamanhoColunaCliente(QStringLiteral("cli_Tipo")));
    limitaCaracteres(cboUF, tamanhoColunaCliente(QStringLiteral("cli_UF")));
  }
}

// The name set in the constructor, searched among direct children only, finds the group made for
// this window and not one belonging to a child window.
CamposCliente* CamposCliente::de(QWidget* janela) {
  return janela ? janela->findChild<CamposCliente*>(QStringLiteral("CamposCliente"), Qt::FindDirectChildrenOnly)
                : nullptr;
}

QLabel* CamposCliente::rotuloDe(const QWidget* caixa) const {
  for (const auto& [c, l] : m_rotulos)
    if (c == caixa) return l;
  return nullptr;
}

QList<QWidget*> CamposCliente::dados() const {
  return {txtNome,   txtRG, cboTipo, txtLogradouro, txtNumero, txtComplemento, txtBairro,
          txtCidade, cboUF, mskCEP,  mskData_Nasc,  txtEmail,  txtObservacao};
}

// Labels go in columns 0 and 2 and boxes in 1 and 3, with wide boxes spanning 1 to 3. With linha 4
// the fields fill rows 4 to 12, and 13 is returned.
int CamposCliente::dispoe(QGridLayout* g, int linha) const {
  auto par = [&](QWidget* caixa, int l, int c, int colunas = 1) {
    g->addWidget(rotuloDe(caixa), l, c);
    g->addWidget(caixa, l, c + 1, 1, colunas);
  };
  par(txtNome, linha, 0, 3);
  par(txtRG, linha + 1, 0);
  g->addWidget(rotuloDe(mskCEP), linha + 1, 2);
  auto* cep = new QHBoxLayout;
  cep->addWidget(mskCEP);
  cep->addWidget(btnCep);
  g->addLayout(cep, linha + 1, 3);
  // The street on a row of its own: the longest fill the window's width.
  par(cboTipo, linha + 2, 0);
  par(txtLogradouro, linha + 3, 0, 3);
  par(txtNumero, linha + 4, 0);
  par(txtComplemento, linha + 4, 2);
  par(txtBairro, linha + 5, 0);
  par(txtCidade, linha + 5, 2);
  par(cboUF, linha + 6, 0);
  par(mskData_Nasc, linha + 6, 2);
  par(txtEmail, linha + 7, 0, 3);
  par(txtObservacao, linha + 8, 0, 3);
  g->setColumnMinimumWidth(3, 260);
  return linha + 9;
}

void CamposCliente::limpaTelefone() {
  // With the mask removed, the box is emptied of the mask's separators too; no mask is put back
  // here, unlike the postal code and date in limpa.
  mskTelefone->setInputMask(QString());
  mskTelefone->clear();
}

void CamposCliente::limpa() {
  limpaTelefone();
  for (QLineEdit* e : {txtNome, txtRG, txtLogradouro, txtNumero, txtComplemento, txtBairro, txtCidade, txtEmail})
    e->clear();
  txtObservacao->clear();
  // The entries go as well, not only the selection: carregaTipo and carregaUF must run again
  // before defineTipo or defineUF on a drop-down list, which would otherwise throw.
  cboTipo->clear();
  cboUF->clear();
  // Each masked box loses its mask, is emptied and gets the mask back, so it shows the blank
  // prompt instead of leftover digits.
  mskCEP->setInputMask(QString());
  mskCEP->clear();
  mskCEP->setInputMask(kMascaraCep);
  mskData_Nasc->setInputMask(QString());
  mskData_Nasc->clear();
  mskData_Nasc->setInputMask(kMascaraData);
}

void CamposCliente::carregaTipo(bool favela) {
  const QString texto = cboTipo->currentText();
  cboTipo->clear();
  QStringList tipos = listaTipoLogradouro();
  // FAVELA goes right after ESTRADA. That is index 4 when ESTRADA is at 3, or index 0 when ESTRADA
  // is absent, since indexOf then gives -1.
  if (favela) tipos.insert(tipos.indexOf(QStringLiteral("ESTRADA")) + 1, QStringLiteral("FAVELA"));
  cboTipo->addItems(tipos);
  if (m_editaveis) cboTipo->setEditText(texto);
}

void CamposCliente::carregaUF() {
  const QString texto = cboUF->currentText();
  cboUF->clear();
  cboUF->addItems(listaUF());
  if (m_editaveis) cboUF->setEditText(texto);
}

void CamposCliente::defineTipo(const QString& texto) {
  if (m_editaveis)
    cboTipo->setEditText(texto);
  else
    defineTextoLista(cboTipo, texto);
}

void CamposCliente::defineUF(const QString& texto) {
  if (m_editaveis)
    cboUF->setEditText(texto);
  else
    defineTextoLista(cboUF, texto);
}

void CamposCliente::defineUFPadrao() {
  // strUF is trimmed and upper-cased, so " rj " becomes RJ. An editable list takes it whenever it
  // is not empty; a drop-down list takes it only when listaUF contains it, and otherwise falls
  // back to SP.
  const QString uf = strUF.trimmed().toUpper();
  if (m_editaveis)
    defineUF(uf.isEmpty() ? QStringLiteral("SP") : uf);
  else
    defineUF(listaUF().contains(uf) ? uf : QStringLiteral("SP"));
}

void CamposCliente::formataTelefone() {
  const QString telefone = FormataTelefone(mskTelefone->text());
  // Only a changed value is written back, since setText also resets the cursor and the box's undo
  // history.
  if (telefone != mskTelefone->text()) mskTelefone->setText(telefone);
}

QString CamposCliente::cepComoMostrado() const { return mskCEP->displayText(); }

QString CamposCliente::digitosCep() const {
  // Only the digits count: "01310-100" gives "01310100", while a partly typed "0131_-___" has four
  // digits and gives an empty string.
  const QString d = SomenteNumeros(mskCEP->text());
  return d.size() == 8 ? d : QString();
}

void CamposCliente::aplicaCep(const CampoCep& campo, const QString& digitos) {
  const QString valor = valorCampoCep(campo);
  // Elements are told apart by campo.nome, and names not listed here are ignored. The result
  // element writes the code box, formatted from the digits asked, only when cepCompleto accepts
  // the reply.
  if (campo.nome == QLatin1String("resultado_txt")) {
    if (cepCompleto(valor)) {
      mskCEP->setText(formataCep(digitos));
      corDoTexto(mskCEP, 0);
    } else {
      // An incomplete reply changes the code's text colour and moves the focus back to it for
      // correction.
      corDoTexto(mskCEP, 0x0000FF);
      mskCEP->setFocus();
    }
  } else if (campo.nome == QLatin1String("logradouro")) {
    txtLogradouro->setText(valor);
  } else if (campo.nome == QLatin1String("uf")) {
    defineUF(valor);
  } else if (campo.nome == QLatin1String("cidade")) {
    txtCidade->setText(valor);
  } else if (campo.nome == QLatin1String("bairro")) {
    txtBairro->setText(valor);
  } else if (campo.nome == QLatin1String("tipo_logradouro")) {
    defineTipo(valor);
  }
}
