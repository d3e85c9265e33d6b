#pragma once
// Waits that keys pressed in tests need. A button's shortcut presses the
// button down and clicks it about 100 ms later; on a busy machine that takes
// longer, so the tests wait until no button is down instead of a fixed time.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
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

// Types text into w as key presses carrying the characters, Serbian letters
// too (QTest::keyClicks takes Latin-1 only).
inline void typeText(QWidget* w, const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QString ch = text.mid(i, n);
    i += n - 1;
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, ch);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, ch);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
  }
}

// True once the widget has the focus in the active window (5 s at most): a
// shortcut only fires in the active window, and a busy machine hands it over late.
inline bool waitForFocus(QWidget* w) {
  return QTest::qWaitFor([w] { return w->hasFocus() && QApplication::activeWindow() == w->window(); }, 5000);
}

}  // namespace korvan::test
