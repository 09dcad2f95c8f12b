#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <atomic>

#include "core/Deadline.h"

struct ServidorConfig;

// Bounds the wait for each answer of the hosted server. A server that took
// the connection and then stopped answering (a stopped process, a network
// that drops packets) is noticed by no driver: the kernel on its side still
// acknowledges what is sent, so neither TCP time-outs nor keep-alives fire,
// and a time-out the server itself keeps never runs. At the bound the
// sockets of the watched connection are shut down, which the driver takes
// for a lost connection: the statement fails at once and the server, when
// it comes back, rolls back what was not committed.
//
// Only the watched connection's own socket is cut, through a descriptor of
// the watch's own that nobody else closes: PostgreSQL's driver names it
// once the connection is open; the ODBC driver never does, and during the
// login neither does, so there it is the socket to the server's port made
// since the login began.
class ServerWatch {
 public:
  explicit ServerWatch(int seconds);
  ~ServerWatch();
  ServerWatch(const ServerWatch&) = delete;
  ServerWatch& operator=(const ServerWatch&) = delete;

  // Opens the connection `name` with `cfg` under the bound and takes hold
  // of its socket, which the bound then cuts.
  bool open(const ServidorConfig& cfg, const QString& name);

  // One request and its answer, from its construction to its end; null
  // watches nothing.
  class Request {
   public:
    explicit Request(ServerWatch* w);
    ~Request();
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

   private:
    ServerWatch* m_w;
  };

  // True once an answer took longer than the bound.
  bool expired() const { return m_expired; }
  int seconds() const { return m_seconds; }

 private:
  void cut();

  const int m_seconds;
  // Set before the first request, read when the bound passes. Duplicates
  // of the connection's descriptors: nobody else closes them, so no other
  // socket can take their numbers.
  QList<int> m_sockets;
  bool m_open = false;
  int m_port = 0;
  QSet<quint64> m_before;  // sockets of the process before the login
  std::atomic<bool> m_expired{false};
  Deadline m_deadline;
};
