/*
 * Lets a test run beside a second copy of the program that holds the call lock. The constructor
 * forks a child on one test and waits for its hold-ready file; the child keeps the lock until the
 * hold-stop file appears. PrekidPresser polls every 20 ms for a modal box whose first-found push
 * button reads "Prekid", keeps the box's label text and clicks the button once.
 */
#include "support/callholder.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include "common/calllock.h"
#include "support/child.h"
#include "support/pointer.h"

namespace korvan::test {

CallLockHolder::CallLockHolder(const QString& childTest, const QString& configPath, const QString& folder)
    : ready_(folder + QStringLiteral("/hold-ready")), stop_(folder + QStringLiteral("/hold-stop")) {
  pid_ = startChild(childTest, {"HOLD_CONFIG=" + configPath, "HOLD_READY=" + ready_, "HOLD_STOP=" + stop_});
  // This returns after 30 s even if the child never signals, so held() is what tells the caller
  // whether the lock is taken.
  waitForFile(ready_);
}

CallLockHolder::~CallLockHolder() {
  // release() sets pid_ to -1, so an explicit release is not repeated here.
  if (pid_ >= 0) release();
}

bool CallLockHolder::held() const { return QFileInfo::exists(ready_); }

int CallLockHolder::release() {
  touch(stop_);
  const int code = waitChild(pid_);
  pid_ = -1;
  return code;
}

bool holdCallLockAsChild() {
  if (qEnvironmentVariableIsEmpty("HOLD_CONFIG")) return false;
  const CallFilesLock lock(qEnvironmentVariable("HOLD_CONFIG"), 5000);
  if (!lock.held()) return false;
  touch(qEnvironmentVariable("HOLD_READY"));
  waitForFile(qEnvironmentVariable("HOLD_STOP"), 120000);
  return true;
}

PrekidPresser::PrekidPresser() {
  QObject::connect(&poll_, &QTimer::timeout, [this] {
    QWidget* box = QApplication::activeModalWidget();
    auto* button = box ? box->findChild<QPushButton*>() : nullptr;
    if (!button || button->text() != QStringLiteral("Prekid")) return;
    poll_.stop();
    if (auto* label = box->findChild<QLabel*>()) shown_ = label->text();
    pressed_ = true;
    pointerClick(button);
  });
  poll_.start(20);
}

}  // namespace korvan::test
