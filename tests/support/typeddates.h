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

}  // namespace korvan::test
