#pragma once
// Clicks as a pointer gives them: the window system hands the press and the
// release to the widget's top-level window, at the widget's place, and Qt
// passes them on to whatever is there. (QTest::mouseClick on a widget skips
// that first step, which is where an application's event filter sees a
// window, not the widget.)
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace korvan::test {

// The widget's centre, in its top-level window.
inline QPoint centreInWindow(const QWidget* w) { return w->mapTo(w->window(), w->rect().center()); }

inline void pointerClick(QWidget* w, Qt::MouseButton button = Qt::LeftButton) {
  QTest::mouseClick(w->window()->windowHandle(), button, Qt::NoModifier, centreInWindow(w));
}

inline void pointerPress(QWidget* w) {
  QTest::mousePress(w->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier, centreInWindow(w));
}

// Releases the button at a point of the window (after a pointerPress).
inline void pointerReleaseAt(QWidget* window, const QPoint& at) {
  QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

}  // namespace korvan::test
