#pragma once

class QCheckBox;

// The user register's rights boxes ckbCadUsuarios ("Cadastra Usuários") and
// ckbRelatorio ("Visualiza Relatórios e Exportar dados") and the level in
// intAutoridadeCadastro.

// Sets intAutoridadeCadastro from the two boxes; a box in the grey state
// leaves it as it was.
void ObtemAutoridade(const QCheckBox* ckbCadUsuarios, const QCheckBox* ckbRelatorio);
// Ticks the two boxes from intAutoridadeCadastro; a value other than 1 to 4
// leaves them as they were.
void ExibeAutoridade(QCheckBox* ckbCadUsuarios, QCheckBox* ckbRelatorio);
