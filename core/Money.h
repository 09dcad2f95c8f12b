#pragma once

#include <QString>
#include <QVariant>
#include <optional>

// An amount of money in whole cents, with the Brazilian texts of the
// program: "1.234,50", "R$ 1.234,50", "-4,50", "0,50".
class Money {
 public:
  constexpr Money() = default;
  static constexpr Money fromCents(qint64 cents) { return Money(cents); }
  // Rounded to the cent, halves away from zero.
  static Money fromDouble(double value);

  // Reads "R$ 1.234,50", "1234,5", "-4,50", " 12 "; "." groups thousands
  // (groups of three digits only) and "," marks the decimals; more than two
  // decimals round to the cent ("12,555" reads 12,56). Nothing else parses.
  static std::optional<Money> parse(const QString& text);
  // The amount stored in a NUMERIC column (a number or a numeric text).
  static Money fromSql(const QVariant& value);

  constexpr qint64 cents() const { return m_cents; }
  double toDouble() const { return double(m_cents) / 100.0; }
  QVariant toSql() const { return toDouble(); }

  // "1.234,50"; a negative zero prints "0,00".
  QString format() const;
  // "R$ 1.234,50" / "R$ -4,50".
  QString formatReais() const { return QStringLiteral("R$ ") + format(); }

  // pct percent of the amount, rounded to the cent, halves away from zero.
  Money percent(double pct) const;

  constexpr Money operator+(Money o) const { return Money(m_cents + o.m_cents); }
  constexpr Money operator-(Money o) const { return Money(m_cents - o.m_cents); }
  constexpr Money operator-() const { return Money(-m_cents); }
  constexpr Money operator*(qint64 n) const { return Money(m_cents * n); }
  Money& operator+=(Money o) {
    m_cents += o.m_cents;
    return *this;
  }
  Money& operator-=(Money o) {
    m_cents -= o.m_cents;
    return *this;
  }
  constexpr auto operator<=>(const Money&) const = default;

 private:
  constexpr explicit Money(qint64 c) : m_cents(c) {}
  qint64 m_cents = 0;
};
