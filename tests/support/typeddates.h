#pragma once
// Dates as users type them into a date editor, one table for every editor of
// the program. Each case is typed from the day section on and ended with Tab;
// a case without a date is refused: the editor keeps its date and a box names
// the text as typed.
#include <QDate>
#include <QDateTimeEdit>
#include <QList>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

#include "support/scriptedpresenter.h"

namespace korvan::test {

struct TypedDate {
  const char* keys;
  QDate date;          // invalid: refused
  const char* refusal;  // the start of the box's text when refused
};

inline const QList<TypedDate>& typedDates() {
  static const QList<TypedDate> cases = {
      {"15.03.2023", QDate(2023, 3, 15), nullptr},
      {"30.03.2023", QDate(2023, 3, 30), nullptr},
      {"5.3.2023", QDate(2023, 3, 5), nullptr},
      {"05.03.2023", QDate(2023, 3, 5), nullptr},
      {"15032023", QDate(2023, 3, 15), nullptr},
      {"1.12.2024", QDate(2024, 12, 1), nullptr},
      {"29.02.2024", QDate(2024, 2, 29), nullptr},
      {"15.3.23", QDate(2023, 3, 15), nullptr},
      {"150323", QDate(2023, 3, 15), nullptr},
      {"7/4/2025", QDate(2025, 4, 7), nullptr},
      {"31.02.2023", QDate(), "Datum \"31.02.2023\" ne postoji!"},
      {"29.02.2023", QDate(), "Datum \"29.02.2023\" ne postoji!"},
      {"15.13.2023", QDate(), "Datum \"15.13.2023\" ne postoji!"},
      {"15.03.202", QDate(), "Datum \"15.03.202\" nije ispravno unet!"},
  };
  return cases;
}

// Types the keys into the editor from its day section, as after Tab into it,
// and ends them with Tab.
inline void typeDate(QDateTimeEdit* editor, const QString& keys) {
  editor->setCurrentSection(QDateTimeEdit::DaySection);
  QTest::keyClicks(editor, keys);
  QTest::keyClick(editor, Qt::Key_Tab);
}

// The outcome of a case typed into an editor that showed `shown` (got: the
// date read back): the date typed and no box; or, refused, the date shown and
// one box that starts with the refusal and names the date kept.
inline void expectTyped(const TypedDate& c, const QDate& got, const QDate& shown, const ScriptedPresenter& boxes) {
  if (c.date.isValid()) {
    EXPECT_EQ(got, c.date);
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join('|').toStdString();
    return;
  }
  EXPECT_EQ(got, shown) << "a refused date leaves the one shown";
  ASSERT_EQ(boxes.shown.size(), 1);
  const QString text = boxes.texts()[0];
  EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.refusal))) << text.toStdString();
  EXPECT_TRUE(text.endsWith("Ostaje " + shown.toString("dd.MM.yyyy") + ".")) << text.toStdString();
}

// Every case typed into the editor, each from the date `shown`.
inline void typeEveryCase(QDateTimeEdit* editor, ScriptedPresenter& boxes, const QDate& shown = QDate(2026, 12, 1)) {
  for (const TypedDate& c : typedDates()) {
    SCOPED_TRACE(c.keys);
    boxes.shown.clear();
    editor->setDate(shown);
    typeDate(editor, QString::fromLatin1(c.keys));
    expectTyped(c, editor->date(), shown, boxes);
  }
}

}  // namespace korvan::test
