/*
 * Converts between QString and Windows-1252 bytes, one character per byte. Decoding sends bytes
 * 0x80..0x9F through kHigh and maps every other byte to the same code point. Encoding runs the
 * mapping backwards.
 */
#include "platform/Cp1252.h"

#include <array>

namespace {
// 0x80..0x9F; everything else is Latin-1.
constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Returns the byte for a character, or -1 when it is not in the code page. For example, U+00E9
// lies in 0xA0..0xFF and is returned unchanged; a character in 0x80..0x9F is matched against
// kHigh.
int lookup(QChar c) {
  const char16_t u = c.unicode();
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == u) return 0x80 + i;
  return -1;
}
}  // namespace

namespace Cp1252 {

QChar decodeByte(unsigned char b) {
  if (b >= 0x80 && b < 0xA0) return QChar(kHigh[b - 0x80]);
  return QChar(char16_t(b));
}

QString decode(const QByteArray& bytes) {
  QString out;
  out.reserve(bytes.size());
  for (char ch : bytes) out.append(decodeByte(static_cast<unsigned char>(ch)));
  return out;
}

unsigned char encodeChar(QChar c) {
  const int v = lookup(c);
  // A character that is not in the code page is written as '?'.
  return v < 0 ? '?' : static_cast<unsigned char>(v);
}

QByteArray encode(const QString& text) {
  QByteArray out;
  out.reserve(text.size());
  for (QChar c : text) out.append(static_cast<char>(encodeChar(c)));
  return out;
}

}  // namespace Cp1252
