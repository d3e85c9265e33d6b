#pragma once
// A real wait on a process, for the tests of what the program shows and takes
// while one lasts (the wait display, input dropped, "Prekid").
#include <functional>

namespace korvan::test {

// Waits on /bin/sh sleeping a little over half a second; during runs once,
// from a timer of the wait's event loop. A failed wait fails fatally (wrap the
// call in ASSERT_NO_FATAL_FAILURE to stop there); during not having run fails.
void waitWhile(const std::function<void()>& during);

}  // namespace korvan::test
