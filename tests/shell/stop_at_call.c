/* Loaded into a program a test starts (LD_PRELOAD): kills it, as `kill -9`
 * or a power cut would, as it is about to make the call that
 * FRUMENTO_STOP_AT names: "rename:<end of the new name>", "link:<end of
 * the new name>". FRUMENTO_STOP_AT_CALL=n stops at the n-th such call
 * (the first by default); FRUMENTO_STOP_HOW=pause stops the program
 * (SIGSTOP) instead, and it makes the call once it is continued. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int stops_at(const char* call, const char* path) {
  static int seen = 0;
  const char* wanted = getenv("FRUMENTO_STOP_AT");
  const size_t n = strlen(call);
  if (!wanted || strncmp(wanted, call, n) != 0 || wanted[n] != ':') return 0;
  const char* end = wanted + n + 1;
  const size_t e = strlen(end), p = strlen(path);
  if (p < e || strcmp(path + p - e, end) != 0) return 0;
  const char* nth = getenv("FRUMENTO_STOP_AT_CALL");
  return ++seen == (nth ? atoi(nth) : 1);
}

static void stop(void) {
  const char* how = getenv("FRUMENTO_STOP_HOW");
  if (how && strcmp(how, "pause") == 0) {
    raise(SIGSTOP);
    return;
  }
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
