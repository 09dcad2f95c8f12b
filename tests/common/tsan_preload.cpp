// Loaded (LD_PRELOAD) into the tests that `make sanitize-thread` runs and
// the programs they start: what ThreadSanitizer cannot see of Qt, whose
// libraries are built without it, made known to it at Qt's doors.
#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include <atomic>
#include <cstdarg>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

// Weak: the programs without the sanitizer that the tests start (pdftotext,
// xdotool) load this too.
extern "C" void __tsan_acquire(void* addr) __attribute__((weak));
extern "C" void __tsan_release(void* addr) __attribute__((weak));
extern "C" void AnnotateIgnoreSyncBegin(const char* file, int line) __attribute__((weak));
extern "C" void AnnotateIgnoreSyncEnd(const char* file, int line) __attribute__((weak));

namespace {
template <class F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// A task handed to a thread pool: Qt's queue orders it after what was done
// before the hand-over, through a lock of Qt's own that the sanitizer does
// not see; the task tells it so before it runs.
std::function<void()> ordered(std::function<void()> task) {
  if (!__tsan_release) return task;
  auto token = std::make_shared<char>();
  __tsan_release(token.get());
  return [token, task = std::move(task)] {
    __tsan_acquire(token.get());
    task();
  };
}

using CloneFn = int (*)(int (*)(void*), void*, int, void*, ...);

// QtPrivate::QSlotObjectBase: a call queued to another thread, shared by
// reference count between the caller and the event that runs it; the last
// one to let go destroys it (with what the call captured).
struct SlotObject;
using SlotImpl = void (*)(int which, SlotObject* self, void* receiver, void** args, bool* ret);
struct SlotObject {
  std::atomic<int> ref;
  SlotImpl impl;
};
constexpr int kDestroy = 0;
constexpr int kCall = 1;

// The queued calls' own functions, while the calls are alive. Its lock
// orders nothing for the sanitizer: it must not hide a race of ours.
std::mutex g_slotsLock;
std::unordered_map<SlotObject*, SlotImpl> g_slots;

SlotImpl slotImpl(SlotObject* self, bool forget) {
  AnnotateIgnoreSyncBegin(__FILE__, __LINE__);
  SlotImpl impl = nullptr;
  {
    const std::lock_guard lock(g_slotsLock);
    const auto it = g_slots.find(self);
    impl = it->second;
    if (forget) g_slots.erase(it);
  }
  AnnotateIgnoreSyncEnd(__FILE__, __LINE__);
  return impl;
}

// Qt orders the call after its queuing, and its destruction after both,
// through its event queue's lock and the object's reference count, in code
// the sanitizer does not see; the call and the destruction tell it so.
void orderedSlot(int which, SlotObject* self, void* receiver, void** args, bool* ret) {
  const SlotImpl impl = slotImpl(self, which == kDestroy);
  if (which == kCall || which == kDestroy) __tsan_acquire(self);
  impl(which, self, receiver, args, ret);
  if (which == kCall) __tsan_release(self);
}
}  // namespace

class QThreadPool;
class QObject;

// QMetaObject::invokeMethodImpl(QObject*, QtPrivate::QSlotObjectBase*,
// Qt::ConnectionType, void*): QMetaObject::invokeMethod with a function.
// The slot goes as an untyped pointer: a type of this file alone would make
// the function this file's alone too, and nobody else's to call.
bool invokeMethodImpl(QObject* object, void* slotObject, int type, void* ret) __asm__(
    "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");

bool invokeMethodImpl(QObject* object, void* slotObject, int type, void* ret) {
  static const auto real = next<bool (*)(QObject*, void*, int, void*)>(
      "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
  auto* slot = static_cast<SlotObject*>(slotObject);
  if (__tsan_release && slot && slot->impl != orderedSlot) {
    AnnotateIgnoreSyncBegin(__FILE__, __LINE__);
    {
      const std::lock_guard lock(g_slotsLock);
      g_slots[slot] = slot->impl;
    }
    AnnotateIgnoreSyncEnd(__FILE__, __LINE__);
    slot->impl = orderedSlot;
    __tsan_release(slot);
  }
  return real(object, slotObject, type, ret);
}

// QThreadPool::start(std::function<void()>, int) and
// QThreadPool::tryStart(std::function<void()>).
void poolStart(QThreadPool* pool, std::function<void()> task,
               int priority) __asm__("_ZN11QThreadPool5startESt8functionIFvvEEi");
bool poolTryStart(QThreadPool* pool, std::function<void()> task) __asm__("_ZN11QThreadPool8tryStartESt8functionIFvvEE");

void poolStart(QThreadPool* pool, std::function<void()> task, int priority) {
  static const auto real =
      next<void (*)(QThreadPool*, std::function<void()>, int)>("_ZN11QThreadPool5startESt8functionIFvvEEi");
  real(pool, ordered(std::move(task)), priority);
}

bool poolTryStart(QThreadPool* pool, std::function<void()> task) {
  static const auto real =
      next<bool (*)(QThreadPool*, std::function<void()>)>("_ZN11QThreadPool8tryStartESt8functionIFvvEE");
  return real(pool, ordered(std::move(task)));
}

// QProcess starts a program through clone(CLONE_VM | CLONE_VFORK): a child
// that shares the parent's memory until it runs the program. gcc 12's
// ThreadSanitizer takes every clone for a fork, and its set-up of a forked
// child, run in that shared memory, leaves the parent's thread ignored and
// unable to start another ("starting new threads after multi-threaded
// fork"). Such a clone goes straight to the C library: the parent waits
// while the child runs.
extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...) {
  va_list ap;
  va_start(ap, arg);
  auto* parentTid = va_arg(ap, pid_t*);
  void* tls = va_arg(ap, void*);
  auto* childTid = va_arg(ap, pid_t*);
  va_end(ap);
  static const auto libcClone = reinterpret_cast<CloneFn>(dlsym(dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD), "clone"));
  static const auto nextClone = next<CloneFn>("clone");
  const CloneFn real = (flags & CLONE_VM) ? libcClone : nextClone;
  return real(fn, stack, flags, arg, parentTid, tls, childTid);
}
