// Plugs the box a copy shows while it waits for another copy's server call
// (common/calllock.h); its "Prekid" stops the wait.
#include <memory>

#include "common/calllock.h"
#include "ui/frame.h"

namespace korvan {
namespace {

class FrameWaitView : public CallWaitView {
 public:
  void show(const QString& text) override { box_ = std::make_unique<MyFRAME>(text, true); }
  void hide() override { box_.reset(); }

 private:
  std::unique_ptr<MyFRAME> box_;
};

}  // namespace

void plug_callwait() {
  static FrameWaitView view;
  setCallWaitView(&view);
}

}  // namespace korvan
