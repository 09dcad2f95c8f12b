#pragma once

#include <QString>

// Start-up and configuration of the main program.

// The folder of the program file (tests point it elsewhere).
QString ProgramFolder();
void setProgramFolder(const QString& folder);
// ProgramFolder() + "/Configuracao/Configuracao.ini".
QString ArquivoConfiguracao();

QString LeINI(const QString& section, const QString& key, const QString& file);
// Writes one value, creating file, section and key as needed; false when
// the file could not be written. A value with a blank or tab at either end,
// or wrapped in quotes, is written in quotes so that LeINI gives it back
// whole.
bool GravaINI(const QString& section, const QString& key, const QString& value, const QString& file);
// Scrambles a plain value or unscrambles a scrambled one (its own inverse);
// trims the caller's variable.
QString CodificaTexto(QString& text);
QString CodificaTexto(const QString& text);
// Scrambles or unscrambles exactly as given, without trimming: a scrambled
// value may begin or end with a blank.
QString DecodificaValor(const QString& scrambled);

// Holds the program's single-instance lock of this user's session (in the
// private runtime folder); false when another copy holds it, from whatever
// program folder. The lock lasts until releaseSingleInstance or the process.
bool acquireSingleInstance();
void releaseSingleInstance();

// Reads the configuration record into the globals (keys unscrambled, the
// folder "servidor" turned into this program folder's DB/). False when no
// database folder is configured.
bool LeConfiguracao();
