/*
 * Hashes and checks passwords in the PBKDF2-SHA256 text form. hash draws a 16-byte salt, derives a
 * 32-byte key and joins prefix, iteration count, salt and key with '$'. confere splits such a
 * text, bounds its fields, derives again with the stored salt, count and key length, and compares
 * the result with the stored key.
 */
#include "core/Senha.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace {
const QString kPrefixo = QStringLiteral("pbkdf2-sha256");
constexpr int kTamanhoChave = 32;
constexpr int kTamanhoSal = 16;
// Bounds for what a stored hash may ask for, so that a damaged value cannot
// stall the login.
constexpr int kIteracoesMin = 1, kIteracoesMax = 5000000;

QByteArray deriva(const QString& texto, const QByteArray& sal, int iteracoes, int tamanho) {
  return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, texto.toUtf8(), sal, iteracoes,
                                            quint64(tamanho));
}

// Compares every byte without stopping at the first difference, so the time taken depends only on
// the length.
bool iguais(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}
}  // namespace

namespace Senha {

QString hash(const QString& texto, int iteracoes) {
  QByteArray sal(kTamanhoSal, '\0');
  // Four 32-bit words fill the 16 bytes of the salt.
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(sal.data()), kTamanhoSal / 4);
  const QByteArray chave = deriva(texto, sal, iteracoes, kTamanhoChave);
  return QStringList{kPrefixo, QString::number(iteracoes), QString::fromLatin1(sal.toBase64()),
                     QString::fromLatin1(chave.toBase64())}
      .join(u'$');
}

bool confere(const QString& texto, const QString& armazenado) {
  const QStringList partes = armazenado.split(u'$');
  if (partes.size() != 4 || partes[0] != kPrefixo) return false;
  bool ok = false;
  const int iteracoes = partes[1].toInt(&ok);
  if (!ok || iteracoes < kIteracoesMin || iteracoes > kIteracoesMax) return false;
  const auto sal = QByteArray::fromBase64Encoding(partes[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  const auto chave = QByteArray::fromBase64Encoding(partes[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  // The key is derived at the stored key's own length, capped at 64 bytes, so a hash made with
  // another key length still checks.
  if (!sal || !chave || sal.decoded.isEmpty() || chave.decoded.isEmpty() || chave.decoded.size() > 64) return false;
  return iguais(deriva(texto, sal.decoded, iteracoes, int(chave.decoded.size())), chave.decoded);
}

}  // namespace Senha
