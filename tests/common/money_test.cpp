/*
 * Tests ROUND, DIV0 and a few TRANSFORM outputs against exact expected doubles. The parameterized
 * suites share one check: rounding matches the written decimal digits, halves go away from zero,
 * and a zero result is never negative. A seeded random sweep builds decimal texts one digit past a
 * tie, keeps only those a double reads back exactly, and derives each expected value by integer
 * arithmetic on the digits. The last tests cover magnitude limits, non-finite input and a zero
 * divisor.
 */
#include "common/money.h"

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <gtest/gtest.h>

#include "common/picture.h"

using namespace korvan;

namespace {

// One case: the input, the decimal places to keep (negative counts places left of the point), and
// the exact result expected.
struct RoundCase {
  double value;
  int decimals;
  double expected;
};

class Rounding : public ::testing::TestWithParam<RoundCase> {};

TEST_P(Rounding, HalfAwayFromZeroOnTheDecimalValue) {
  const RoundCase& c = GetParam();
  const double r = ROUND(c.value, c.decimals);
  EXPECT_EQ(r, c.expected) << c.value << " to " << c.decimals;
  // A signed zero compares equal to 0, so the sign bit is checked separately.
  EXPECT_FALSE(std::signbit(r) && r == 0) << "negative zero from " << c.value;
}

// Several literals here, such as 1.005 and 2.675, are stored as doubles slightly below the written
// tie, yet the expected result rounds the written digit up; negative decimals round to tens or
// hundreds, so 1250 with -2 gives 1300.
INSTANTIATE_TEST_SUITE_P(Ties, Rounding, ::testing::Values(
    RoundCase{1.005, 2, 1.01}, RoundCase{2 * 10.005, 2, 20.01}, RoundCase{-2.5, 0, -3},
    RoundCase{2.5, 0, 3}, RoundCase{0.5, 0, 1}, RoundCase{-0.5, 0, -1},
    RoundCase{1.015, 2, 1.02}, RoundCase{1.025, 2, 1.03}, RoundCase{2.675, 2, 2.68},
    RoundCase{-2.675, 2, -2.68}, RoundCase{0.285, 2, 0.29}, RoundCase{1.0049999, 2, 1},
    RoundCase{8.345, 2, 8.35}, RoundCase{0.1 + 0.2, 1, 0.3}, RoundCase{1.1 * 1.1, 2, 1.21},
    RoundCase{1234567.125, 2, 1234567.13}, RoundCase{99999999999.995, 2, 100000000000.0},
    RoundCase{0.0005, 3, 0.001}, RoundCase{1.00005, 4, 1.0001},
    RoundCase{3 * 1.115, 2, 3.35}, RoundCase{100 * 1.2 * 0.2, 2, 24},
    RoundCase{1250, -2, 1300}, RoundCase{-1250, -2, -1300}, RoundCase{1249.9, -2, 1200}));

// Fifteen or more digits kept: the digit that decides lies past the 15th.
INSTANTIATE_TEST_SUITE_P(LongValues, Rounding, ::testing::Values(
    RoundCase{123456789012344.5, 0, 123456789012345}, RoundCase{-123456789012344.5, 0, -123456789012345},
    RoundCase{123456789012345.5, 0, 123456789012346}, RoundCase{123456789012344.4, 0, 123456789012344},
    RoundCase{3681782045719.925, 2, 3681782045719.93}, RoundCase{-3681782045719.925, 2, -3681782045719.93},
    RoundCase{3681782045719.915, 2, 3681782045719.92}, RoundCase{3681782045719.924, 2, 3681782045719.92},
    RoundCase{12345678901.23445, 4, 12345678901.2345}, RoundCase{999999999999999.5, 0, 1e15},
    RoundCase{99999999999999.95, 1, 1e14}, RoundCase{-999999999999999.5, 0, -1e15},
    RoundCase{1000000000000000.5, 0, 1000000000000001}, RoundCase{4503599627370495.5, 0, 4503599627370496},
    RoundCase{-2251799813685246.5, 0, -2251799813685247}, RoundCase{1234567890123.4445, 3, 1234567890123.445},
    RoundCase{1234567890123.4435, 3, 1234567890123.444}));

// Each of these rounds to zero from a negative or tiny input and must come back as +0, which the
// signbit check above enforces.
INSTANTIATE_TEST_SUITE_P(Zero, Rounding, ::testing::Values(
    RoundCase{-0.004, 2, 0}, RoundCase{-0.0, 2, 0}, RoundCase{-0.4, 0, 0},
    RoundCase{0.004, 2, 0}, RoundCase{-1e-12, 4, 0}));

// Values written with one digit past the 15 or 16 kept, both signs: each
// rounds as its decimal text does. A text that the nearest double does not
// read back as (past about 16 digits) names no value of its own and is left out.
TEST(Rounding, EveryDigitPastFifteenKeptRoundsAsWritten) {
  // A fixed seed makes the sweep repeat the same values on every run.
  std::mt19937_64 random(41);
  int checked = 0;
  for (int keep = 15; keep <= 16; ++keep) {
    for (int decimals = 0; decimals <= 4; ++decimals) {
      for (int i = 0; i < 400; ++i) {
        // The first digit is never 0, so stoull and to_string later keep the same digit count.
        std::string digits(1, char('1' + random() % 9));
        while (int(digits.size()) < keep) digits += char('0' + random() % 10);
        // A last digit of 4, 5 or 6 falls below, on or above the tie.
        const char last = "456"[random() % 3];
        // Inserts a point before the last decimals digits; with zero decimals the text is
        // unchanged.
        const auto withPoint = [](const std::string& d, int decimals) {
          const size_t whole = d.size() - size_t(decimals);
          return decimals ? d.substr(0, whole) + "." + d.substr(whole) : d;
        };
        // One fraction digit more than is kept, e.g. keep 15 and decimals 2 gives 16 digits with 3
        // after the point.
        const std::string written = withPoint(digits + last, decimals + 1);
        const double value = std::stod(written);
        char shortest[64];
        const auto end = std::to_chars(shortest, shortest + sizeof shortest, value).ptr;
        // Skipped: texts that no double reproduces, and values whose scaled form reaches 2^52,
        // where a double's spacing is 1 and no half exists.
        if (std::string(shortest, end) != written || value * std::pow(10, decimals) >= 4503599627370496.0) continue;
        // Rounding on the integer digits: a last digit of 5 or 6 adds one, so "999" becomes "1000"
        // and withPoint still places the point from the right.
        const std::string roundedDigits = std::to_string(std::stoull(digits) + (last >= '5' ? 1 : 0));
        const double expected = std::stod(withPoint(roundedDigits, decimals));
        SCOPED_TRACE(written + " to " + std::to_string(decimals));
        EXPECT_EQ(ROUND(value, decimals), expected);
        EXPECT_EQ(ROUND(-value, decimals), -expected);
        ++checked;
      }
    }
  }
  // 2 keep widths × 5 decimal counts × 400 draws makes 4000 tries; more than half must pass the
  // filter.
  EXPECT_GT(checked, 2000) << "the sweep checked too few values";
}

TEST(Rounding, LargeAndNonFiniteValuesPassThrough) {
  EXPECT_EQ(ROUND(1e20, 2), 1e20);
  EXPECT_EQ(ROUND(123456789012345.0, 2), 123456789012345.0);
  // Whole values whose scaled form lies beyond a tie's tolerance but within
  // exact integers: read on their digits, never as 0.
  for (const auto& [value, decimals] : {std::pair{1e12, 3}, std::pair{1.5e12, 3}, std::pair{1e11, 4},
                                        std::pair{5e12, 2}, std::pair{-2e12, 3}})
    EXPECT_EQ(ROUND(value, decimals), value) << value << " " << decimals;
  // 1e12 needs 13 integer digits where the picture has 8, so it must overflow rather than blank as
  // a zero under Z.
  EXPECT_EQ(TRANSFORM(1e12, "@EZ 99999999.999"), "********,***") << "too large shows asterisks, not a blank";
  EXPECT_TRUE(std::isnan(ROUND(NAN, 2)));
  EXPECT_TRUE(std::isinf(ROUND(INFINITY, 2)));
}

// TRANSFORM drops the minus of a value that shows as zero even without an earlier ROUND; @E writes
// a decimal comma.
TEST(Rounding, NegativeZeroNeverShows) {
  EXPECT_EQ(TRANSFORM(ROUND(-0.004, 2), "@E 999,999.99"), "      0,00");
  EXPECT_EQ(TRANSFORM(-0.004, "@E 999,999.99"), "      0,00");
}

// Any zero divisor, including -0.0, yields 0 instead of infinity or NaN.
TEST(Division, ZeroDivisorGivesZero) {
  EXPECT_EQ(DIV0(10, 4), 2.5);
  EXPECT_EQ(DIV0(10, 0), 0);
  EXPECT_EQ(DIV0(-10, -0.0), 0);
  EXPECT_EQ(DIV0(0, 5), 0);
}

}  // namespace
