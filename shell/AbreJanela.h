#pragma once

#include <QString>

// Opens a window of the program by its name, as the menus do: modally (the
// call returns when the window has closed) or not. False when the program
// has no window of that name.
bool abreJanela(const QString& nome, bool modal);
