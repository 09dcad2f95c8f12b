#pragma once

#include "pickers/SearchDialog.h"

// The tables of the two category dialogs: the pick dialog is the find
// dialog with its own differences.
const SearchDialog::Definition& definicaoLocalizarCategoria();
const SearchDialog::Definition& definicaoSelecionarCategoria();
