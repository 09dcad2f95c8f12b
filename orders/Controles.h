#pragma once

#include <QString>

class QComboBox;
class QHBoxLayout;
class QIcon;
class QLabel;
class QWidget;

// Text of the controls of a window reached by name, whatever their kind:
// the order window is written by other windows that do not know its class.

// The control of the window with that object name, or nullptr.
QWidget* controleDe(QWidget* janela, const QString& nome);
// The text a box shows (line, text and plain-text edits, labels, lists).
QString textoDe(const QWidget* controle);
void defineTexto(QWidget* controle, const QString& texto);

// A drop-down list's text: selects the entry equal to the text without
// regard to case (accented letters included). Throws AppError when no
// entry equals it.
void defineTextoLista(QComboBox* lista, const QString& texto);

// The window's title label at its top left.
QLabel* rotuloTitulo(QWidget* janela, const QString& texto);
// The top row of a dialog: its picture, the title, and room for the
// chrome's picture buttons.
QHBoxLayout* linhaTitulo(QWidget* janela, const QIcon& figura, const QString& texto);
