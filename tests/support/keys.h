#pragma once
// Waits that keys pressed in tests need. A button's shortcut presses the
// button down and clicks it about 100 ms later; on a busy machine that takes
// longer, so the tests wait until no button is down instead of a fixed time.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

namespace korvan::test {

inline bool anyButtonDown() {
  for (QWidget* w : QApplication::allWidgets())
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isDown()) return true;
  return false;
}

// Runs the event loop until every animated click has ended (10 s at most).
inline void waitForAnimatedClicks() {
  QTest::qWait(20);
  QElapsedTimer t;
  t.start();
  while (anyButtonDown() && t.elapsed() < 10000) QTest::qWait(10);
  QCoreApplication::processEvents();
}

// True once the widget has the focus in the active window (5 s at most): a
// shortcut only fires in the active window, and a busy machine hands it over late.
inline bool waitForFocus(QWidget* w) {
  return QTest::qWaitFor([w] { return w->hasFocus() && QApplication::activeWindow() == w->window(); }, 5000);
}

}  // namespace korvan::test
