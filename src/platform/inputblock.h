#pragma once
// Dropping what the user does while the program waits on its main thread
// with the event loop running (for a process, a socket): mouse, keys, wheel,
// touch, context menus and window closes are eaten for the blocker's
// lifetime, so windows repaint and timers fire, yet no second action starts
// and no window goes away under the waiting caller.
//
// What the user sees meanwhile is the wait display's: a blocker made on the
// main thread tells the display in force when input starts being dropped
// (the first of nested blockers) and when it is taken again (the last one
// ends). The real display (ui/waitbuttons.h) shows the windows' buttons
// disabled for that time; without one installed nothing changes on screen.
#include <QObject>

#include <functional>

namespace korvan::platform {

// A widget whose property of this name is true still takes mouse clicks
// while input is dropped, and the wait display leaves it enabled; Esc in its
// window, and Space or Enter on it, click it (the wait display's stopKey()).
// A pointer's press reaches its top-level window first: one there that lands
// on such a widget goes through (the wait display's stopUnderPointer()), and
// so does the release that ends it. Only for a control whose click does
// nothing but note the user's wish to stop and call stopWaits() (the
// progress box's "Prekid").
inline constexpr char kClickableDuringWait[] = "korvanClickableDuringWait";

// A wait that the user may stop: while one lives on the main thread,
// stopWaits() calls its action once (the action ends the wait, e.g. quits its
// event loop) and stopped() turns true. Made on another thread it is never
// stopped. Waits nest: stopWaits() stops every one alive.
class StoppableWait {
 public:
  explicit StoppableWait(std::function<void()> onStop);
  ~StoppableWait();
  StoppableWait(const StoppableWait&) = delete;
  StoppableWait& operator=(const StoppableWait&) = delete;
  bool stopped() const { return stopped_; }

 private:
  friend void stopWaits();
  std::function<void()> onStop_;
  bool stopped_ = false;
  bool listed_ = false;
};

// The user's stop: stops every stoppable wait of the main thread alive now
// (called on the main thread; a stop outside any wait does nothing).
void stopWaits();

class InputBlocker : public QObject {
 public:
  InputBlocker();
  ~InputBlocker() override;
  InputBlocker(const InputBlocker&) = delete;
  InputBlocker& operator=(const InputBlocker&) = delete;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  bool shown_ = false;  // this blocker counted in the display's wait
};

// Shows that input is dropped. Called on the main thread only, in pairs:
// inputDropped() when dropping starts, inputTaken() when it ends, which puts
// back exactly what inputDropped() changed.
class WaitDisplay {
 public:
  virtual ~WaitDisplay() = default;
  virtual void inputDropped() = 0;
  virtual void inputTaken() = 0;
  // A key pressed while input is dropped, for the receiver (a window or a
  // widget): true when the display took it as the user's stop (Esc on a
  // window with a control clickable during the wait, which it clicked).
  virtual bool stopKey(QObject* /*receiver*/, QEvent* /*keyPress*/) { return false; }
  // A mouse press, release or double click sent to a top-level window while
  // input is dropped: true when, at its position, the window shows a control
  // clickable during the wait (kClickableDuringWait), visible and enabled.
  virtual bool stopUnderPointer(QObject* /*window*/, QEvent* /*mouseEvent*/) { return false; }
};

// True when a QCoreApplication exists and this is its thread.
bool onMainThread();

// The display in force (one that shows nothing unless another was installed).
WaitDisplay& waitDisplay();
// Installs d (not owned); nullptr puts back the one that shows nothing. During
// a wait the display going out is told that input is taken and the one coming
// in that it is dropped, so each sees whole pairs.
void setWaitDisplay(WaitDisplay* d);

}  // namespace korvan::platform
