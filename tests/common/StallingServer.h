#pragma once

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "core/ServidorConfig.h"

// The test's PostgreSQL behind a port of its own that stops answering at a
// point in the conversation, as a server that is stopped there: the bytes
// the client sends from then on are taken and never passed on, nothing comes
// back, and no connection is closed. It runs on a thread of its own, as a
// server on another machine would, so a client that blocks the test's
// thread still gets as far as the point.
class StallingServer {
 public:
  enum class Stall {
    Always,      // takes the connection and never answers, not even the login
    AfterLogin,  // at the first ReadyForQuery after the login
    AtText,      // the first time the client sends `trigger`
  };

  StallingServer(const ServidorConfig& pg, Stall stall, QByteArray trigger = {})
      : m_thread(*this, pg, stall, std::move(trigger)) {
    std::unique_lock l(m_mutex);
    m_thread.start();
    m_ready.wait(l, [this] { return m_port != 0; });
  }
  ~StallingServer() {
    m_thread.quit();
    m_thread.wait();
  }
  StallingServer(const StallingServer&) = delete;
  StallingServer& operator=(const StallingServer&) = delete;

  quint16 port() const { return m_port; }
  bool connected() const { return m_connections > 0; }
  bool stalled() const { return m_stalled; }

 private:
  class Relay : public QThread {
   public:
    Relay(StallingServer& s, const ServidorConfig& pg, Stall stall, QByteArray trigger)
        : m_s(s), m_pg(pg), m_stall(stall), m_trigger(std::move(trigger)) {}

   protected:
    void run() override {
      QTcpServer listener;
      QObject::connect(&listener, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* client = listener.nextPendingConnection()) take(client, &listener);
      });
      if (!listener.listen(QHostAddress::LocalHost)) qFatal("no port for the stalling server");
      {
        std::lock_guard l(m_s.m_mutex);
        m_s.m_port = listener.serverPort();
      }
      m_s.m_ready.notify_all();
      exec();
    }

   private:
    void take(QTcpSocket* client, QObject* owner) {
      ++m_s.m_connections;
      client->setParent(owner);
      if (m_stall == Stall::Always) {
        m_s.m_stalled = true;
        QObject::connect(client, &QTcpSocket::readyRead, client, [client] { client->readAll(); });
        return;
      }
      auto* pg = new QTcpSocket(owner);
      auto fromClient = std::make_shared<QByteArray>();
      auto fromServer = std::make_shared<QByteArray>();
      QObject::connect(client, &QTcpSocket::readyRead, client, [=, this] {
        const QByteArray got = client->readAll();
        if (m_s.m_stalled) return;
        *fromClient += got;
        const qsizetype before = fromClient->size() - got.size();
        const qsizetype i = m_stall == Stall::AtText ? fromClient->indexOf(m_trigger) : -1;
        if (i >= 0) {
          m_s.m_stalled = true;
          pg->write(fromClient->mid(before, std::max<qsizetype>(0, i - before)));
          return;
        }
        pg->write(got);
      });
      QObject::connect(pg, &QTcpSocket::readyRead, pg, [=, this] {
        const QByteArray got = pg->readAll();
        if (m_s.m_stalled) return;
        *fromServer += got;
        static const QByteArray ready("Z\0\0\0\x05I", 6);  // ReadyForQuery, idle
        const qsizetype i = m_stall == Stall::AfterLogin ? fromServer->indexOf(ready) : -1;
        if (i >= 0) {
          m_s.m_stalled = true;
          const qsizetype before = fromServer->size() - got.size();
          client->write(fromServer->mid(before, i + ready.size() - before));
          return;
        }
        client->write(got);
      });
      pg->connectToHost(m_pg.host, quint16(m_pg.port));
    }

    StallingServer& m_s;
    const ServidorConfig m_pg;
    const Stall m_stall;
    const QByteArray m_trigger;
  };

  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::atomic<quint16> m_port{0};
  std::atomic<int> m_connections{0};
  std::atomic<bool> m_stalled{false};
  Relay m_thread;
};
