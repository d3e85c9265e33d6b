#pragma once
// The process's umask set for a test and put back when it ends.
#include <sys/stat.h>

namespace korvan::test {

class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : was_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(was_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t was_;
};

}  // namespace korvan::test
