/*
 * Copies the user-rights level between the global intAutoridadeCadastro and two check boxes, with
 * Autoridade turning box numbers into a level and a level back into ticks.
 */
#include "ui/CaixasAutoridade.h"

#include <QCheckBox>

#include "core/Autoridade.h"
#include "core/Globals.h"

namespace {
// 0 clear, 1 ticked, 2 grey, as the register stores and compares them.
int valor(const QCheckBox* box) {
  switch (box->checkState()) {
    case Qt::Unchecked:
      return 0;
    case Qt::Checked:
      return 1;
    case Qt::PartiallyChecked:
      break;
  }
  return 2;
}
}  // namespace

void ObtemAutoridade(const QCheckBox* ckbCadUsuarios, const QCheckBox* ckbRelatorio) {
  // An empty result from deCaixas stores nothing; a level is narrowed to qint16 before it is
  // stored.
  if (const auto nivel = Autoridade::deCaixas(valor(ckbCadUsuarios), valor(ckbRelatorio)))
    intAutoridadeCadastro = qint16(*nivel);
}

void ExibeAutoridade(QCheckBox* ckbCadUsuarios, QCheckBox* ckbRelatorio) {
  const auto c = Autoridade::caixas(intAutoridadeCadastro);
  if (!c) return;
  ckbCadUsuarios->setCheckState(c->cadUsuarios ? Qt::Checked : Qt::Unchecked);
  ckbRelatorio->setCheckState(c->relatorio ? Qt::Checked : Qt::Unchecked);
}
