#pragma once

#include <QSet>
#include <QString>
#include <atomic>

#include "core/Prazo.h"

struct ServidorConfig;

// Bounds the wait for each answer of the hosted server. A server that took
// the connection and then stopped answering (a stopped process, a network
// that drops packets) is noticed by no driver: the kernel on its side still
// acknowledges what is sent, so neither TCP time-outs nor keep-alives fire,
// and a time-out the server itself keeps never runs. At the bound the
// sockets of the watched connection are shut down, which the driver takes
// for a lost connection: the statement fails at once and the server, when
// it comes back, rolls back what was not committed.
class VigiaServidor {
 public:
  explicit VigiaServidor(int segundos);
  VigiaServidor(const VigiaServidor&) = delete;
  VigiaServidor& operator=(const VigiaServidor&) = delete;

  // Opens the connection `nome` with `cfg` under the bound; the sockets it
  // makes to the server are the ones the bound cuts.
  bool abre(const ServidorConfig& cfg, const QString& nome);

  // One request and its answer, from its construction to its end; null
  // watches nothing.
  class Espera {
   public:
    explicit Espera(VigiaServidor* v);
    ~Espera();
    Espera(const Espera&) = delete;
    Espera& operator=(const Espera&) = delete;

   private:
    VigiaServidor* m_v;
  };

  // True once an answer took longer than the bound.
  bool esgotou() const { return m_esgotou; }
  int segundos() const { return m_segundos; }

 private:
  void corta();

  const int m_segundos;
  // Set before the first request, read when the bound passes.
  int m_porta = 0;
  QSet<quint64> m_antes;  // sockets of the process before the connection
  std::atomic<bool> m_esgotou{false};
  Prazo m_prazo;
};
