#include "core/Configuracao.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <memory>

#include "core/Globals.h"
#include "platform/Cp1252.h"
#include "platform/InstanceLock.h"
#include "platform/LocalMessages.h"
#include "platform/ProfileIni.h"

namespace {
QString g_programFolder;
std::unique_ptr<InstanceLock> g_instanceLock;

const QString kGeral = QStringLiteral("Geral");
}  // namespace

QString ProgramFolder() {
  if (!g_programFolder.isEmpty()) return g_programFolder;
  return QCoreApplication::applicationDirPath();
}

void setProgramFolder(const QString& folder) {
  g_programFolder = folder;
  while (g_programFolder.size() > 1 && g_programFolder.endsWith(u'/')) g_programFolder.chop(1);
}

QString ArquivoConfiguracao() { return ProgramFolder() + QStringLiteral("/Configuracao/Configuracao.ini"); }

QString LeINI(const QString& section, const QString& key, const QString& file) {
  return ProfileIni::read(file, section, key, 254);
}

bool GravaINI(const QString& section, const QString& key, const QString& value, const QString& file) {
  // The reader drops blanks and tabs around a value and one pair of quotes
  // around it: such a value is written in quotes so that it reads back as it
  // was.
  auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
  const bool aspas =
      !value.isEmpty() &&
      (blank(value.front()) || blank(value.back()) ||
       ((value.front() == u'"' || value.front() == u'\'') && value.size() >= 2 && value.back() == value.front()));
  return ProfileIni::write(file, section, key, aspas ? u'"' + value + u'"' : value);
}

namespace {
// Blanks only: tabs and other characters may be part of a scrambled value.
QString trimBlanks(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b] == u' ') ++b;
  while (e > b && s[e - 1] == u' ') --e;
  return s.mid(b, e - b);
}
}  // namespace

QString CodificaTexto(QString& text) {
  text = trimBlanks(text);
  return DecodificaValor(text);
}

QString CodificaTexto(const QString& text) {
  QString copy = text;
  return CodificaTexto(copy);
}

QString DecodificaValor(const QString& scrambled) {
  QString out;
  out.reserve(scrambled.size());
  for (qsizetype i = 0; i < scrambled.size(); ++i) {
    const unsigned char code = Cp1252::encodeChar(scrambled[i]);
    out.append(Cp1252::decodeByte(static_cast<unsigned char>((code ^ (i + 1)) & 0xFF)));
  }
  return out;
}

bool acquireSingleInstance() {
  if (g_instanceLock) return true;
  // One copy per user session, whatever folder it starts from: the plug-in's
  // socket and the caller-ID control are the session's, not the folder's.
  QString lock = privateRuntimeFolder();
  lock = lock.isEmpty() ? QDir::tempPath() + QStringLiteral("/Frumento-%1.lock").arg(::geteuid())
                        : lock + QStringLiteral("/Frumento.lock");
  auto l = std::make_unique<InstanceLock>(lock);
  if (!l->acquire()) return false;
  g_instanceLock = std::move(l);
  return true;
}

void releaseSingleInstance() { g_instanceLock.reset(); }

bool LeConfiguracao() {
  // 2.
  blnServidorSQL = false;
  // 3. Read the configuration.
  const QString file = ArquivoConfiguracao();
  auto key = [&](const char* k) { return LeINI(kGeral, QString::fromLatin1(k), file); };
  strNomeRegistro = key("1");
  strEmpresa = key("2");
  strTelefoneEmpresa = key("3");
  strEnderecoEmpresa = key("4");
  strCaminhoBanco = key("5");
  strImpressora = key("6");
  {
    // A missing or non-numeric value counts as "no header".
    QString h = key("8");
    bool ok = false;
    const double v = h.replace(u',', u'.').toDouble(&ok);
    blnCabecalhoCupom = ok && v == 1.0;
  }
  strImagemFundo = key("9");
  strBina = key("13");
  strIdEmpresa = key("14");
  strBackupOnline = key("15");
  strUF = key("16");
  // 4. Unscramble all but "6" and "8". A blank at either end of a scrambled
  // value belongs to it (it was kept by quotes): nothing is trimmed here.
  for (QString* v : {&strNomeRegistro, &strEmpresa, &strTelefoneEmpresa, &strEnderecoEmpresa, &strCaminhoBanco,
                     &strImagemFundo, &strBina, &strIdEmpresa, &strBackupOnline, &strUF})
    *v = DecodificaValor(*v);
  if (strCaminhoBanco.isEmpty()) return false;
  // 6.
  strServidor.clear();
  if (strCaminhoBanco == QStringLiteral("servidor")) {
    strCaminhoBanco = ProgramFolder() + QStringLiteral("/DB/");
    strServidor = QStringLiteral("servidor");
  }
  return true;
}
