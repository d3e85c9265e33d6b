#pragma once
// The run-time error box: the whole report (every "Called from" line) in a
// read-only text that scrolls, beside the critical icon, with one "U redu"
// button. The box is as tall as its text needs, but never taller than the
// available height of the screen it opens on, so its button stays on the
// screen whatever the stack's depth; the text itself is never cut.
#include "common/presenter.h"

namespace korvan::detail {

// Shows box (its title and text) modally; answers 0.
int showReportBox(const Box& box);

}  // namespace korvan::detail
