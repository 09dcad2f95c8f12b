#pragma once

#include <QString>
#include <optional>

// The state of a lock key (Caps Lock, Scroll Lock) as the keyboard LEDs
// show it under /sys/class/leds. Nothing when the machine has no such LED
// (virtual displays, some laptops): the state cannot be told there.
namespace LockKeys {

std::optional<bool> capsLock();
std::optional<bool> scrollLock();
// The same for any "*::<function>" LED folder under root.
std::optional<bool> ledState(const QString& function, const QString& root = QStringLiteral("/sys/class/leds"));

}  // namespace LockKeys
