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
// the file could not be written.
bool GravaINI(const QString& section, const QString& key, const QString& value, const QString& file);
// Scrambles a plain value or unscrambles a scrambled one (its own inverse);
// trims the caller's variable.
QString CodificaTexto(QString& text);
QString CodificaTexto(const QString& text);

// Holds the program's single-instance lock for the program folder; false
// when another copy holds it. The lock lasts until releaseSingleInstance.
bool acquireSingleInstance();
void releaseSingleInstance();

// Reads the configuration record into the globals (keys unscrambled, the
// folder "servidor" turned into this program folder's DB/). False when no
// database folder is configured.
bool LeConfiguracao();
