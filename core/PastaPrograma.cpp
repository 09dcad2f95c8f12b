/*
 * Sets up a program folder and reads and writes its configuration file, whose twelve keys are
 * listed in kKeys. prepara writes the defaults only when Configuracao.ini is missing, then calls
 * criaBanco, then copies the resource pictures. It stops with erro set at the first failure.
 * Values pass through CodificaTexto when written and DecodificaValor when read, except keys "6"
 * and "8", which stay plain.
 */
#include "core/PastaPrograma.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "core/AppError.h"
#include "core/Configuracao.h"
#include "core/Schema.h"
#include "platform/ProfileIni.h"

namespace {
const QStringList kKeys = {"1", "2", "3", "4", "5", "6", "8", "9", "13", "14", "15", "16"};

bool plainKey(const QString& k) { return !PastaPrograma::storedScrambled(k); }

void copyResources(const QString& prefix, const QString& target) {
  QDir().mkpath(target);
  QDirIterator it(prefix, QDir::Files);
  while (it.hasNext()) {
    const QString src = it.next();
    const QString dst = target + u'/' + QFileInfo(src).fileName();
    // Existing files are kept. A newly copied file is set to read/write for its owner and
    // read-only for group and others.
    if (!QFileInfo::exists(dst) && QFile::copy(src, dst))
      QFile::setPermissions(
          dst, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
  }
}
}  // namespace

bool PastaPrograma::storedScrambled(const QString& key) {
  return key != QStringLiteral("6") && key != QStringLiteral("8");
}

QList<QPair<QString, QString>> PastaPrograma::configuracaoPadrao() {
  QList<QPair<QString, QString>> out;
  const QString defaults = QStringLiteral(":/defaults/Configuracao.ini");
  // Defaults come from the shipped resource file, section Geral, each key read as it is stored
  // there.
  for (const QString& k : kKeys) out.append({k, ProfileIni::read(defaults, QStringLiteral("Geral"), k, 254)});
  return out;
}

QList<QPair<QString, QString>> PastaPrograma::leConfiguracao(const QString& file) {
  QList<QPair<QString, QString>> out;
  for (const QString& k : kKeys) {
    const QString stored = LeINI(QStringLiteral("Geral"), k, file);
    out.append({k, plainKey(k) ? stored : DecodificaValor(stored)});
  }
  return out;
}

bool PastaPrograma::escreveConfiguracao(const QString& file, const QList<QPair<QString, QString>>& plain, QString* erro,
                                        QString* chaveRecusada) {
  // The folder is made first so that GravaINI can create the file inside it.
  QDir().mkpath(QFileInfo(file).absolutePath());
  for (const auto& [key, value] : plain) {
    const QString stored = plainKey(key) ? value : CodificaTexto(value);
    if (!GravaINI(QStringLiteral("Geral"), key, stored, file)) {
      if (erro) *erro = QStringLiteral("não foi possível gravar %1").arg(file);
      return false;
    }
    // A plain value must read back exactly; a scrambled one is decoded and compared with the
    // trimmed value. The first mismatch stops the loop, leaving the keys before it written and the
    // ones after it unwritten.
    const QString back = ProfileIni::read(file, QStringLiteral("Geral"), key, 254);
    if ((plainKey(key) ? back : DecodificaValor(back)) != (plainKey(key) ? value : value.trimmed())) {
      if (erro) *erro = QStringLiteral("o valor da chave %1 não pode ser gravado embaralhado").arg(key);
      if (chaveRecusada) *chaveRecusada = key;
      return false;
    }
  }
  return true;
}

PastaPrograma PastaPrograma::prepara(const QString& folder) {
  PastaPrograma r;
  const QString config = folder + QStringLiteral("/Configuracao/Configuracao.ini");
  // An existing Configuracao.ini is left untouched, and configuracaoCriada stays false.
  if (!QFileInfo::exists(config)) {
    if (!escreveConfiguracao(config, configuracaoPadrao(), &r.erro)) return r;
    r.configuracaoCriada = true;
  }
  try {
    r.bancoCriado = criaBanco(folder + QStringLiteral("/DB/Frumento.mdb"));
  } catch (const AppError& e) {
    r.erro = e.description;
    return r;
  }
  copyResources(QStringLiteral(":/imagens"), folder + QStringLiteral("/Imagens"));
  copyResources(QStringLiteral(":/icon"), folder + QStringLiteral("/Icon"));
  return r;
}
