#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252, the code page of the configuration files shops already have
// and of the receipt printer. Every byte maps to one character and back, so files round
// trip byte for byte; the five bytes that code page leaves undefined map to
// the C1 control with the same number, as Windows does.
namespace Cp1252 {
QString decode(const QByteArray& bytes);
QChar decodeByte(unsigned char byte);
QByteArray encode(const QString& text);
// The byte of one character; characters outside the code page become '?'.
unsigned char encodeChar(QChar c);
}  // namespace Cp1252
