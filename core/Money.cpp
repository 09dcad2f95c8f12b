/*
 * Keeps an amount as a whole number of cents. It converts from doubles, SQL values and
 * Brazilian-style text, and writes the amount back with "." thousands groups and a "," before the
 * cents. Rounding is done on the cents, halves away from zero.
 */
#include "core/Money.h"

#include <cmath>

// Cleared of binary noise at the sixth decimal of a cent first, so that
// 2.275 (stored as 2.27499...) rounds to 2,28 as it reads.
Money Money::fromDouble(double value) { return Money(qint64(std::llround(std::round(value * 100.0 * 1e6) / 1e6))); }

// Takes an optional "R$" and minus sign. A "." must split the integer part into groups of three
// after a first group of one to three digits. "1.234,567" gives 1234 units, then 123400 + 50 + 6
// cents, and the 7 rounds this up to 123457.
std::optional<Money> Money::parse(const QString& input) {
  QString t = input.trimmed();
  if (t.startsWith(QStringLiteral("R$"))) t = t.mid(2).trimmed();
  bool negative = false;
  if (t.startsWith(u'-')) {
    negative = true;
    t = t.mid(1).trimmed();
  }
  if (t.isEmpty()) return std::nullopt;

  QString intPart = t, frac;
  const qsizetype comma = t.indexOf(u',');
  if (comma >= 0) {
    intPart = t.left(comma);
    frac = t.mid(comma + 1);
    if (frac.contains(u',')) return std::nullopt;
    for (QChar c : frac)
      if (!c.isDigit() || c.unicode() > 127) return std::nullopt;
  }
  // A bare "," is refused, but ",5" reads as 50 cents.
  if (intPart.isEmpty() && frac.isEmpty()) return std::nullopt;

  if (intPart.contains(u'.')) {
    const QStringList groups = intPart.split(u'.');
    if (groups[0].isEmpty() || groups[0].size() > 3) return std::nullopt;
    for (qsizetype i = 1; i < groups.size(); ++i)
      if (groups[i].size() != 3) return std::nullopt;
    intPart.remove(u'.');
  }
  qint64 units = 0;
  for (QChar c : intPart) {
    if (c.unicode() < u'0' || c.unicode() > u'9') return std::nullopt;
    units = units * 10 + (c.unicode() - u'0');
    // The cap keeps units * 100 well inside qint64.
    if (units > 100'000'000'000'000LL) return std::nullopt;
  }
  qint64 cents = units * 100;
  if (frac.size() >= 1) cents += (frac[0].unicode() - u'0') * 10;
  if (frac.size() >= 2) cents += frac[1].unicode() - u'0';
  // Further decimals round to the cent, halves away from zero, as the
  // money format writes them; decided on the digits, not on a double.
  if (frac.size() >= 3 && frac[2].unicode() >= u'5') ++cents;
  return Money(negative ? -cents : cents);
}

// A null gives zero. Numbers go through fromDouble; any other text that fails to parse also gives
// zero.
Money Money::fromSql(const QVariant& value) {
  if (value.isNull()) return {};
  bool ok = false;
  const double d = value.toDouble(&ok);
  if (ok) return fromDouble(d);
  return parse(value.toString()).value_or(Money());
}

QString Money::format() const {
  const qint64 a = m_cents < 0 ? -m_cents : m_cents;
  QString units = QString::number(a / 100);
  // For 123456 cents the units "1234" become "1.234", giving "1.234,56"; the sign is added last.
  for (qsizetype i = units.size() - 3; i > 0; i -= 3) units.insert(i, u'.');
  QString out = units + u',' + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
  if (m_cents < 0) out.prepend(u'-');
  return out;
}

Money Money::percent(double pct) const {
  // For 1999 cents at 15%, the result is 299.85 cents, which rounds to 300.
  return Money(qint64(std::llround(std::round(double(m_cents) * pct / 100.0 * 1e6) / 1e6)));
}
