/*
 * Drops the file-permission capabilities from the calling thread's effective set and restores the
 * saved set on destruction.
 */
#include "support/rootrights.h"

#include <initializer_list>
#include <sys/syscall.h>
#include <unistd.h>

namespace korvan::test {

WithoutRootRights::WithoutRootRights() {
  header_.version = _LINUX_CAPABILITY_VERSION_3;
  header_.pid = 0;  // this thread
  if (::syscall(SYS_capget, &header_, saved_) != 0) return;
  __user_cap_data_struct less[_LINUX_CAPABILITY_U32S_3];
  for (int i = 0; i < _LINUX_CAPABILITY_U32S_3; ++i) less[i] = saved_[i];
  for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
    less[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
  ok_ = ::syscall(SYS_capset, &header_, less) == 0;
  taken_ = ok_;
}

WithoutRootRights::~WithoutRootRights() {
  if (taken_) ::syscall(SYS_capset, &header_, saved_);
}

}  // namespace korvan::test
