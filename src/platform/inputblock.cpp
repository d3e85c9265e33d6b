#include "platform/inputblock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QVariant>

namespace korvan::platform {
namespace {

class NoWaitDisplay : public WaitDisplay {
 public:
  void inputDropped() override {}
  void inputTaken() override {}
};

NoWaitDisplay& noDisplay() {
  static NoWaitDisplay d;
  return d;
}

WaitDisplay* current = nullptr;
int depth = 0;  // blockers of the main thread alive now

}  // namespace

bool onMainThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

WaitDisplay& waitDisplay() { return current ? *current : noDisplay(); }

void setWaitDisplay(WaitDisplay* d) {
  if (depth > 0) waitDisplay().inputTaken();
  current = d;
  if (depth > 0) waitDisplay().inputDropped();
}

InputBlocker::InputBlocker() {
  QCoreApplication::instance()->installEventFilter(this);
  if (!onMainThread()) return;
  shown_ = true;
  if (depth++ == 0) waitDisplay().inputDropped();
}

InputBlocker::~InputBlocker() {
  if (shown_ && --depth == 0) waitDisplay().inputTaken();
  QCoreApplication::instance()->removeEventFilter(this);
}

bool InputBlocker::eventFilter(QObject* watched, QEvent* e) {
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      if (watched->property(kClickableDuringWait).toBool()) return false;
      [[fallthrough]];
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    case QEvent::Close:
      e->ignore();
      return true;
    default:
      return false;
  }
}

}  // namespace korvan::platform
