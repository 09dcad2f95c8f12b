/*
 * Maps the three alignment values onto Qt's left, right or centred horizontal alignment, always
 * centred vertically. New boxes start left-justified.
 */
#include "plugin-repeater/EditAlinh.h"

TEditAlinh::TEditAlinh(QWidget* parent) : QLineEdit(parent) { setAlinhamento(taLeftJustify); }

void TEditAlinh::setAlinhamento(TAlignment alinhamento) {
  m_alinhamento = alinhamento;
  Qt::Alignment horizontal = Qt::AlignLeft;
  if (alinhamento == taRightJustify)
    horizontal = Qt::AlignRight;
  else if (alinhamento == taCenter)
    horizontal = Qt::AlignHCenter;
  setAlignment(horizontal | Qt::AlignVCenter);
}
