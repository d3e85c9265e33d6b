#include "common/money.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace korvan {
namespace detail {
namespace {

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Values below this hold every integer exactly.
constexpr double kExactLimit = 9007199254740992.0;  // 2^53

// The exponent of a scientific form "d.ddde+XX" of len characters (not
// terminated) and where its mantissa ends.
int exponentOf(const char* buf, int len, const char** mantissaEnd) {
  const char* end = buf + len;
  const char* e = std::find(buf, end, 'e');
  *mantissaEnd = e;
  if (e == end) return 0;
  const char* p = e + 1;
  if (p < end && *p == '+') ++p;
  int exp10 = 0;
  std::from_chars(p, end, exp10);
  return exp10;
}

// Decimal rounding of a value whose scaled form lies next to a tie: decided on
// its decimal digits, never on the binary approximation. While fewer than 15
// digits are kept, its first 15 significant digits decide (what arithmetic
// leaves past them is noise: 2 * 10.005 is 20.009999999999998). Where 15 or
// more are kept, the digit that decides lies past the 15th, so the shortest
// form that reads back as the value decides: 123456789012344.5 rounds up. The
// scaled value is below 2^52, so at most 16 digits are kept.
std::uint64_t roundOnDigits(double a, int decimals) {
  char buf[64];
  int len = std::snprintf(buf, sizeof buf, "%.14e", a);
  const char* e = nullptr;
  int exp10 = exponentOf(buf, len, &e);
  if (exp10 + 1 + decimals >= 15) {
    const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
    len = static_cast<int>(r.ptr - buf);
    exp10 = exponentOf(buf, len, &e);
  }
  char digits[32];
  int n = 0;
  for (const char* p = buf; p < e && n < 32; ++p)
    if (*p >= '0' && *p <= '9') digits[n++] = *p;
  const int keep = exp10 + 1 + decimals;
  if (keep < 0 || keep > 19) return 0;
  std::uint64_t m = 0;
  for (int i = 0; i < keep; ++i) m = m * 10 + (i < n ? digits[i] - '0' : 0);
  if (keep < n && digits[keep] >= '5') ++m;
  return m;
}

}  // namespace

double pow10(int n) { return kPow10[n]; }

bool roundScaled(double value, int decimals, std::uint64_t& magnitude) {
  if (!std::isfinite(value) || decimals < 0 || decimals > 22) return false;
  const double a = std::fabs(value);
  const double x = a * kPow10[decimals];
  if (x >= kExactLimit / 2) return false;
  const double fl = std::floor(x);
  const double frac = x - fl;
  // The product carries at most a few units of its last place of error; only
  // a value that close to a tie needs its decimal digits looked at.
  const double tolerance = x * 1e-15 + 1e-9;
  if (std::fabs(frac - 0.5) > tolerance) {
    magnitude = static_cast<std::uint64_t>(fl) + (frac > 0.5 ? 1 : 0);
    return true;
  }
  magnitude = roundOnDigits(a, decimals);
  return true;
}

}  // namespace detail

namespace {

// A value whose scaled form is too large for an exact integer (or with more
// decimals than that form allows): rounded half away from zero on its
// shortest decimal form, and read back as the nearest double.
double roundOnShortestForm(double value, int decimals) {
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf - 2, std::fabs(value), std::chars_format::fixed);
  if (r.ec != std::errc()) return value;
  char* end = r.ptr;
  char* dot = std::find(buf, end, '.');
  if (dot == end || end - dot - 1 <= decimals) return value;  // nothing below the decimals
  const bool up = dot[1 + decimals] >= '5';
  end = decimals > 0 ? dot + 1 + decimals : dot;
  if (up) {
    // Carry from the last kept digit leftwards; a carry out of the first
    // digit adds a leading 1.
    char* p = end - 1;
    for (; p >= buf; --p) {
      if (*p == '.') continue;
      if (*p != '9') {
        ++*p;
        break;
      }
      *p = '0';
    }
    if (p < buf) {
      std::memmove(buf + 1, buf, size_t(end - buf));
      buf[0] = '1';
      ++end;
    }
  }
  double rounded = 0;
  std::from_chars(buf, end, rounded);
  if (rounded == 0) return 0.0;
  return value < 0 ? -rounded : rounded;
}

}  // namespace

double ROUND(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  if (decimals < 0) {
    if (decimals < -22) return 0.0;
    const double scale = detail::pow10(-decimals);
    const double r = ROUND(value / scale, 0) * scale;
    return r == 0 ? 0.0 : r;
  }
  std::uint64_t m = 0;
  if (!detail::roundScaled(value, decimals, m)) return roundOnShortestForm(value, decimals);
  if (m == 0) return 0.0;
  const double r = static_cast<double>(m) / detail::pow10(decimals);
  return value < 0 ? -r : r;
}

double DIV0(double a, double b) { return b == 0 ? 0.0 : a / b; }

}  // namespace korvan
