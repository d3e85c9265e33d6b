#include "ui/waitbuttons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QList>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <QWindow>

#include "platform/inputblock.h"

namespace korvan {
namespace {

bool takesClicks(const QWidget* w) {
  if (w->property(platform::kClickableDuringWait).toBool()) return false;
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QMenuBar*>(w);
}

// The top-level widget of a receiver: itself or its window when a widget,
// the widget shown in it when a top-level window.
QWidget* windowOf(QObject* receiver) {
  if (auto* w = qobject_cast<QWidget*>(receiver)) return w->window();
  if (!receiver->isWindowType()) return nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->windowHandle() == receiver) return top;
  return nullptr;
}

class DisabledButtons : public QObject, public platform::WaitDisplay {
 public:
  void inputDropped() override {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QCoreApplication::instance()->installEventFilter(this);
    active_ = true;
    QList<QWidget*> found;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (!window->isVisible()) continue;
      focus_.append({window, window->focusWidget(), nullptr});
      if (takesClicks(window)) found << window;
      for (QWidget* w : window->findChildren<QWidget*>())
        if (w->window() == window && takesClicks(w)) found << w;
    }
    switching_ = true;
    for (QWidget* w : found) {
      if (!w->isEnabled()) continue;
      w->setEnabled(false);
      disabled_ << w;
      ours_.insert(w);
    }
    switching_ = false;
    for (Focus& f : focus_)
      if (f.window) f.after = f.window->focusWidget();
  }

  void inputTaken() override {
    if (!active_) return;
    switching_ = true;
    for (const QPointer<QWidget>& w : std::as_const(disabled_))
      if (w && ours_.contains(w.data())) w->setEnabled(true);
    for (const Focus& f : std::as_const(focus_))
      if (f.window && f.before && f.before != f.after && f.window->focusWidget() == f.after.data())
        f.before->setFocus(Qt::OtherFocusReason);
    switching_ = false;
    disabled_.clear();
    ours_.clear();
    focus_.clear();
    active_ = false;
    QCoreApplication::instance()->removeEventFilter(this);
  }

  bool stopKey(QObject* receiver, QEvent* e) override {
    const auto* key = static_cast<QKeyEvent*>(e);
    if (key->modifiers() & ~Qt::KeypadModifier) return false;
    const bool escape = key->key() == Qt::Key_Escape;
    // Space and Enter press the button that has the focus, as they would outside a wait.
    const bool press = key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!escape && !press) return false;
    QWidget* window = windowOf(receiver);
    if (!window) return false;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
      if (b->window() != window || !b->property(platform::kClickableDuringWait).toBool() || !b->isVisible() ||
          !b->isEnabled() || (press && window->focusWidget() != b))
        continue;
      if (!key->isAutoRepeat()) b->click();
      return true;
    }
    return false;
  }

  bool stopUnderPointer(QObject* receiver, QEvent* e) override {
    QWidget* window = windowOf(receiver);
    if (!window) return false;
    // A top-level widget's coordinates are its window's.
    const QPoint at = static_cast<QMouseEvent*>(e)->position().toPoint();
    for (QWidget* w = window->childAt(at); w && w != window; w = w->parentWidget())
      if (w->property(platform::kClickableDuringWait).toBool()) return w->isVisible() && w->isEnabled();
    return false;
  }

  bool eventFilter(QObject* watched, QEvent* e) override {
    switch (e->type()) {
      case QEvent::FocusIn:
      case QEvent::FocusOut:
      case QEvent::FocusAboutToChange:
        return switching_;
      case QEvent::EnabledChange:
        // Enabled by the program during the wait: its choice stands.
        if (!switching_) ours_.remove(watched);
        return false;
      default:
        return false;
    }
  }

 private:
  struct Focus {
    QPointer<QWidget> window;
    QPointer<QWidget> before;  // the window's focus when the wait began
    QPointer<QWidget> after;   // and once the buttons were disabled
  };
  QList<QPointer<QWidget>> disabled_;
  QSet<QObject*> ours_;  // of disabled_, those whose state is still ours to put back
  QList<Focus> focus_;
  bool active_ = false;
  bool switching_ = false;
};

}  // namespace

void installWaitDisplay() {
  static DisabledButtons display;
  platform::setWaitDisplay(&display);
}

}  // namespace korvan
