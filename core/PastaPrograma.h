#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Lays out a program folder: Configuracao/Configuracao.ini from the shipped
// defaults, DB/Frumento.mdb from the schema, and the Imagens and Icon
// pictures. What exists is never overwritten.
struct PastaPrograma {
  bool configuracaoCriada = false;
  bool bancoCriado = false;
  QString erro;  // empty when all went well

  static PastaPrograma prepara(const QString& folder);

  // Writes a configuration file of plain key/value pairs, scrambling every
  // key but "6" and "8". Fails when a scrambled value could not be read back
  // as written (line breaks or blanks at its ends); that value's key then
  // goes to chaveRecusada.
  static bool escreveConfiguracao(const QString& file, const QList<QPair<QString, QString>>& plain,
                                  QString* erro = nullptr, QString* chaveRecusada = nullptr);
  // The keys the program reads, in order, as it reads them: unscrambled
  // where they are stored scrambled.
  static QList<QPair<QString, QString>> leConfiguracao(const QString& file);
  static QList<QPair<QString, QString>> configuracaoPadrao();
  // Whether the value of `key` is stored scrambled (all but "6" and "8").
  static bool storedScrambled(const QString& key);
};
