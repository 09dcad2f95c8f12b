/*
 * Holds the user find and pick tables, DialogoUsuario's list behaviour, and the step that writes a
 * chosen user's rights into the register. DialogoUsuario's refill and celula share two flags: the
 * first listing shows the base's third column, and later ones show the name there.
 * escreveAutoridade clears the password boxes, sets the global intAutoridadeCadastro and, when
 * asked, shows it in the rights boxes.
 */
#include "pickers/DefinicoesUsuario.h"

#include <QCheckBox>
#include <QLineEdit>

#include "core/Autoridade.h"
#include "core/Dados.h"
#include "core/Globals.h"
#include "core/Usuario.h"
#include "platform/WindowNames.h"
#include "ui/CaixasAutoridade.h"
#include "ui/ListaSql.h"

const SearchDialog::Definition& definicaoLocalizarUsuario() {
  static const SearchDialog::Definition d{
      .name = WindowName::frmLocalizar_Usuario,
      .pick = false,
      .title = QStringLiteral("Localizar Usuários"),
      .titleLabel = QStringLiteral("Label3"),
      .frame = QStringLiteral("fraUsuario"),
      .filterLabel = QStringLiteral("Filtro por Nome"),
      .filterBox = QStringLiteral("txtNome"),
      .filterTip = QStringLiteral("Nome do Usuario"),
      .filterKeys = KeyFilter::Family::Search,
      .list = QStringLiteral("lstSelecionar_Usuario"),
      .columns = {{QStringLiteral("Codigo"), QStringLiteral("usu_ID"), 900, Registro::Tipo::Inteiro},
                  {QStringLiteral("Nome"), QStringLiteral("usu_Nome"), 3000, Registro::Tipo::Texto, Qt::AlignLeft,
                   true},
                  {QStringLiteral("Usuario"), QStringLiteral("usu_Usuario"), 1800}},
      .query = Usuario::consulta(),
      .notFound = QStringLiteral("Usuario não cadastrado!!!"),
      .notFoundTitle = QStringLiteral("Frumento"),
      .target = WindowName::frmUsuario,
      .writes = {{QStringLiteral("usu_ID"), QStringLiteral("txtCodigo"), Registro::Tipo::Inteiro},
                 {QStringLiteral("usu_Data"), QStringLiteral("lblData"), Registro::Tipo::Data},
                 {QStringLiteral("usu_Nome"), QStringLiteral("txtNome")},
                 {QStringLiteral("usu_Usuario"), QStringLiteral("txtUsuario")}},
      .sizeTwips = QSize(6360, 4440),
  };
  return d;
}

const SearchDialog::Definition& definicaoSelecionarUsuario() {
  static const SearchDialog::Definition d = [] {
    SearchDialog::Definition s = definicaoLocalizarUsuario();
    s.name = WindowName::frmSelecionar_Usuario;
    s.pick = true;
    s.title = QStringLiteral("Selecionar Usuários");
    // Only the tip changes; the pick dialog keeps the find table's filter box and key filter.
    s.filterTip = QStringLiteral("Usuario");
    s.closeOnCancel = {QStringLiteral("fraCodigo"), QStringLiteral("txtNome"), QStringLiteral("txtUsuario"),
                       QStringLiteral("txtSenha"), QStringLiteral("txtConfirmacao")};
    s.sizeTwips = QSize(6375, 4455);
    return s;
  }();
  return d;
}

// m_mostraNome is set from m_listada before the base lists, and m_listada only afterwards.
// Example: the first refill sees false and then sets listada true; the second and every later
// refill see true.
void DialogoUsuario::refill() {
  m_mostraNome = m_listada;
  SearchDialog::refill();
  m_listada = true;
}

QVariant DialogoUsuario::celula(const LinhaLista& linha, int coluna, int role) const {
  // Only the display text of column 2 is replaced; every other role and column comes from the
  // base.
  if (m_mostraNome && coluna == 2 && role == Qt::DisplayRole)
    return Registro::textoDoValor(Registro::Tipo::Texto, linha.value(QStringLiteral("usu_Nome")));
  return SearchDialog::celula(linha, coluna, role);
}

void escreveAutoridade(QWidget* registro, const Recordset& rs, bool exibe) {
  for (const char* nome : {"txtSenha", "txtConfirmacao"})
    if (auto* e = registro->findChild<QLineEdit*>(QString::fromLatin1(nome))) e->clear();
  bool ok = false;
  const QVariant v = rs.value(QStringLiteral("usu_Autoridade"));
  // ok stays false for a null value, since toInt is not called then.
  const int nivel = v.isNull() ? 0 : v.toInt(&ok);
  // Example: a stored 2 that Autoridade::caixas accepts gives 2. A null, a non-numeric text, or a
  // level caixas rejects gives 4.
  intAutoridadeCadastro = qint16(ok && Autoridade::caixas(nivel) ? nivel : 4);
  // Without exibe only the global changes, and the check boxes keep their state.
  if (!exibe) return;
  auto* cad = registro->findChild<QCheckBox*>(QStringLiteral("ckbCadUsuarios"));
  auto* rel = registro->findChild<QCheckBox*>(QStringLiteral("ckbRelatorio"));
  // ExibeAutoridade runs only when both check boxes are found in the register.
  if (cad && rel) ExibeAutoridade(cad, rel);
}
