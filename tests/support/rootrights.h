#pragma once
// Tests that need a folder the program cannot write run as root here and in
// CI, and root writes anywhere. For its lifetime this object takes from the
// calling thread the capabilities that let root pass file permissions
// (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER); they come back at its
// end. A program the thread starts as root has them again. For another user
// it changes nothing.
#include <linux/capability.h>

namespace korvan::test {

class WithoutRootRights {
 public:
  WithoutRootRights();
  ~WithoutRootRights();
  WithoutRootRights(const WithoutRootRights&) = delete;
  WithoutRootRights& operator=(const WithoutRootRights&) = delete;
  // The rights are off now (also true when there were none to take).
  bool ok() const { return ok_; }

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[_LINUX_CAPABILITY_U32S_3]{};
  bool taken_ = false;
  bool ok_ = false;
};

}  // namespace korvan::test
