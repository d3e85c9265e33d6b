#include "ui/wheelguard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace korvan {
namespace {

QWidget* guarded(QObject* o) {
  if (qobject_cast<QComboBox*>(o) || qobject_cast<QAbstractSpinBox*>(o)) return static_cast<QWidget*>(o);
  return nullptr;
}

// Qt gives the focus to a wheel-focus widget under the wheel before any
// filter sees the wheel, so the controls take the focus by click and Tab only.
void noWheelFocus(QWidget* w) {
  if (w->focusPolicy() == Qt::WheelFocus) w->setFocusPolicy(Qt::StrongFocus);
}

class WheelGuard : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* e) override {
    switch (e->type()) {
      case QEvent::Polish:
        if (QWidget* w = guarded(watched)) noWheelFocus(w);
        return false;
      case QEvent::Wheel:
        // Eaten but left ignored: QApplication hands a wheel from the window
        // system on to the parent, up to a scroll area.
        if (QWidget* w = guarded(watched); w && !w->hasFocus()) {
          e->ignore();
          return true;
        }
        return false;
      default:
        return false;
    }
  }
};

void guardApplication() {
  static QPointer<WheelGuard> guard;  // the application's, gone with it
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || guard) return;
  guard = new WheelGuard(app);
  app->installEventFilter(guard);
  // Widgets polished before the guard came.
  for (QWidget* w : QApplication::allWidgets())
    if (QWidget* g = guarded(w)) noWheelFocus(g);
}

}  // namespace

void installWheelGuard() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  guardApplication();
  // And by every application object made later.
  qAddPreRoutine(&guardApplication);
}

}  // namespace korvan
