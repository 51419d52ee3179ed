#include "progress_line.h"

#include <gtest/gtest.h>

namespace velmora {

namespace {

TEST(ProgressLineTest, FiguresAreWrittenTheFrenchWay) {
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
    EXPECT_EQ(ProgressLine(c.done, c.total, c.seconds, 80), c.line);
  }
}

// A narrow terminal: whole fields give way, the speed first, then the
// sizes; a figure is never cut.
TEST(ProgressLineTest, ANarrowLineKeepsWholeFieldsOnly) {
  constexpr std::uint64_t kMiB = 1024 * 1024;
  const std::uint64_t done = 2010 * kMiB + kMiB * 4 / 10;
  const std::uint64_t total = 10000 * kMiB;
  const struct {
    std::size_t room;
    std::uint64_t total;
    const char* line;
  } cases[] = {
      {79, total, "Progression : 20 % - 2010,4 Mo sur 10000,0 Mo - 201,0 Mo/s"},
      {58, total, "Progression : 20 % - 2010,4 Mo sur 10000,0 Mo - 201,0 Mo/s"},
      {57, total, "Progression : 20 % - 2010,4 Mo sur 10000,0 Mo"},
      {45, total, "Progression : 20 % - 2010,4 Mo sur 10000,0 Mo"},
      {44, total, "Progression : 20 %"},
      // A terminal of 40, 32, 25 and 20 columns, one to spare.
      {39, total, "Progression : 20 %"},
      {31, total, "Progression : 20 %"},
      {24, total, "Progression : 20 %"},
      {19, total, "Progression : 20 %"},
      {18, total, "Progression : 20 %"},
      {17, total, "20 %"},
      {3, total, ""},
      {39, 0, "Progression : 2010,4 Mo - 201,0 Mo/s"},
      {35, 0, "Progression : 2010,4 Mo"},
      {22, 0, "2010,4 Mo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.room);
    const std::string line = ProgressLine(done, c.total, 10.0, c.room);
    EXPECT_EQ(line, c.line);
    EXPECT_LE(line.size(), c.room);
  }
}

}  // namespace

}  // namespace velmora
