#pragma once

#include <QString>
#include <functional>

// What sound-card caller identification needs on this computer: a sound
// input to capture the line from, and the plug-in program.

// ProgramFolder() + "/TonaviPlugIn/PlugInTonavi".
QString caminhoPlugInTonavi();
// The computer has a sound input device.
bool existeEntradaDeSom();
// Tests answer the sound-input question themselves; nullptr asks the system.
void setEntradaDeSom(std::function<bool()> existe);

// When strBina is exactly "S", warns (OK only, no icon, the program's title)
// when there is no sound input or no plug-in file. True when the plug-in can
// be started; false without a box when caller identification is off.
bool VerificaIdentificacaoChamadas();
