/*
 * A worker thread, started last in construction, sleeps while disarmed and otherwise until the
 * deadline; arma, desarma and the destructor change the shared state under the mutex and wake it.
 */
#include "core/Prazo.h"

Prazo::Prazo(std::function<void()> aoEsgotar) : m_aoEsgotar(std::move(aoEsgotar)), m_thread([this] { corre(); }) {}

Prazo::~Prazo() {
  {
    std::lock_guard<std::mutex> l(m_mutex);
    m_fim = true;
  }
  m_cv.notify_all();
  m_thread.join();
}

void Prazo::arma(std::chrono::milliseconds tempo, bool substitui) {
  std::lock_guard<std::mutex> l(m_mutex);
  if (m_armado && !substitui) return;
  m_armado = true;
  m_prazo = std::chrono::steady_clock::now() + tempo;
  m_cv.notify_all();
}

void Prazo::desarma() {
  std::lock_guard<std::mutex> l(m_mutex);
  m_armado = false;
  m_cv.notify_all();
}

void Prazo::corre() {
  std::unique_lock<std::mutex> l(m_mutex);
  while (!m_fim) {
    if (!m_armado) {
      m_cv.wait(l);
      continue;
    }
    const auto prazo = m_prazo;
    // Any change wakes this early and loops again; only a timeout on an unchanged deadline disarms
    // and calls back, with the mutex still held.
    if (m_cv.wait_until(l, prazo, [&] { return m_fim || !m_armado || m_prazo != prazo; })) continue;
    m_armado = false;
    m_aoEsgotar();
  }
}
