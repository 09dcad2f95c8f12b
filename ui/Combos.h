#pragma once

class QComboBox;

// Append the state codes / street types to a list, without clearing it.
void CarregaUF(QComboBox* combo);
void CarregaTipoLogradouro(QComboBox* combo);
