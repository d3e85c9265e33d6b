/*
 * Runs a short shell sleep through runProcess and checks that a timer fired during it, proving the
 * wait kept serving events.
 */
#include "support/waitwhile.h"

#include <QObject>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/process.h"

namespace korvan::test {

void waitWhile(const std::function<void()>& during) {
  bool ran = false;
  QObject timerOwner;  // a wait that ends early leaves no timer behind
  // 150 ms falls well inside the 600 ms sleep, so during runs only if runProcess processes events
  // while waiting.
  QTimer::singleShot(150, &timerOwner, [&] {
    during();
    ran = true;
  });
  platform::ProcessRequest r;
  r.program = QStringLiteral("/bin/sh");
  r.arguments = {QStringLiteral("-c"), QStringLiteral("sleep 0.6")};
  r.timeoutMs = 30000;
  const int exitCode = platform::runProcess(r).exitCode;
  EXPECT_TRUE(ran) << "the wait did not keep the event loop running";
  ASSERT_EQ(exitCode, 0);
}

}  // namespace korvan::test
