// The date editor typed into as users type dates, alone and as a date row of
// the entry dialog.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "common/dates.h"
#include "modal.h"
#include "support/scriptedpresenter.h"
#include "support/typeddates.h"
#include "ui/dateedit.h"
#include "ui/sq.h"

namespace korvan::test {
namespace {

const QDate kShown(2026, 12, 1);

TEST(DateEdit, TypedDatesAreTakenExactlyOrRefused) {
  QWidget top;
  auto* e = new DateEdit(&top);
  top.show();
  ScriptedPresenter boxes;
  typeEveryCase(e, boxes, kShown);
  EXPECT_FALSE(e->typing());
  EXPECT_EQ(e->text(), e->date().toString("dd.MM.yyyy"));
}

TEST(DateEdit, TypingShowsTheKeysAndCanBeTakenBack) {
  QWidget top;
  auto* e = new DateEdit(&top);
  top.show();
  ScriptedPresenter boxes;
  e->setDate(kShown);
  e->setCurrentSection(QDateTimeEdit::DaySection);
  QTest::keyClicks(e, "15.3");
  EXPECT_TRUE(e->typing());
  EXPECT_EQ(e->text(), "15.3");
  EXPECT_EQ(e->date(), kShown) << "nothing is taken before the typing ends";
  QTest::keyClick(e, Qt::Key_Backspace);
  QTest::keyClicks(e, "4.2025");
  EXPECT_EQ(e->date(), QDate(2025, 4, 15));
  // The point typed out of habit after the year starts nothing.
  QTest::keyClick(e, Qt::Key_Period);
  EXPECT_FALSE(e->typing());

  // Esc drops what was typed.
  e->setCurrentSection(QDateTimeEdit::DaySection);
  QTest::keyClicks(e, "3.1");
  QTest::keyClick(e, Qt::Key_Escape);
  EXPECT_FALSE(e->typing());
  EXPECT_EQ(e->date(), QDate(2025, 4, 15));
  EXPECT_EQ(e->text(), "15.04.2025");

  // A section left out keeps what was shown: typed from the month on, or a
  // day and a month ended by Enter.
  e->setCurrentSection(QDateTimeEdit::MonthSection);
  QTest::keyClicks(e, "6.2024");
  EXPECT_EQ(e->date(), QDate(2024, 6, 15));
  e->setCurrentSection(QDateTimeEdit::DaySection);
  QTest::keyClicks(e, "2.1");
  QTest::keyClick(e, Qt::Key_Return);
  EXPECT_EQ(e->date(), QDate(2024, 1, 2));
  // A whole date typed from the year on is still the date typed.
  e->setCurrentSection(QDateTimeEdit::YearSection);
  QTest::keyClicks(e, "9.10.2023");
  EXPECT_EQ(e->date(), QDate(2023, 10, 9));
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST(DateEdit, LeavingTheEditorTakesTheTypedDate) {
  QWidget top;
  auto* e = new DateEdit(&top);
  auto* next = new QLineEdit(&top);
  top.show();
  top.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&top));
  ScriptedPresenter boxes;
  for (const auto& [keys, date] : {std::pair{"7.8.25", QDate(2025, 8, 7)}, std::pair{"31.4.25", kShown}}) {
    SCOPED_TRACE(keys);
    boxes.shown.clear();
    e->setDate(kShown);
    e->setFocus();
    e->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(e, keys);
    next->setFocus();
    EXPECT_EQ(e->date(), date);
    EXPECT_EQ(boxes.shown.size(), date == kShown ? 1 : 0);
  }
}

TEST(DateEdit, AnEmptyEditorShowsABlankAndTakesATypedDate) {
  SET_TODAY_CLOCK([] { return QDate(2025, 5, 20); });
  QWidget top;
  auto* e = new DateEdit(&top);
  top.show();
  ScriptedPresenter boxes;
  e->setEmpty();
  EXPECT_TRUE(e->isEmpty());
  EXPECT_EQ(e->text(), " ");
  QTest::keyClicks(e, "3.4");
  QTest::keyClick(e, Qt::Key_Tab);
  EXPECT_FALSE(e->isEmpty());
  EXPECT_EQ(e->date(), QDate(2025, 4, 3)) << "the year left out is this year";
  e->setEmpty();
  QTest::keyClicks(e, "30.02.2025");
  EXPECT_TRUE(e->isEmpty());
  EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(
                               "Datum \"30.02.2025\" ne postoji!\nDatum se unosi kao 15.03.2023, 5.3.2023, "
                               "15.3.23 ili 15032023.\nDatum ostaje neupisan.")});
  SET_TODAY_CLOCK(nullptr);
}

TEST(DateEdit, TheEntryDialogsDateRowTakesTypedDates) {
  for (const TypedDate& c : typedDates()) {
    SCOPED_TRACE(c.keys);
    ScriptedPresenter boxes;
    QDate value = kShown;
    whenActive([&](QWidget* d) {
      auto* e = d->findChild<DateEdit*>(QStringLiteral("EDIT_1_1_1"));
      ASSERT_NE(e, nullptr);
      typeDate(e, QString::fromLatin1(c.keys));
      button(d, QStringLiteral("Ok"))->click();
    });
    EXPECT_TRUE(SQ({{.label = QStringLiteral("Datum"), .value = SQ_VAR(value)}}, SqIcon(), std::nullopt,
                   QStringLiteral("Period"), {}));
    expectTyped(c, value, kShown, boxes);
  }
}

}  // namespace
}  // namespace korvan::test
