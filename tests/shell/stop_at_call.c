/* Loaded into a program a test starts (LD_PRELOAD): kills it, as `kill -9`
 * or a power cut would, as it is about to make the call that
 * FRUMENTO_STOP_AT names: "rename:<end of the new name>", "link:<end of
 * the new name>". */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int stops_at(const char* call, const char* path) {
  const char* wanted = getenv("FRUMENTO_STOP_AT");
  const size_t n = strlen(call);
  if (!wanted || strncmp(wanted, call, n) != 0 || wanted[n] != ':') return 0;
  const char* end = wanted + n + 1;
  const size_t e = strlen(end), p = strlen(path);
  return p >= e && strcmp(path + p - e, end) == 0;
}

static void stop(void) {
  kill(getpid(), SIGKILL);
  for (;;) pause();
}

int rename(const char* from, const char* to) {
  if (stops_at("rename", to)) stop();
  int (*real)(const char*, const char*) = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
  return real(from, to);
}

int link(const char* from, const char* to) {
  if (stops_at("link", to)) stop();
  int (*real)(const char*, const char*) = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "link");
  return real(from, to);
}
