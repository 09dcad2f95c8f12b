#pragma once

// Keys typed through the X server as a keyboard sends them (XTEST, through
// xdotool), for the tests on the window manager's display.

#include <QProcess>
#include <QStringList>

// Keys as xdotool names them, typed one after the other with one command.
class Xdotool {
 public:
  explicit Xdotool(int delayMs) : m_delay(delayMs) {}
  Xdotool& keys(const QStringList& names) {
    m_keys += names;
    return *this;
  }
  // Each character of the text as its own key.
  Xdotool& text(const QString& t) {
    for (QChar c : t) m_keys << (c == u' ' ? QStringLiteral("space") : QString(c));
    return *this;
  }
  void start() {
    m_p.setProcessChannelMode(QProcess::MergedChannels);
    m_p.start(QStringLiteral("xdotool"),
              QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QString::number(m_delay)} + m_keys);
  }
  bool running() const { return m_p.state() != QProcess::NotRunning; }
  bool ok() const { return m_p.exitStatus() == QProcess::NormalExit && m_p.exitCode() == 0; }
  QString errors() { return QString::fromLocal8Bit(m_p.readAll()); }

 private:
  int m_delay;
  QStringList m_keys;
  QProcess m_p;
};
