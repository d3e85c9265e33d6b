/*
 * Injects a wheel event at the window-system level so Qt routes it as it would a real one.
 */
#include "support/wheel.h"

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace korvan::test {

void turnWheel(QWidget* w, int notches, std::optional<QPoint> at) {
  const QPoint point = at.value_or(w->rect().center());
  QWidget* top = w->window();
  QWindow* window = top->windowHandle();
  if (!window) return;
  // 120 per notch is one standard wheel step: -2 notches gives an angle delta of (0, -240). No
  // pixel delta is sent.
  QWindowSystemInterface::handleWheelEvent(window, w->mapTo(top, point), w->mapToGlobal(point), QPoint(),
                                           QPoint(0, 120 * notches));
  QWindowSystemInterface::flushWindowSystemEvents();
  QCoreApplication::processEvents();
}

}  // namespace korvan::test
