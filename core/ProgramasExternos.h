#pragma once

#include <QString>

// Outside programs the main program starts: text editor and calculator of
// the Utilitários menu and the remote-support tool of the login window.
// Each is a setting (Ajustes); they are started detached, never through a
// shell.
enum class ProgramaExterno { BlocoDeNotas, Calculadora, Suporte };

// The program file to start: the setting, or for the editor and the
// calculator without a setting the first one found on the machine. Empty
// when there is none.
QString programaExterno(ProgramaExterno qual);
// What the setting names, as written (for messages).
QString ajusteProgramaExterno(ProgramaExterno qual);

// Starts it. Throws AppError (53 when there is no such program file, 75 when
// it could not be started).
void iniciaProgramaExterno(ProgramaExterno qual);
