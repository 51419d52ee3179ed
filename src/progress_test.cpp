#include "progress.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressTest, FiguresAreWrittenTheFrenchWay) {
  constexpr std::uint64_t kMiB = 1024 * 1024;
  const struct {
    std::uint64_t done, total;
    double seconds;
    const char* line;
  } cases[] = {
      {83 * kMiB + kMiB / 2, 300 * kMiB, 11.5,
       "Progression : 27 % - 83,5 Mo sur 300,0 Mo - 7,3 Mo/s"},
      {0, 256 * kMiB, 1.0,
       "Progression : 0 % - 0,0 Mo sur 256,0 Mo - 0,0 Mo/s"},
      {256 * kMiB, 256 * kMiB, 0.25,
       "Progression : 100 % - 256,0 Mo sur 256,0 Mo - 1024,0 Mo/s"},
      // More written than the size the source had when it was opened.
      {3 * kMiB, 2 * kMiB, 1.0,
       "Progression : 100 % - 3,0 Mo sur 2,0 Mo - 3,0 Mo/s"},
      // A source of unknown size (a pipe).
      {3 * kMiB / 2, 0, 2.0, "Progression : 1,5 Mo - 0,8 Mo/s"},
      // No time elapsed yet: no rate to divide out.
      {kMiB, 0, 0.0, "Progression : 1,0 Mo - 0,0 Mo/s"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProgressLine(c.done, c.total, c.seconds), c.line);
  }
}

}  // namespace
