#pragma once

#include <functional>

// Ends the main program: leaves the event loop at once, without asking any
// window (the main window would only hide). Tests put their own in place.
void EncerraPrograma();
// nullptr puts the ordinary one back.
void setEncerramento(std::function<void()> encerra);
