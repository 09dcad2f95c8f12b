#pragma once

#include <QString>
#include <QVector>
#include <functional>

#include "core/Dados.h"

class ServerWatch;

// One table of the online copy and the column by which its hosted rows are
// found: the key of a table whose rows are replaced (one hosted row per
// company and key), or the order or product number of a table whose rows
// are appended (items, products), where a row goes again only when its
// content is not on the hosted side yet.
struct TabelaSincronizada {
  QString tabela;
  QString chave;
  bool substitui = true;
};

// The online copy without its window: sends the local rows flagged Null or
// 'S' to the hosted database, each table in one transaction there, and then
// marks 'N' the rows that were sent and have not changed since they were
// read. Values travel as bound parameters; blanks around a text are trimmed
// and an empty text arrives as Null.
class Sincronizacao {
 public:
  struct Progresso {
    int passo = 0;  // 1 to passos
    int passos = 0;
    qint64 enviadas = 0;  // rows of this table dealt with so far
    qint64 total = 0;     // rows of this table to send; 0 when there are none
  };

  explicit Sincronizacao(QString local = kCnBanco, QString servidor = kCnServidor);

  // The seven tables in the order they are copied.
  static const QVector<TabelaSincronizada>& tabelas();
  // The company identifier (configuration key 14) as a number; false when
  // the text is not one.
  static bool idEmpresa(const QString& text, int* id);

  // Called at the start of each table and after each group of rows sent.
  void setAviso(std::function<void(const Progresso&)> aviso) { m_aviso = std::move(aviso); }
  // Bounds each request to the hosted server; a run cut by it fails with
  // semResposta().
  void setWatch(ServerWatch* watch) { m_watch = watch; }
  // The failure of a run whose server stopped answering for `segundos`.
  static AppError semResposta(int segundos);

  // Every table in order, then the company's copy date. Throws AppError;
  // tables finished before the error stay sent and marked.
  void SincronizaDados(int empresa);
  // Copies table number passo (1-based) of tabelas(). Throws AppError.
  void SincronizaTabela(int passo, int empresa, const TabelaSincronizada& tabela);

 private:
  void avisa(const Progresso& p) const {
    if (m_aviso) m_aviso(p);
  }

  QString m_local;
  QString m_servidor;
  std::function<void(const Progresso&)> m_aviso;
  ServerWatch* m_watch = nullptr;
};
