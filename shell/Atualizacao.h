#pragma once

#include <QString>

class QWidget;

// Versions are dotted whole numbers compared part by part ("3.10.0" is newer
// than "3.9.0"); a missing part counts as 0 ("3.2" is "3.2.0"). Returns less
// than, equal to or greater than 0; *ok is false (and 0 returned) when
// either text is not such a version. Blanks around them are ignored.
int comparaVersoes(const QString& a, const QString& b, bool* ok = nullptr);

// The published program file on the download server (host from
// AtualizacaoConfig) and the file it replaces in the program folder.
QString enderecoAtualizacao();
QString arquivoAtualizacao();

// Downloads url to a temporary file beside file, checks it against the
// SHA-256 sha256 (hexadecimal) and only then puts it in place of file,
// executable. Nothing is downloaded when sha256 is not a valid digest. Shows
// the result in a box; true when the new file is in place.
bool BaixaArquivo(const QString& url, const QString& file, const QString& sha256);

// The menu item "&Procurar Atualizações": compares the program's version
// with the one published in TB_PARAMETRO on the hosted database, says which
// is newer and, when the user agrees, downloads the new program file. A
// Null published version counts as another version.
// Returns true when the program must end now: the user agreed to the
// download, whatever its result.
bool ProcuraAtualizacao(QWidget* parent = nullptr);
