#include "platform/inputblock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>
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
// The last press on a window went to a stop control: the release that ends
// it goes through too, wherever the pointer is by then, so that the control
// is not left held down. (What a window passes on is filtered again at the
// widget it reaches, so a release passed here moves nothing else.)
bool pressPassed = false;

// A mouse event sent to a top-level window, which hands it on to the
// control under the pointer: true when it is for a stop control.
bool passesToStop(QObject* watched, QEvent* e) {
  if (!watched->isWindowType() || !onMainThread()) return false;
  const bool onStop = waitDisplay().stopUnderPointer(watched, e);
  if (e->type() != QEvent::MouseButtonRelease) {
    pressPassed = onStop;
    return onStop;
  }
  return onStop || pressPassed;
}

// The stoppable waits of the main thread alive now, innermost last.
QList<StoppableWait*>& stoppable() {
  static QList<StoppableWait*> waits;
  return waits;
}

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

StoppableWait::StoppableWait(std::function<void()> onStop) : onStop_(std::move(onStop)) {
  if (!onMainThread()) return;
  listed_ = true;
  stoppable().append(this);
}

StoppableWait::~StoppableWait() {
  if (listed_) stoppable().removeOne(this);
}

void stopWaits() {
  if (!onMainThread()) return;
  // An action may end waits (and so change the list): work on a copy, and
  // only on those still alive.
  const QList<StoppableWait*> now = stoppable();
  for (StoppableWait* w : now) {
    if (!stoppable().contains(w) || w->stopped_) continue;
    w->stopped_ = true;
    if (w->onStop_) w->onStop_();
  }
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
      if (passesToStop(watched, e)) return false;
      [[fallthrough]];
    case QEvent::KeyPress:
      if (e->type() == QEvent::KeyPress && onMainThread() && waitDisplay().stopKey(watched, e)) {
        e->accept();
        return true;
      }
      [[fallthrough]];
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
