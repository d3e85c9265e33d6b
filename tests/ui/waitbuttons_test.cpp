// The windows' wait display with real widgets: during a real process wait
// (which drops input) the buttons and menu bars look disabled, and afterwards
// everything is as it was, focus included.
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

#include "platform/inputblock.h"
#include "support/keys.h"
#include "support/pointer.h"
#include "support/waitwhile.h"
#include "ui/waitbuttons.h"

namespace korvan {
namespace {

using test::waitWhile;

// Counts the focus events a widget receives.
struct FocusCounter : QObject {
  int events = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) ++events;
    return false;
  }
};

class WaitButtons : public ::testing::Test {
 protected:
  void SetUp() override {
    installWaitDisplay();
    window = std::make_unique<QMainWindow>();
    auto* bar = new QMenuBar(window.get());
    bar->addMenu(QStringLiteral("&Izbor"))->addAction(QStringLiteral("Kraj"));
    window->setMenuBar(bar);
    auto* tools = window->addToolBar(QStringLiteral("alati"));
    tools->addAction(QStringLiteral("Preuzmi"));
    auto* central = new QWidget;
    auto* lay = new QVBoxLayout(central);
    send = new QPushButton(QStringLiteral("Pošalji"));
    off = new QPushButton(QStringLiteral("Otkaži"));
    off->setEnabled(false);  // disabled by the program before the wait
    check = new QCheckBox(QStringLiteral("Slanje u CRF?"));
    edit = new QLineEdit(QStringLiteral("R-15"));
    lay->addWidget(send);
    lay->addWidget(edit);
    lay->addWidget(off);
    lay->addWidget(check);
    note = new QLineEdit;
    lay->addWidget(note);
    window->setCentralWidget(central);
    window->show();
    stop = new QPushButton(QStringLiteral("Prekid"), &box);
    box.show();
    hiddenButton = new QPushButton(QStringLiteral("Skriven"), &hidden);
    send->activateWindow();
    send->setFocus();
    ASSERT_TRUE(test::waitForFocus(send));
  }
  void TearDown() override { platform::setWaitDisplay(nullptr); }

  // Every widget that takes clicks, with whether it is enabled now.
  QList<QPair<QWidget*, bool>> states() const {
    QList<QPair<QWidget*, bool>> out;
    for (QWidget* w : clickable()) out.append({w, w->isEnabled()});
    return out;
  }
  QList<QWidget*> clickable() const {
    QList<QWidget*> out = {window->menuBar(), send, off, check, stop};
    for (QToolButton* t : window->findChildren<QToolButton*>()) out << t;
    return out;
  }

  std::unique_ptr<QMainWindow> window;
  QDialog box;     // a second window on screen (a progress box)
  QWidget hidden;  // a window not on screen
  QPushButton* send = nullptr;
  QPushButton* off = nullptr;
  QPushButton* stop = nullptr;
  QPushButton* hiddenButton = nullptr;
  QCheckBox* check = nullptr;
  QLineEdit* edit = nullptr;
  QLineEdit* note = nullptr;
};

TEST_F(WaitButtons, EverythingThatTakesClicksLooksDisabledOnlyDuringTheWait) {
  const auto before = states();
  ASSERT_GE(before.size(), 6) << "the toolbar's button is missing";
  FocusCounter sendFocus, editFocus;
  send->installEventFilter(&sendFocus);
  edit->installEventFilter(&editFocus);
  int edited = 0;
  QObject::connect(edit, &QLineEdit::editingFinished, [&edited] { ++edited; });

  QList<QWidget*> enabledDuring;
  bool hiddenTouched = true;
  bool editUsable = false;
  waitWhile([&] {
    for (QWidget* w : clickable())
      if (w->isEnabled()) enabledDuring << w;
    hiddenTouched = hiddenButton->testAttribute(Qt::WA_ForceDisabled);
    editUsable = edit->isEnabled();
  });

  EXPECT_TRUE(enabledDuring.isEmpty()) << enabledDuring.size() << " looked usable during the wait";
  EXPECT_FALSE(hiddenTouched) << "a window not on screen is left alone";
  EXPECT_TRUE(editUsable) << "only what takes clicks is switched";
  EXPECT_EQ(states(), before);
  EXPECT_FALSE(off->isEnabled()) << "disabled before, disabled after";
  EXPECT_EQ(QApplication::focusWidget(), send);
  EXPECT_EQ(window->focusWidget(), send);
  EXPECT_EQ(sendFocus.events, 0) << "the switch is not announced as a focus change";
  EXPECT_EQ(editFocus.events, 0);
  EXPECT_EQ(edited, 0);

  // Input is taken again: a click reaches the button.
  int clicked = 0;
  QObject::connect(send, &QPushButton::clicked, [&clicked] { ++clicked; });
  QTest::mouseClick(send, Qt::LeftButton);
  EXPECT_EQ(clicked, 1);
}

// A wait inside a wait (a timer of the first starts the second): the buttons
// stay disabled until the outer one ends. A button the program enables during
// the wait keeps that, and so does a focus the program moved.
TEST_F(WaitButtons, NestedWaitsAndWhatTheProgramChangesMeanwhile) {
  bool disabledAfterInner = false;
  waitWhile([&] {
    waitWhile([] {});
    disabledAfterInner = !send->isEnabled() && !stop->isEnabled();
    off->setEnabled(true);
    note->setFocus();
  });
  EXPECT_TRUE(disabledAfterInner);
  EXPECT_TRUE(send->isEnabled());
  EXPECT_TRUE(stop->isEnabled());
  EXPECT_TRUE(off->isEnabled());
  EXPECT_EQ(window->focusWidget(), note);
}

// A pointer's click reaches a top-level window first. During a wait it goes
// on to the control clickable during the wait ("Prekid"), and to nothing else
// in that window; a press on "Prekid" released off it clicks nothing and does
// not leave it held down. A nested wait passes the click as well.
TEST_F(WaitButtons, APointersClickReachesOnlyTheStopControl) {
  QWidget progress;
  auto* lay = new QVBoxLayout(&progress);
  auto* count = new QSpinBox;
  count->setRange(0, 100);
  count->setValue(5);
  auto* prekid = new QPushButton(QStringLiteral("Prekid"));
  prekid->setProperty(platform::kClickableDuringWait, true);
  lay->addWidget(count);
  lay->addWidget(prekid);
  int stops = 0;
  QObject::connect(prekid, &QPushButton::clicked, [&stops] { ++stops; });
  progress.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
  // The spin box's up arrow, in the window.
  const QPoint up = count->mapTo(&progress, QPoint(count->width() - 4, 3));

  int afterDrag = -1, afterNested = -1;
  bool leftDown = true;
  int during = -1;
  waitWhile([&] {
    test::pointerPress(prekid);
    test::pointerReleaseAt(&progress, test::centreInWindow(count));
    afterDrag = stops;
    leftDown = prekid->isDown();
    QTest::mouseClick(progress.windowHandle(), Qt::LeftButton, Qt::NoModifier, up);
    during = count->value();
    waitWhile([&] { test::pointerClick(prekid); });
    afterNested = stops;
    test::pointerClick(prekid);
  });
  EXPECT_EQ(afterDrag, 0);
  EXPECT_FALSE(leftDown);
  EXPECT_EQ(during, 5) << "a click elsewhere in the window reached its control";
  EXPECT_EQ(afterNested, 1);
  EXPECT_EQ(stops, 2);
  // Outside a wait the same click turns the spin box: it did land on it.
  QTest::mouseClick(progress.windowHandle(), Qt::LeftButton, Qt::NoModifier, up);
  EXPECT_EQ(count->value(), 6);
}

// Put in place with the window framework's plug; without it nothing changes.
TEST_F(WaitButtons, WithoutTheDisplayNothingChanges) {
  platform::setWaitDisplay(nullptr);
  bool enabled = false;
  waitWhile([&] { enabled = send->isEnabled() && stop->isEnabled(); });
  EXPECT_TRUE(enabled);
}

}  // namespace
}  // namespace korvan
