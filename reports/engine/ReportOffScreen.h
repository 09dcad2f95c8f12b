#pragma once

#include <functional>
#include <optional>
#include <utility>

// Reading a report of years and planning its pages take seconds. Runs work
// on a thread of its own, its report reads on a connection of its own to
// the program's database, and returns when it is done; meanwhile the
// screen's thread goes on painting and running its timers, while what is
// typed or clicked waits for it. Rethrows what the work threw.
void reportOffScreen(const std::function<void()>& work);

template <class T>
T reportOffScreen(const std::function<T()>& work) {
  std::optional<T> result;
  reportOffScreen(std::function<void()>([&] { result.emplace(work()); }));
  return std::move(*result);
}
