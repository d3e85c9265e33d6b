// Preloaded into a child test program (LD_PRELOAD): every byte-lock call
// fails with ENOLCK, as on a network disk whose lock service is missing.
// Every other fcntl goes to the C library's.
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>

namespace {

using Fcntl = int (*)(int, int, ...);

bool lockCall(int cmd) {
  return cmd == F_SETLK || cmd == F_SETLKW || cmd == F_OFD_SETLK || cmd == F_OFD_SETLKW;
}

int call(const char* name, int fd, int cmd, void* arg) {
  if (lockCall(cmd)) {
    errno = ENOLCK;
    return -1;
  }
  const auto next = reinterpret_cast<Fcntl>(dlsym(RTLD_NEXT, name));
  if (!next) {
    errno = ENOSYS;
    return -1;
  }
  return next(fd, cmd, arg);
}

void* argument(va_list ap) { return va_arg(ap, void*); }

}  // namespace

extern "C" int fcntl(int fd, int cmd, ...) {
  va_list ap;
  va_start(ap, cmd);
  void* arg = argument(ap);
  va_end(ap);
  return call("fcntl", fd, cmd, arg);
}

extern "C" int fcntl64(int fd, int cmd, ...) {
  va_list ap;
  va_start(ap, cmd);
  void* arg = argument(ap);
  va_end(ap);
  return call("fcntl64", fd, cmd, arg);
}
