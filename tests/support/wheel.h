#pragma once
// The mouse wheel as a pointer turns it: the window system hands the turn to
// the widget's top-level window at a point of the widget, and Qt finds the
// widget there and passes the wheel on to its parents as it does for a user.
#include <QPoint>

#include <optional>

class QWidget;

namespace korvan::test {

// Turns the wheel over w by notches (positive away from the user, scrolling
// up; negative towards the user) at the given point of w, its centre by
// default, and processes the events that follow.
void turnWheel(QWidget* w, int notches, std::optional<QPoint> at = std::nullopt);

}  // namespace korvan::test
