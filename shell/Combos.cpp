/*
 * Fills combos from the lists in Texto, appending to any items already there.
 */
#include "shell/Combos.h"

#include <QComboBox>

#include "shell/Texto.h"

void CarregaUF(QComboBox* combo) { combo->addItems(listaUF()); }
void CarregaTipoLogradouro(QComboBox* combo) { combo->addItems(listaTipoLogradouro()); }
