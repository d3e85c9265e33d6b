#pragma once
// Two-digit years against the epoch, one table for every reader of date text:
// a short year falls in the hundred years that begin 90 years before the
// current year. Each case holds today's date (which sets the epoch) and the
// year a short year then stands for.
#include <QDate>
#include <QList>
#include <QString>
#include <gtest/gtest.h>

#include "common/dates.h"

namespace korvan::test {

struct ShortYear {
  QDate today;
  const char* shortYear;
  int year;
};

inline const QList<ShortYear>& shortYears() {
  static const QDate y2026(2026, 12, 12), y2095(2095, 3, 1);  // epochs 1936 and 2005
  static const QList<ShortYear> cases = {
      {y2026, "99", 1999}, {y2026, "36", 1936}, {y2026, "35", 2035}, {y2026, "26", 2026},
      {y2026, "00", 2000}, {y2026, "05", 2005}, {y2095, "99", 2099}, {y2095, "05", 2005},
      {y2095, "04", 2104}, {y2095, "00", 2100}, {y2095, "36", 2036},
  };
  return cases;
}

// Runs `check` for every case with today's clock set to the case's date and
// the epoch following it; the clock is put back afterwards.
template <typename Check>
void forEveryShortYear(Check check) {
  for (const ShortYear& c : shortYears()) {
    SCOPED_TRACE(QString("%1 on %2").arg(QString::fromLatin1(c.shortYear), c.today.toString("dd.MM.yyyy")).toStdString());
    const QDate today = c.today;
    SET_TODAY_CLOCK([today] { return today; });
    SET_EPOCH(0);
    check(c);
  }
  SET_TODAY_CLOCK({});
}

}  // namespace korvan::test
