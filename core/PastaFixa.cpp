#include "core/PastaFixa.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "core/LojaUsuario.h"

QString pastaFixa(const QString& nome) {
  const QString configured = lojaUsuario()->value(QStringLiteral("Pastas/") + nome).toString();
  if (!configured.isEmpty()) return QDir::cleanPath(configured);
  return QDir::home().filePath(nome);
}

bool criaPastaPrivada(const QString& pasta) {
  const QString caminho = QDir::cleanPath(QFileInfo(pasta).absoluteFilePath());
  if (QFileInfo(caminho).isDir()) return true;
  const QString acima = QFileInfo(caminho).path();
  if (acima != caminho && !criaPastaPrivada(acima)) return false;
  const QByteArray nativo = QFile::encodeName(caminho);
  // The umask can only take bits away from 0700: nobody else ever gets in,
  // and the owner's own bits are put back should the umask have taken them.
  if (::mkdir(nativo.constData(), S_IRWXU) != 0) return errno == EEXIST && QFileInfo(caminho).isDir();
  return ::chmod(nativo.constData(), S_IRWXU) == 0;
}
