#pragma once

#include <QDate>
#include <QStringList>
#include <QVariant>

// Small text procedures that windows of every part of the program share.
// They hold no state; MontaValoresSQL reads blnServidorSQL.

QString SomenteNumeros(const QVariant& value);
// Digits with a hyphen before the last four (eight or nine digits); any
// other text comes back as passed. The caller's variable keeps the digits.
QString FormataTelefone(QString& phone);
QString FormataTelefone(const QString& phone);
QString FormataNome(const QString& name);
// SQL literals of a row of values joined by ","; each element of the
// caller's list is replaced by its trimmed text.
QString MontaValoresSQL(QVariantList& values);

// A date typed as dd/mm/yyyy (the mask's "_" prompts and blanks ignored);
// an invalid QDate when it is empty, partial or impossible.
QDate parseDateBr(const QString& text);

// Characters of a text as they are stored and printed: one outside the
// basic plane (two UTF-16 units) counts as one.
int contaCaracteres(const QString& texto);
// n such characters from the character at inicio (counted from 0).
QString meioCaracteres(const QString& texto, int inicio, int n);

const QStringList& listaUF();
const QStringList& listaTipoLogradouro();
