#pragma once
// The desktop session's runtime folder (XDG_RUNTIME_DIR). A session started
// without one (su, ssh, a bare X server) gets a private folder, so that Qt and
// the programs started from here find one instead of falling back with a
// warning.
#include <QString>

namespace korvan::platform {

struct RuntimeDirResult {
  QString path;   // the folder in force; empty when none could be made
  bool made = false;  // true when this call put it into the environment
  QString error;  // why none could be made
};

// When XDG_RUNTIME_DIR is set and not empty, leaves it. Otherwise takes the
// folder "runtime-<user>" in the temporary folder (made when missing) when it
// is a real folder of this user, with its mode set to 0700; failing that a
// private folder beside it ("runtime-<user>-XXXXXX"): one an earlier start
// made when it is still a real folder of this user, else a new one
// (mkdtemp). Sets XDG_RUNTIME_DIR to it.
RuntimeDirResult ensureRuntimeDir();

}  // namespace korvan::platform
