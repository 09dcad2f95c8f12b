#pragma once

#include <QStringList>

// Connections opened by name for one piece of work on a thread of its own
// (a connection belongs to the thread that opened it): closed and removed
// when the work ends, however it ends.
class ScopedConnections {
 public:
  explicit ScopedConnections(QStringList names) : m_names(std::move(names)) {}
  ~ScopedConnections();
  ScopedConnections(const ScopedConnections&) = delete;
  ScopedConnections& operator=(const ScopedConnections&) = delete;

 private:
  QStringList m_names;
};
