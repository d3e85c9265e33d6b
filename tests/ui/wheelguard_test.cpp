// The mouse wheel over the choices of a form in a scroll area: it turns the
// control that has the focus, and over any other it scrolls the form.
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

#include "support/keys.h"
#include "support/wheel.h"
#include "ui/dateedit.h"
#include "ui/wheelguard.h"

namespace korvan::test {
namespace {

// One control type under test: a name for the trace, a factory that builds a fresh widget for
// every run, and a reader that turns the control's current value into text, so every kind is
// compared the same way, as strings.
struct Kind {
  const char* name;
  std::function<QWidget*()> make;
  std::function<QString(QWidget*)> value;
};

// Three entries, so a turn of the wheel has another entry to move to; editable decides only
// whether the combo box shows its own line edit.
QComboBox* combo(bool editable) {
  auto* c = new QComboBox;
  c->addItems({"S - Standardno", "AE - Obrnuto", "Z - Nulta stopa"});
  c->setEditable(editable);
  return c;
}

// Each kind runs twice in the test below, once focused and once not, so each factory must hand out
// a new widget for every call. The starting values lie inside the controls' default ranges, so a
// turn has somewhere to go.
const QList<Kind> kKinds = {
    {"combo box", [] { return combo(false); }, [](QWidget* w) { return static_cast<QComboBox*>(w)->currentText(); }},
    {"editable combo box", [] { return combo(true); },
     [](QWidget* w) { return static_cast<QComboBox*>(w)->currentText(); }},
    {"spin box",
     [] {
       auto* s = new QSpinBox;
       s->setValue(5);
       return s;
     },
     [](QWidget* w) { return QString::number(static_cast<QSpinBox*>(w)->value()); }},
    {"decimal spin box",
     [] {
       auto* s = new QDoubleSpinBox;
       s->setValue(2.5);
       return s;
     },
     [](QWidget* w) { return QString::number(static_cast<QDoubleSpinBox*>(w)->value()); }},
    {"date editor",
     [] {
       auto* d = new DateEdit;
       d->setDate(QDate(2026, 12, 13));
       return d;
     },
     [](QWidget* w) { return static_cast<DateEdit*>(w)->date().toString("dd.MM.yyyy"); }},
};

TEST(WheelGuard, TurnsTheFocusedControlAndScrollsTheFormOverAnyOther) {
  // Installed once, before any window is built, and left in place for every case of the loop.
  installWheelGuard();
  for (const Kind& kind : kKinds) {
    for (const bool focused : {false, true}) {
      SCOPED_TRACE(std::string(kind.name) + (focused ? ", focused" : ", not focused"));
      // A field above the area holds the focus; the control lies mid-form,
      // so the form can scroll either way.
      QWidget top;
      // A new window for each case, so no scroll position or focus carries over from the case
      // before.
      auto* layout = new QVBoxLayout(&top);
      auto* other = new QLineEdit;
      layout->addWidget(other);
      auto* area = new QScrollArea;
      // 150 pixels of area against more than 800 of spacing around the control, so the form always
      // has a scroll range.
      area->setFixedHeight(150);
      area->setWidgetResizable(true);
      auto* form = new QWidget;
      auto* formLayout = new QVBoxLayout(form);
      formLayout->addSpacing(400);
      QWidget* control = kind.make();
      formLayout->addWidget(control);
      formLayout->addSpacing(400);
      area->setWidget(form);
      layout->addWidget(area);
      top.resize(300, 250);
      top.show();
      top.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&top));
      // The control is brought into view, so the wheel is turned over it; the check below then
      // needs room left to scroll further down.
      area->ensureWidgetVisible(control);
      QWidget* focus = focused ? control : other;
      focus->setFocus();
      ASSERT_TRUE(waitForFocus(focus));
      const QString before = kind.value(control);
      const int scrolled = area->verticalScrollBar()->value();
      // At the maximum the unfocused case could not show the form scrolling, and the test would
      // pass or fail for the wrong reason.
      ASSERT_LT(scrolled, area->verticalScrollBar()->maximum());

      turnWheel(control, -1);

      // Focused: the control's value changes and the form stays put. Not focused: the value stays
      // and the scroll bar's value grows.
      if (focused) {
        EXPECT_NE(kind.value(control), before);
        EXPECT_EQ(area->verticalScrollBar()->value(), scrolled);
      } else {
        EXPECT_EQ(kind.value(control), before);
        EXPECT_GT(area->verticalScrollBar()->value(), scrolled) << "the form scrolls under the wheel";
      }
      // In both cases the focus stays where it was set before the turn.
      EXPECT_EQ(QApplication::focusWidget(), focus) << "the wheel moves no focus";
    }
  }
}

}  // namespace
}  // namespace korvan::test
