#pragma once

#include <QString>

// Passwords are kept as salted PBKDF2 hashes, never as typed:
// "pbkdf2-sha256$<iterations>$<salt, base64>$<key, base64>".
namespace Senha {

constexpr int kIteracoes = 100000;

// A new hash of the text with a random salt.
QString hash(const QString& texto, int iteracoes = kIteracoes);
// True when the text is the one the stored hash was made from. A stored
// value that is empty, Null or not such a hash never matches.
bool confere(const QString& texto, const QString& armazenado);

}  // namespace Senha
