/*
 * Appends the shared state and street-type lists to combo boxes.
 */
#include "ui/Combos.h"

#include <QComboBox>

#include "core/Texto.h"

void CarregaUF(QComboBox* combo) { combo->addItems(listaUF()); }
void CarregaTipoLogradouro(QComboBox* combo) { combo->addItems(listaTipoLogradouro()); }
