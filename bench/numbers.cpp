// Number reading and picture formatting over 1,000,000 mixed values, in ns
// per call, beside a plain strtod over the same strings. RESULT ratio:
// INTELI_VAL over strtod.
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "common/numbers.h"

using namespace korvan;

namespace {

constexpr int kCount = 1000000;

// Runs f once and divides the whole span by kCount, so f must make exactly kCount calls: 25 ms
// over 1,000,000 calls gives 25.0 ns.
template <typename F>
double nsPerCall(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(t1 - t0).count() / kCount;
}

}  // namespace

int main() {
  // A fixed seed gives the same values, and so the same strings, on every run.
  std::mt19937_64 rng(20221214);
  std::uniform_real_distribution<double> amount(-1e7, 1e7);
  std::vector<double> values(kCount);
  std::vector<QString> texts(kCount);
  std::vector<std::string> plain(kCount);
  const QString pictures[] = {"@E 999,999,999,999.99", "@E 999.99", "9999999999.999", "@EZ 9,999,999.99"};
  for (int i = 0; i < kCount; ++i) {
    double v = amount(rng);
    // Every 7th value is cut to a whole number and every 11th is divided by 1e5; a multiple of 77
    // gets both.
    if (i % 7 == 0) v = static_cast<double>(static_cast<long long>(v));  // whole numbers
    if (i % 11 == 0) v /= 1e5;                                          // small ones
    values[i] = v;
    // Dot decimals with two places, which strtod reads in the C locale that the program never
    // changes.
    plain[i] = QString::number(v, 'f', 2).toStdString();
    // The four written forms take turns by i % 4; the TRANSFORM loop below picks its picture by
    // the same i % 4.
    switch (i % 4) {
      case 0: texts[i] = TRANSFORM(v, "@E 999,999,999,999.99").trimmed(); break;  // 1.234,56
      case 1: texts[i] = TRANSFORM(v, "999,999,999,999.99").trimmed(); break;     // 1,234.56
      case 2: texts[i] = QString::number(v, 'f', 2).replace('.', ','); break;     // 1234,56
      default: texts[i] = QString::number(v, 'f', 3); break;                      // 1234.567
    }
  }

  // Each loop stores its sum into the volatile sink, so the calls cannot be dropped as unused.
  volatile double sink = 0;
  const double tStrtod = nsPerCall([&] {
    double s = 0;
    for (int i = 0; i < kCount; ++i) s += std::strtod(plain[i].c_str(), nullptr);
    sink = s;
  });
  const double tInteli = nsPerCall([&] {
    double s = 0;
    for (int i = 0; i < kCount; ++i) s += INTELI_VAL(texts[i]);
    sink = s;
  });
  // The lengths are summed and printed for the same reason.
  qsizetype total = 0;
  const double tTransform = nsPerCall([&] {
    for (int i = 0; i < kCount; ++i) total += TRANSFORM(values[i], pictures[i % 4]).size();
  });
  const double tRound = nsPerCall([&] {
    double s = 0;
    for (int i = 0; i < kCount; ++i) s += ROUND(values[i], 2);
    sink = s;
  });
  (void)sink;

  std::printf("values: %d mixed (1.234,56 / 1,234.56 / 1234,56 / 1234.567)\n", kCount);
  std::printf("strtod (reference): %7.1f ns per call\n", tStrtod);
  std::printf("INTELI_VAL:         %7.1f ns per call\n", tInteli);
  std::printf("TRANSFORM:          %7.1f ns per call (%lld characters)\n", tTransform,
              static_cast<long long>(total));
  std::printf("ROUND:              %7.1f ns per call\n", tRound);
  std::printf("RESULT strtod_ns %.1f\n", tStrtod);
  std::printf("RESULT inteli_val_ns %.1f\n", tInteli);
  std::printf("RESULT transform_ns %.1f\n", tTransform);
  std::printf("RESULT round_ns %.1f\n", tRound);
  // For example, 40 ns over 20 ns prints 2.00.
  std::printf("RESULT ratio %.2f\n", tStrtod > 0 ? tInteli / tStrtod : 0.0);
  return 0;
}
