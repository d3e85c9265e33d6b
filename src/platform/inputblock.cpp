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
