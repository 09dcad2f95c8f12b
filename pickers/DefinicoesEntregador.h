#pragma once

#include <functional>

#include "pickers/SearchDialog.h"

// The tables of the two delivery-person dialogs: the pick dialog is the
// find dialog with its own differences.
const SearchDialog::Definition& definicaoLocalizarEntregador();
const SearchDialog::Definition& definicaoSelecionarEntregador();

// Writes the chosen delivery person into the register. The register's
// telephone box may still have its first mask, which would bend a stored
// telephone typed in another form: the stored text goes in as it is.
void escreveEntregador(QWidget* registro, const std::function<void()>& escreve);
