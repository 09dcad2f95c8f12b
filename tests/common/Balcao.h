/*
 * Runs banco_worker as a child process with the database file and busy timeout, and waits for its
 * "pronto" line. Commands go in as UTF-8 lines on its standard input, and each answer is read back
 * as one trimmed line.
 */
#pragma once

#include <QElapsedTimer>
#include <QProcess>

// Another counter: a second process with its own connection to the database.
// Answers come one line each (see banco_worker.cpp).
class Balcao {
 public:
  Balcao(const QString& file, int busyMs) {
    m_p.start(QStringLiteral(BANCO_WORKER), {file, QString::number(busyMs)});
    // If the worker does not start, or does not answer "pronto" within ten seconds, the test
    // aborts and prints the worker's error output.
    if (!m_p.waitForStarted(5000) || resposta(10000) != QStringLiteral("pronto"))
      qFatal("banco_worker: %s", m_p.readAllStandardError().constData());
  }
  ~Balcao() {
    if (m_p.state() == QProcess::NotRunning) return;
    // Closing standard input lets the worker end by itself; it is killed only if it has not ended
    // after five seconds.
    m_p.closeWriteChannel();
    if (!m_p.waitForFinished(5000)) m_p.kill();
    m_p.waitForFinished(2000);
  }
  void envia(const QString& comando) { m_p.write(comando.toUtf8() + '\n'); }
  QString resposta(int timeoutMs = 30000) {
    QElapsedTimer t;
    t.start();
    while (!m_p.canReadLine() && t.elapsed() < timeoutMs) m_p.waitForReadyRead(100);
    return QString::fromUtf8(m_p.readLine()).trimmed();
  }
  QString comando(const QString& c) {
    envia(c);
    return resposta();
  }
  QProcess& processo() { return m_p; }

 private:
  QProcess m_p;
};
