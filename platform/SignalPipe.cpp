/*
 * Turns caught Unix signals into bytes on a socket pair: the handler writes one byte to g_pipe[1],
 * and listeners read g_pipe[0], either through a QSocketNotifier in an event loop or on a detached
 * thread that blocks in read. Before install succeeds, both listen functions do nothing.
 */
#include "platform/SignalPipe.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <thread>

namespace {
int g_pipe[2] = {-1, -1};
SignalPipe::InHandler g_inHandler = nullptr;

void onSignal(int) {
  // Whatever the handler interrupted reads errno again afterwards.
  const int saved = errno;
  // The hook runs before the byte is written, so it has finished by the time any listener wakes.
  if (g_inHandler) g_inHandler();
  const char c = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &c, 1);
  errno = saved;
}

// What several signals in a row left: one wake-up for all of them.
bool drain() {
  char buf[16];
  for (;;) {
    const ssize_t n = ::read(g_pipe[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // Up to 16 bytes are read at once, so a burst of signals can wake the listener only once; on
    // the thread, a read of zero or an error ends the loop.
    return n > 0;
  }
}
}  // namespace

bool SignalPipe::install(std::initializer_list<int> caught, InHandler inHandler) {
  if (installed()) return true;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) {
    g_pipe[0] = g_pipe[1] = -1;
    return false;
  }
  // The handler never blocks, whoever listens and however slowly.
  ::fcntl(g_pipe[1], F_SETFL, ::fcntl(g_pipe[1], F_GETFL) | O_NONBLOCK);
  g_inHandler = inHandler;
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int s : caught) ::sigaction(s, &sa, nullptr);
  return true;
}

bool SignalPipe::installed() { return g_pipe[0] >= 0; }

void SignalPipe::listen(QObject* context, std::function<void()> onSignal) {
  if (!installed()) return;
  auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, context);
  QObject::connect(notifier, &QSocketNotifier::activated, context, [onSignal = std::move(onSignal)] {
    if (drain()) onSignal();
  });
}

void SignalPipe::listenOnThread(std::function<void()> onSignal) {
  if (!installed()) return;
  std::thread([onSignal = std::move(onSignal)] {
    while (drain()) onSignal();
  }).detach();
}
