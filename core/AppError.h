#pragma once

#include <QString>
#include <exception>
#include <utility>

// A trapped run-time error: number, description, source and line, as the
// error reporter shows them.
class AppError : public std::exception {
 public:
  AppError(qint32 number, QString description, QString source = {}, int line = 0)
      : number(number),
        description(std::move(description)),
        source(std::move(source)),
        line(line),
        m_what(this->description.toUtf8()) {}
  const char* what() const noexcept override { return m_what.constData(); }

  qint32 number;
  QString description;
  QString source;
  int line;

 private:
  QByteArray m_what;
};

// Error numbers the reporter chooses its box by.
constexpr qint32 kErroBancoEmUso = -2147467259;      // the database is locked or in use
constexpr qint32 kErroArquivoEmUso = 70;             // a file to be written is in use
constexpr qint32 kErroBanco = -2147217900;           // any other database failure
constexpr qint32 kErroChaveDuplicada = -2147217873;  // a unique key or index refused a value
constexpr qint32 kErroTipo = 13;                     // a value of the wrong type
