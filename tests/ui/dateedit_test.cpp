// The date editor typed into, pasted into and dropped on as users do, alone
// and as a date row of the entry dialog.
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "common/dates.h"
#include "modal.h"
#include "support/qstringprint.h"
#include "support/scriptedpresenter.h"
#include "support/shortyears.h"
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

// The ways a text reaches the editor other than keys typed one by one.
enum class Way { CtrlV, ShiftInsert, MenuPaste, Drop };

const char* nameOf(Way w) {
  switch (w) {
    case Way::CtrlV: return "Ctrl+V";
    case Way::ShiftInsert: return "Shift+Insert";
    case Way::MenuPaste: return "context menu paste";
    case Way::Drop: return "drop";
  }
  return "";
}

// The context menu's paste item clicked, as a user does; false when the menu
// had no enabled paste item (it is then closed).
bool pasteFromMenu(DateEdit* e) {
  bool clicked = false;
  QTimer::singleShot(0, [&clicked] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    const QString keys = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction* a : menu->actions()) {
      if (!a->text().endsWith(u'\t' + keys)) continue;
      if (a->isEnabled()) {
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        clicked = true;
      }
      break;
    }
    if (!clicked) menu->close();
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), e->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(e, &event);
  return clicked;
}

// Hands the text to the editor one way; false when the editor would not take
// a drop of it.
bool put(DateEdit* e, Way way, const QString& text) {
  if (way != Way::Drop) QGuiApplication::clipboard()->setText(text);
  switch (way) {
    case Way::CtrlV: QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier); return true;
    case Way::ShiftInsert: QTest::keyClick(e, Qt::Key_Insert, Qt::ShiftModifier); return true;
    case Way::MenuPaste: return pasteFromMenu(e);
    case Way::Drop: {
      QMimeData mime;
      mime.setText(text);
      const QPoint at = e->rect().center();
      QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
      QApplication::sendEvent(e, &enter);
      if (!enter.isAccepted()) return false;
      QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, {});
      QApplication::sendEvent(e, &drop);
      return drop.isAccepted();
    }
  }
  return false;
}

// A pasted or dropped text gives exactly the date typing it gives, or the
// editor's refusal; never a day the toolkit put in place of one that does not
// exist, and never nothing without a word.
TEST(DateEdit, PastedAndDroppedTextsAreReadAsTyped) {
  SET_TODAY_CLOCK([] { return QDate(2026, 12, 12); });
  const struct {
    const char* text;  // UTF-8
    QDate date;        // invalid: refused
    const char* refusal;
  } cases[] = {
      {"15.03.2023", QDate(2023, 3, 15), nullptr},
      {"15032023", QDate(2023, 3, 15), nullptr},
      {"150323", QDate(2023, 3, 15), nullptr},
      {"1.1.99", QDate(1999, 1, 1), nullptr},
      {"15.3", QDate(2026, 3, 15), nullptr},
      {"7/4/2025", QDate(2025, 4, 7), nullptr},
      {"29.02.2024", QDate(2024, 2, 29), nullptr},
      {"  15.03.2023\n", QDate(2023, 3, 15), nullptr},
      {"\t15.03.2023.\r\n", QDate(2023, 3, 15), nullptr},
      {"\xC2\xA0" "15.\xC2\xA0" "3.\xC2\xA0" "2023.\xC2\xA0", QDate(2023, 3, 15), nullptr},
      {"\xE2\x80\x8B" "15.03.2023", QDate(2023, 3, 15), nullptr},
      {"31.02.2023", QDate(), "Datum \"31.02.2023\" ne postoji!"},
      {"30.02.2024", QDate(), "Datum \"30.02.2024\" ne postoji!"},
      {"31.2.23", QDate(), "Datum \"31.2.23\" ne postoji!"},
      {"29.02.2100", QDate(), "Datum \"29.02.2100\" ne postoji!"},
      {"Datum: 10.12.2026", QDate(), "Datum \"Datum: 10.12.2026\" nije ispravno unet!"},
      {"15.03.2023\n16.03.2023", QDate(), "Datum \"15.03.2023 16.03.2023\" nije ispravno unet!"},
      {"15 03 2023", QDate(), "Datum \"15 03 2023\" nije ispravno unet!"},
      {"\xD9\xA1\xD9\xA5.03.2023", QDate(), "Datum \"\xD9\xA1\xD9\xA5.03.2023\" nije ispravno unet!"},
      {"2023-03-15", QDate(), "Datum \"2023-03-15\" nije ispravno unet!"},
      {" ", QDate(), "Datum \"\" nije ispravno unet!"},
  };
  QWidget top;
  auto* e = new DateEdit(&top);
  top.show();
  ScriptedPresenter boxes;
  for (const Way way : {Way::CtrlV, Way::ShiftInsert, Way::MenuPaste, Way::Drop}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(nameOf(way)) + ": " + c.text);
      boxes.shown.clear();
      e->setDate(kShown);
      e->setCurrentSection(QDateTimeEdit::DaySection);
      ASSERT_TRUE(put(e, way, QString::fromUtf8(c.text)));
      expectTyped(TypedDate{c.text, c.date, c.refusal}, e->date(), kShown, boxes);
      EXPECT_FALSE(e->typing());
      EXPECT_EQ(e->text(), e->date().toString("dd.MM.yyyy"));
    }
  }
  // A paste ends the keys typed before it, as the rest of the date.
  boxes.shown.clear();
  e->setDate(kShown);
  e->setCurrentSection(QDateTimeEdit::DaySection);
  QTest::keyClicks(e, "15.");
  ASSERT_TRUE(put(e, Way::CtrlV, "03.2023"));
  EXPECT_EQ(e->date(), QDate(2023, 3, 15));
  // A whole date pasted with the cursor in the year section is that date.
  e->setCurrentSection(QDateTimeEdit::YearSection);
  ASSERT_TRUE(put(e, Way::CtrlV, "01022025"));
  EXPECT_EQ(e->date(), QDate(2025, 2, 1));
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join('|').toStdString();
  SET_TODAY_CLOCK(nullptr);
}

// Text an input method commits at once that is not only digits and
// separators (its clipboard, say) is read as a paste, never dropped unsaid;
// keys typed before it are the start of the date.
TEST(DateEdit, TextAnInputMethodCommitsAtOnceIsReadAsAPaste) {
  SET_TODAY_CLOCK([] { return QDate(2026, 12, 12); });
  const struct {
    const char* typedFirst;
    const char* committed;  // UTF-8
    QDate date;             // invalid: refused
    const char* refusal;
    const char* preedit = "";  // the composition the same event starts
  } cases[] = {
      {"", "15.03.2023 ", QDate(2023, 3, 15), nullptr},
      {"", "15.03.2023", QDate(2023, 3, 15), nullptr, "1"},
      {"", "9.5.2024 ", QDate(2024, 5, 9), nullptr, "x"},
      {"", "Datum: 10.12.2026", QDate(), "Datum \"Datum: 10.12.2026\" nije ispravno unet!", "d"},
      {"", " 1.1.99\n", QDate(1999, 1, 1), nullptr},
      {"", "\xE2\x80\x8B" "7.4.2025\t", QDate(2025, 4, 7), nullptr},
      {"15.", "03.2023\r\n", QDate(2023, 3, 15), nullptr},
      {"", "31.02.2023 ", QDate(), "Datum \"31.02.2023\" ne postoji!"},
      {"", "\t30.02.2024", QDate(), "Datum \"30.02.2024\" ne postoji!"},
      {"", "Datum: 10.12.2026", QDate(), "Datum \"Datum: 10.12.2026\" nije ispravno unet!"},
  };
  QWidget top;
  auto* e = new DateEdit(&top);
  top.show();
  ScriptedPresenter boxes;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typedFirst) + " then " + c.committed + " with preedit " + c.preedit);
    boxes.shown.clear();
    e->setDate(kShown);
    e->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(e, c.typedFirst);
    QInputMethodEvent im(QString::fromUtf8(c.preedit), {});
    im.setCommitString(QString::fromUtf8(c.committed));
    QApplication::sendEvent(e, &im);
    expectTyped(TypedDate{c.committed, c.date, c.refusal}, e->date(), kShown, boxes);
    EXPECT_FALSE(e->typing());
    EXPECT_EQ(e->text(), e->date().toString("dd.MM.yyyy"));
  }
  SET_TODAY_CLOCK(nullptr);
}

// With nothing to paste the menu offers no paste, and the keys and a drop
// name the empty text; a read-only editor takes no paste and no drop.
TEST(DateEdit, EmptyPastesAndReadOnlyEditorsChangeNothingSilently) {
  QWidget top;
  auto* e = new DateEdit(&top);
  top.show();
  ScriptedPresenter boxes;
  e->setDate(kShown);
  QGuiApplication::clipboard()->clear();
  EXPECT_FALSE(pasteFromMenu(e)) << "paste is offered with nothing to paste";
  EXPECT_TRUE(boxes.shown.isEmpty());
  for (const Way way : {Way::CtrlV, Way::Drop}) {
    SCOPED_TRACE(nameOf(way));
    boxes.shown.clear();
    ASSERT_TRUE(put(e, way, QString()));
    expectTyped(TypedDate{"", QDate(), "Datum \"\" nije ispravno unet!"}, e->date(), kShown, boxes);
  }

  e->setReadOnly(true);
  boxes.shown.clear();
  for (const Way way : {Way::CtrlV, Way::ShiftInsert, Way::MenuPaste, Way::Drop}) {
    SCOPED_TRACE(nameOf(way));
    const bool taken = put(e, way, QStringLiteral("15.03.2023"));
    EXPECT_FALSE(taken && (way == Way::MenuPaste || way == Way::Drop)) << "offered to a read-only editor";
    EXPECT_EQ(e->date(), kShown);
  }
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join('|').toStdString();

  // Where the platform has no selection to paste, a middle click pastes nothing.
  e->setReadOnly(false);
  if (!QGuiApplication::clipboard()->supportsSelection()) {
    QGuiApplication::clipboard()->setText(QStringLiteral("15.03.2023"));
    QTest::mouseClick(e->findChild<QLineEdit*>(), Qt::MiddleButton);
    EXPECT_EQ(e->date(), kShown);
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join('|').toStdString();
  }
}

// Where the cursor is in the editor.
enum class From { Day, Month, Year, AllSelected, ClickInMonth, AfterATakenDate };

void placeCursor(DateEdit* e, From from) {
  e->setDate(kShown);
  switch (from) {
    case From::Day: e->setCurrentSection(QDateTimeEdit::DaySection); break;
    case From::Month: e->setCurrentSection(QDateTimeEdit::MonthSection); break;
    case From::Year: e->setCurrentSection(QDateTimeEdit::YearSection); break;
    case From::AllSelected: e->selectAll(); break;
    case From::ClickInMonth: {
      // A click between the month's digits.
      QLineEdit* line = e->findChild<QLineEdit*>();
      int x = 0;
      while (x < line->width() && line->cursorPositionAt(QPoint(x, line->height() / 2)) < 4) ++x;
      QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(x, line->height() / 2));
      break;
    }
    case From::AfterATakenDate:
      e->setCurrentSection(QDateTimeEdit::DaySection);
      QTest::keyClicks(e, "01.02.2025");
      e->setDate(kShown);
      break;
  }
}

// A whole date typed gives that date wherever the cursor was; keys for the
// section the cursor is in still set that section alone.
TEST(DateEdit, AWholeDateTypedFromAnySectionIsThatDate) {
  SET_TODAY_CLOCK([] { return QDate(2026, 12, 12); });
  QWidget top;
  auto* e = new DateEdit(&top);
  top.show();
  top.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&top));
  e->setFocus();
  ScriptedPresenter boxes;
  const struct {
    const char* keys;
    QDate date;
  } whole[] = {{"15032023", QDate(2023, 3, 15)}, {"15.03.2023", QDate(2023, 3, 15)},
               {"5.3.2023", QDate(2023, 3, 5)},  {"20122024", QDate(2024, 12, 20)},
               {"01022025", QDate(2025, 2, 1)},  {"150323", QDate(2023, 3, 15)},
               {"1.1.99", QDate(1999, 1, 1)},    {"31122024", QDate(2024, 12, 31)}};
  for (const From from : {From::Day, From::Month, From::Year, From::AllSelected, From::ClickInMonth,
                          From::AfterATakenDate}) {
    for (const auto& c : whole) {
      SCOPED_TRACE(std::string(c.keys) + " from place " + std::to_string(int(from)));
      boxes.shown.clear();
      placeCursor(e, from);
      QTest::keyClicks(e, c.keys);
      QTest::keyClick(e, Qt::Key_Tab);
      e->setFocus();
      EXPECT_EQ(e->date(), c.date);
      EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join('|').toStdString();
    }
  }
  // The same keys with Shift held for each (a layout whose digits need it),
  // and committed by an input method.
  for (const auto& c : whole) {
    SCOPED_TRACE(std::string(c.keys) + " with Shift, then from an input method");
    boxes.shown.clear();
    placeCursor(e, From::AfterATakenDate);
    for (const char* k = c.keys; *k; ++k) QTest::keyClick(e, *k, Qt::ShiftModifier);
    QTest::keyClick(e, Qt::Key_Tab);
    e->setFocus();
    EXPECT_EQ(e->date(), c.date);
    placeCursor(e, From::AfterATakenDate);
    QInputMethodEvent im;
    im.setCommitString(QString::fromLatin1(c.keys));
    QApplication::sendEvent(e, &im);
    QTest::keyClick(e, Qt::Key_Tab);
    e->setFocus();
    EXPECT_EQ(e->date(), c.date);
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join('|').toStdString();
  }
  const struct {
    From from;
    const char* keys;
    QDate date;
  } sections[] = {{From::Year, "2024", QDate(2024, 12, 1)}, {From::Year, "2012", QDate(2012, 12, 1)},
                  {From::Year, "99", QDate(1999, 12, 1)},   {From::Month, "3.2025", QDate(2025, 3, 1)},
                  {From::Month, "06", QDate(2026, 6, 1)},    {From::ClickInMonth, "7", QDate(2026, 7, 1)}};
  for (const auto& c : sections) {
    SCOPED_TRACE(std::string(c.keys) + " from place " + std::to_string(int(c.from)));
    boxes.shown.clear();
    placeCursor(e, c.from);
    QTest::keyClicks(e, c.keys);
    QTest::keyClick(e, Qt::Key_Tab);
    e->setFocus();
    EXPECT_EQ(e->date(), c.date);
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join('|').toStdString();
  }
  SET_TODAY_CLOCK(nullptr);
}

// A click in the text takes the keys typed, and keys typed after it show as
// typed in a focused editor, where the spin box would read them its own way.
TEST(DateEdit, AClickInTheTextTakesTheTyping) {
  SET_TODAY_CLOCK([] { return QDate(2026, 12, 12); });
  QWidget top;
  auto* e = new DateEdit(&top);
  top.show();
  top.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&top));
  e->setFocus();
  ScriptedPresenter boxes;
  QLineEdit* line = e->findChild<QLineEdit*>();
  const QPoint start(2, line->height() / 2);
  for (const auto& [keys, date] : {std::pair{"15.3", QDate(2026, 3, 15)}, std::pair{"31.4", kShown}}) {
    SCOPED_TRACE(keys);
    boxes.shown.clear();
    e->setDate(kShown);
    e->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(e, keys);
    EXPECT_EQ(e->text(), keys);
    QTest::mouseClick(line, Qt::LeftButton, {}, start);
    EXPECT_FALSE(e->typing());
    EXPECT_EQ(e->date(), date);
    EXPECT_EQ(boxes.shown.size(), date == kShown ? 1 : 0);
  }
  QTest::mouseClick(line, Qt::LeftButton, {}, start);
  QTest::keyClicks(e, "2");
  EXPECT_EQ(e->text(), "2") << "the key typed shows";
  QTest::keyClick(e, Qt::Key_Tab);
  EXPECT_EQ(e->date(), QDate(2026, 12, 2));
  SET_TODAY_CLOCK(nullptr);
}

// A short year typed or pasted falls where the epoch says.
TEST(DateEdit, ShortYearsFollowTheEpoch) {
  QWidget top;
  auto* e = new DateEdit(&top);
  top.show();
  ScriptedPresenter boxes;
  forEveryShortYear([&](const ShortYear& c) {
    const QString yy = QString::fromLatin1(c.shortYear);
    e->setDate(kShown);
    typeDate(e, "15.3." + yy);
    EXPECT_EQ(e->date(), QDate(c.year, 3, 15));
    e->setDate(kShown);
    e->setCurrentSection(QDateTimeEdit::DaySection);
    ASSERT_TRUE(put(e, Way::CtrlV, "1503" + yy));
    EXPECT_EQ(e->date(), QDate(c.year, 3, 15));
  });
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join('|').toStdString();
}

// At a larger font the editor still asks for room for the whole date.
TEST(DateEdit, TheWholeDateShowsAtALargerFont) {
  QWidget top;
  auto* e = new DateEdit(&top);
  QFont f = e->font();
  f.setPointSize(14);
  e->setFont(f);
  e->setDate(QDate(2028, 8, 28));
  e->resize(e->minimumSizeHint());
  top.show();
  const QLineEdit* line = e->findChild<QLineEdit*>();
  EXPECT_GE(line->width(), line->fontMetrics().horizontalAdvance(e->text())) << "the editor cuts its date";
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
