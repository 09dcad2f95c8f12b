/*
 * Shared text helpers with no state of their own: digit extraction, phone and name formatting,
 * dd/mm/yyyy parsing, a row of SQL literals, fixed lists of state codes and street types, and
 * counting or slicing text by characters rather than UTF-16 units. FormataTelefone builds on
 * SomenteNumeros. MontaValoresSQL picks its date quote from blnServidorSQL, so its output depends
 * on that global at call time.
 */
#include "core/Texto.h"

#include <QRegularExpression>

#include "core/Globals.h"

// Null gives empty text; otherwise only ASCII digits survive, so "(11) 9876-5432" becomes
// "1198765432".
QString SomenteNumeros(const QVariant& value) {
  if (value.isNull()) return {};
  const QString text = value.toString();
  QString out;
  for (QChar c : text)
    if (c >= u'0' && c <= u'9') out.append(c);
  return out;
}

QString FormataTelefone(QString& phone) {
  const QString copy = phone;
  // phone becomes its digits before the length check, so the caller's variable holds digits even
  // when the original text is returned (ten digits, for example).
  phone = SomenteNumeros(phone);
  if (phone.size() == 8) return phone.left(4) + u'-' + phone.right(4);
  if (phone.size() == 9) return phone.left(5) + u'-' + phone.right(4);
  return copy;
}

// Formats a copy, so the caller's text is left unchanged.
QString FormataTelefone(const QString& phone) {
  QString p = phone;
  return FormataTelefone(p);
}

QString FormataNome(const QString& name) {
  // The leading space lets the loop below capitalize the first letter like any other word start,
  // and the trim removes it afterwards: "JOSÉ DA SILVA" becomes "José Da Silva", then "José da
  // Silva".
  QString s = u' ' + name.toLower().trimmed();
  const qsizetype len = s.size();
  for (qsizetype i = 1; i < len; ++i)
    if (s[i - 1] == u' ') s[i] = s[i].toUpper();
  s = s.trimmed();
  for (qsizetype i = 0; i < s.size(); ++i) {
    // A letter after an apostrophe is capitalized too, so "d'avila" gives "D'Avila".
    if (s[i] == u'\'' && i + 1 < s.size()) s[i + 1] = s[i + 1].toUpper();
    // The connectives e, de, da, do, das and dos go back to lower case, but only when they sit
    // between spaces.
    if (s.mid(i, 3) == QStringLiteral(" E ")) s[i + 1] = u'e';
    const QString four = s.mid(i, 4), five = s.mid(i, 5);
    if (four == QStringLiteral(" De ") || four == QStringLiteral(" Da ") || four == QStringLiteral(" Do ") ||
        five == QStringLiteral(" Das ") || five == QStringLiteral(" Dos "))
      s[i + 1] = u'd';
  }
  return s;
}

QDate parseDateBr(const QString& text) {
  // The whole text must match, with surrounding whitespace allowed. QDate itself rejects
  // impossible dates such as 31/02/2024 and yields an invalid date.
  static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})\\s*$"));
  const auto m = re.match(text);
  if (!m.hasMatch()) return {};
  return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

namespace {
// Rounds to four decimals, then strips trailing zeros and a dangling point: 12.5 gives "12.5000",
// then "12.5"; 3 gives "3".
QString numberLiteral(double v) {
  // A currency amount has four decimals; its text carries no trailing zeros.
  QString s = QString::number(qRound64(v * 10000.0) / 10000.0, 'f', 4);
  while (s.contains(u'.') && (s.endsWith(u'0') || s.endsWith(u'.'))) {
    const bool dot = s.endsWith(u'.');
    s.chop(1);
    if (dot) break;
  }
  return s;
}
}  // namespace

QString MontaValoresSQL(QVariantList& values) {
  QStringList items;
  for (QVariant& v : values) {
    const QVariant original = v;
    const int type = original.metaType().id();
    // Null or invalid values become SQL Null, and the caller's element becomes empty text.
    if (original.isNull() || !original.isValid()) {
      v = QString();
      items << QStringLiteral("Null");
      continue;
    }
    v = original.toString().trimmed();
    switch (type) {
      case QMetaType::QString: {
        const QString t = original.toString().trimmed();
        // Text that is empty after trimming is stored as Null. Single quotes are doubled, so
        // O'Hara becomes 'O''Hara'.
        items << (t.isEmpty() ? QStringLiteral("Null")
                              : u'\'' + QString(t).replace(u'\'', QStringLiteral("''")) + u'\'');
        break;
      }
      case QMetaType::QDate:
      case QMetaType::QDateTime: {
        // A plain date counts as midnight, so " HH:mm" is appended only for a date-time with a
        // nonzero hour or minute.
        const QDateTime dt = type == QMetaType::QDate ? original.toDate().startOfDay() : original.toDateTime();
        QString s = dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        const QString hm = dt.time().toString(QStringLiteral("HH:mm"));
        if (hm != QStringLiteral("00:00")) s += u' ' + hm;
        const QChar q = blnServidorSQL ? u'\'' : u'#';
        items << q + s + q;
        break;
      }
      case QMetaType::Double:
      case QMetaType::Float:
        items << numberLiteral(original.toDouble());
        break;
      default:
        items << original.toString().trimmed();
        break;
    }
  }
  return items.join(u',');
}

const QStringList& listaUF() {
  static const QStringList l = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                                "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
  return l;
}

const QStringList& listaTipoLogradouro() {
  static const QStringList l = {
      "ALAMEDA",   "ÁREA",        "AVENIDA", "CAMPO",   "CHÁCARA", "COLÔNIA",   "CONDOMÍNIO", "CONJUNTO", "DISTRITO",
      "ESPLANADA", "ESTAÇÃO",     "ESTRADA", "FAZENDA", "FEIRA",   "JARDIM",    "LADEIRA",    "LAGO",     "LAGOA",
      "LARGO",     "LOTEAMENTO",  "MORRO",   "NÚCLEO",  "PARQUE",  "PASSARELA", "PÁTIO",      "PRAÇA",    "QUADRA",
      "RECANTO",   "RESIDENCIAL", "RODOVIA", "RUA",     "SETOR",   "SÍTIO",     "TRAVESSA",   "TRECHO",   "TREVO",
      "VALE",      "VEREDA",      "VIA",     "VIADUTO", "VIELA",   "VILA"};
  return l;
}

namespace {
// The bounds check keeps a high surrogate at the end from reading past the text; such a lone unit
// counts as one character.
bool parSubstituto(const QString& t, qsizetype i) {
  return t[i].isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate();
}

// The UTF-16 position of character number n (or the end).
qsizetype posicaoCaractere(const QString& t, qsizetype n) {
  qsizetype i = 0;
  // Steps over n characters, two units for each pair; a count beyond the text stops at its end.
  for (; i < t.size() && n > 0; --n) i += parSubstituto(t, i) ? 2 : 1;
  return i;
}
}  // namespace

// For "a", an emoji and "b", the four UTF-16 units give 3.
int contaCaracteres(const QString& texto) {
  int n = 0;
  for (qsizetype i = 0; i < texto.size(); ++n) i += parSubstituto(texto, i) ? 2 : 1;
  return n;
}

// For an emoji followed by "ab", inicio 1 and n 1 start at unit 2 and give "a". A start beyond the
// end, or n of 0 or less, gives empty text.
QString meioCaracteres(const QString& texto, int inicio, int n) {
  const qsizetype de = posicaoCaractere(texto, inicio);
  const QString resto = texto.mid(de);
  return resto.left(posicaoCaractere(resto, n));
}
