/*
 * Gives an SQLite handle a text order and case functions that treat accented letters like their
 * base letters. The comparator walks the UTF-8 bytes and folds only ASCII capitals; at the first
 * byte of 0x80 or more in the shared prefix, the whole pair goes through Qt, which strips
 * canonical accents and folds case. upper(), lower() and LIKE follow Qt's Unicode case rules, and
 * compareDatabaseText runs the same comparator outside SQL.
 */
#include "core/SqliteFunctions.h"

#include <sqlite3.h>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>
#include <QVariant>

namespace {

unsigned char asciiLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

int sign(int r) { return r < 0 ? -1 : (r > 0 ? 1 : 0); }

// A letter without its accent and case: "Á" and "a" sort together.
QChar baseLetter(QChar c) {
  // ASCII folds exactly as nocaseCompare's byte loop does; another letter keeps the first
  // character of its canonical decomposition, so "É" becomes "E" and then "e".
  if (c.unicode() < 0x80) return QChar(char16_t(asciiLower(static_cast<unsigned char>(c.unicode()))));
  if (c.decompositionTag() == QChar::Canonical) c = c.decomposition().front();
  return c.toCaseFolded();
}

// Names sort by their letters first ("ÁGUA" among the A's), then accents
// tell apart what is otherwise equal; letter case never counts.
int compareText(const QString& s1, const QString& s2) {
  const qsizetype n = qMin(s1.size(), s2.size());
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c1 = baseLetter(s1[i]), c2 = baseLetter(s2[i]);
    if (c1 != c2) return c1 < c2 ? -1 : 1;
  }
  // Example: "AGUA" against "ÁGUA" agrees letter by letter and in length, so only this comparison
  // tells them apart, and 'a' below 'á' puts AGUA first.
  if (s1.size() != s2.size()) return s1.size() < s2.size() ? -1 : 1;
  return sign(s1.compare(s2, Qt::CaseInsensitive));
}

int nocaseCompare(void*, int n1, const void* a, int n2, const void* b) {
  const auto* p = static_cast<const unsigned char*>(a);
  const auto* q = static_cast<const unsigned char*>(b);
  const int n = n1 < n2 ? n1 : n2;
  for (int i = 0; i < n; ++i) {
    // One non-ASCII byte in the common prefix sends both whole texts, not just their rest, to
    // compareText.
    if (p[i] >= 0x80 || q[i] >= 0x80)
      return compareText(QString::fromUtf8(reinterpret_cast<const char*>(p), n1),
                         QString::fromUtf8(reinterpret_cast<const char*>(q), n2));
    const unsigned char c1 = asciiLower(p[i]), c2 = asciiLower(q[i]);
    if (c1 != c2) return c1 < c2 ? -1 : 1;
  }
  // Over an equal prefix the shorter text sorts first; equal ASCII texts of any case give 0.
  return n1 == n2 ? 0 : (n1 < n2 ? -1 : 1);
}

QString argText(sqlite3_value* v) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return QString::fromUtf8(t, sqlite3_value_bytes(v));
}

void resultText(sqlite3_context* ctx, const QString& s) {
  const QByteArray u = s.toUtf8();
  // SQLITE_TRANSIENT makes SQLite copy the bytes, needed because u is destroyed when this returns.
  sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

void caseFunction(sqlite3_context* ctx, int, sqlite3_value** argv, bool upper) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const QString s = argText(argv[0]);
  resultText(ctx, upper ? s.toUpper() : s.toLower());
}

void upperFn(sqlite3_context* c, int n, sqlite3_value** v) { caseFunction(c, n, v, true); }
void lowerFn(sqlite3_context* c, int n, sqlite3_value** v) { caseFunction(c, n, v, false); }

QChar fold(QChar c) { return c.toCaseFolded(); }

// Iterative LIKE with backtracking on the last '%'.
bool likeMatch(const QString& pat, const QString& str, QChar esc) {
  // starP is the last '%' seen and starS the string position it currently absorbs up to. Example:
  // "a%c" on "abc": 'c' fails on 'b', so the pattern resumes after '%' with s at 2, and 'c'
  // matches.
  qsizetype p = 0, s = 0, starP = -1, starS = 0;
  while (s < str.size()) {
    if (p < pat.size()) {
      QChar pc = pat[p];
      // An escape followed by a character matches that character literally after case folding, so
      // an escaped '%' or '_' loses its wildcard meaning.
      if (!esc.isNull() && pc == esc && p + 1 < pat.size()) {
        if (fold(pat[p + 1]) == fold(str[s])) {
          p += 2;
          ++s;
          continue;
        }
      } else if (pc == u'%') {
        starP = p++;
        starS = s;
        continue;
      } else if (pc == u'_' || fold(pc) == fold(str[s])) {
        ++p;
        ++s;
        continue;
      }
    }
    if (starP < 0) return false;
    p = starP + 1;
    s = ++starS;
  }
  while (p < pat.size() && pat[p] == u'%') ++p;
  return p == pat.size();
}

void likeFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  QChar esc;
  if (argc == 3) {
    const QString e = argText(argv[2]);
    if (e.size() != 1) {
      sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
      return;
    }
    esc = e[0];
  }
  // SQLite passes the pattern first and the tested text second.
  sqlite3_result_int(ctx, likeMatch(argText(argv[0]), argText(argv[1]), esc) ? 1 : 0);
}

}  // namespace

void registerSqliteFunctions(sqlite3* db) {
  // SQLITE_DETERMINISTIC lets the replaced functions appear where SQLite requires fixed results,
  // such as index expressions.
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  sqlite3_create_collation(db, kColacaoTexto, SQLITE_UTF8, nullptr, nocaseCompare);
  // Files from before the collation had its own name keep their order until migrated.
  sqlite3_create_collation(db, "NOCASE", SQLITE_UTF8, nullptr, nocaseCompare);
  sqlite3_create_function(db, "upper", 1, flags, nullptr, upperFn, nullptr, nullptr);
  sqlite3_create_function(db, "lower", 1, flags, nullptr, lowerFn, nullptr, nullptr);
  sqlite3_create_function(db, "like", 2, flags, nullptr, likeFn, nullptr, nullptr);
  sqlite3_create_function(db, "like", 3, flags, nullptr, likeFn, nullptr, nullptr);
}

int compareDatabaseText(const QString& a, const QString& b) {
  const QByteArray x = a.toUtf8(), y = b.toUtf8();
  // Converted to UTF-8 so the result is exactly what the collation gives inside SQL.
  return nocaseCompare(nullptr, int(x.size()), x.constData(), int(y.size()), y.constData());
}

sqlite3* sqliteHandle(const QSqlDatabase& db) {
  const QVariant v = db.driver()->handle();
  if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(v.data());
}
