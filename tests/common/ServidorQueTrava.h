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
class ServidorQueTrava {
 public:
  enum class Trava {
    Sempre,     // takes the connection and never answers, not even the login
    AposLogin,  // at the first ReadyForQuery after the login
    NoTexto,    // the first time the client sends `gatilho`
  };

  ServidorQueTrava(const ServidorConfig& pg, Trava trava, QByteArray gatilho = {})
      : m_thread(*this, pg, trava, std::move(gatilho)) {
    std::unique_lock l(m_mutex);
    m_thread.start();
    m_pronto.wait(l, [this] { return m_porta != 0; });
  }
  ~ServidorQueTrava() {
    m_thread.quit();
    m_thread.wait();
  }
  ServidorQueTrava(const ServidorQueTrava&) = delete;
  ServidorQueTrava& operator=(const ServidorQueTrava&) = delete;

  quint16 porta() const { return m_porta; }
  bool conectou() const { return m_conexoes > 0; }
  bool travou() const { return m_travou; }

 private:
  class Linha : public QThread {
   public:
    Linha(ServidorQueTrava& s, const ServidorConfig& pg, Trava trava, QByteArray gatilho)
        : m_s(s), m_pg(pg), m_trava(trava), m_gatilho(std::move(gatilho)) {}

   protected:
    void run() override {
      QTcpServer porta;
      QObject::connect(&porta, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* cliente = porta.nextPendingConnection()) liga(cliente, &porta);
      });
      if (!porta.listen(QHostAddress::LocalHost)) qFatal("no port for the stalling server");
      {
        std::lock_guard l(m_s.m_mutex);
        m_s.m_porta = porta.serverPort();
      }
      m_s.m_pronto.notify_all();
      exec();
    }

   private:
    void liga(QTcpSocket* cliente, QObject* dono) {
      ++m_s.m_conexoes;
      cliente->setParent(dono);
      if (m_trava == Trava::Sempre) {
        m_s.m_travou = true;
        QObject::connect(cliente, &QTcpSocket::readyRead, cliente, [cliente] { cliente->readAll(); });
        return;
      }
      auto* pg = new QTcpSocket(dono);
      auto doCliente = std::make_shared<QByteArray>();
      auto doServidor = std::make_shared<QByteArray>();
      QObject::connect(cliente, &QTcpSocket::readyRead, cliente, [=, this] {
        const QByteArray chegou = cliente->readAll();
        if (m_s.m_travou) return;
        *doCliente += chegou;
        const qsizetype ja = doCliente->size() - chegou.size();
        const qsizetype i = m_trava == Trava::NoTexto ? doCliente->indexOf(m_gatilho) : -1;
        if (i >= 0) {
          m_s.m_travou = true;
          pg->write(doCliente->mid(ja, std::max<qsizetype>(0, i - ja)));
          return;
        }
        pg->write(chegou);
      });
      QObject::connect(pg, &QTcpSocket::readyRead, pg, [=, this] {
        const QByteArray chegou = pg->readAll();
        if (m_s.m_travou) return;
        *doServidor += chegou;
        static const QByteArray pronto("Z\0\0\0\x05I", 6);  // ReadyForQuery, idle
        const qsizetype i = m_trava == Trava::AposLogin ? doServidor->indexOf(pronto) : -1;
        if (i >= 0) {
          m_s.m_travou = true;
          const qsizetype ja = doServidor->size() - chegou.size();
          cliente->write(doServidor->mid(ja, i + pronto.size() - ja));
          return;
        }
        cliente->write(chegou);
      });
      pg->connectToHost(m_pg.host, quint16(m_pg.port));
    }

    ServidorQueTrava& m_s;
    const ServidorConfig m_pg;
    const Trava m_trava;
    const QByteArray m_gatilho;
  };

  std::mutex m_mutex;
  std::condition_variable m_pronto;
  std::atomic<quint16> m_porta{0};
  std::atomic<int> m_conexoes{0};
  std::atomic<bool> m_travou{false};
  Linha m_thread;
};
