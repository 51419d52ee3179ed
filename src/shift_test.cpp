/*
 * Checks the byte shift against written-out vectors, then over many lengths, starts and shifts
 * against the table Wheel gives for a shift. The key's reduction and the inverse shift have their
 * own tests; the inverse is checked through two tables, without ShiftBytes.
 */
#include "shift.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <numeric>
#include <vector>

#include "test_files.h"

namespace velmora {

namespace {

using test_files::Wheel;

TEST(ShiftBytes, FixedVectors) {
  const struct {
    std::vector<unsigned char> plain;
    unsigned char shift;
    std::vector<unsigned char> shifted;
  } cases[] = {
      // The file format's worked example with k = 3, and with k = 255.
      {{0x00, 0x41, 0x0D, 0xFF}, 3, {0x03, 0x44, 0x10, 0x02}},
      {{0x00, 0x41, 0x0D, 0xFF}, 255, {0xFF, 0x40, 0x0C, 0xFE}},
      {{0x61, 0x62, 0x63}, 1, {0x62, 0x63, 0x64}},
      {{0x1A, 0x0D, 0x0A}, 0, {0x1A, 0x0D, 0x0A}},
      {{0x80, 0x7F}, 128, {0x00, 0xFF}},
  };
  for (const auto& c : cases) {
    std::vector<unsigned char> data = c.plain;
    ShiftBytes(data.data(), data.size(), c.shift);
    // The braces make the shift an int, so that a failure prints a number and not a character.
    EXPECT_EQ(data, c.shifted) << "shift " << int{c.shift};
  }
}

TEST(ShiftBytes, TurnsEveryByteAsTheWheelDoes) {
  // Lengths around the vector widths and a page, from starts that are not
  // aligned, so that every tail of a vectorised loop is visited; shifts
  // that wrap and that do not.
  const std::size_t lengths[] = {0,  1,  15,  16,  17,  31,   32,   33,  63,
                                 64, 65, 127, 255, 257, 4095, 4096, 4097};
  // Room for the furthest range: start 3 plus length 4097 ends at 4100, within 4160.
  std::vector<unsigned char> original(4096 + 64);
  for (std::size_t i = 0; i < original.size(); ++i) {
    // As 131 is odd, 256 bytes in a row take every value once.
    original[i] = static_cast<unsigned char>(i * 131 + 7);
  }
  for (int s : {0, 1, 127, 128, 255}) {
    const auto shift = static_cast<unsigned char>(s);
    const auto wheel = Wheel(shift);
    for (std::size_t length : lengths) {
      for (std::size_t offset : {0, 1, 3}) {
        std::vector<unsigned char> data = original;
        std::vector<unsigned char> want = original;
        for (std::size_t i = offset; i < offset + length; ++i) {
          want[i] = wheel[original[i]];
        }
        ShiftBytes(data.data() + offset, length, shift);
        // The whole buffers are compared, so a write before the offset or past the length fails
        // too.
        ASSERT_TRUE(data == want)
            << "shift " << s << ", length " << length << ", offset " << offset;
      }
    }
  }
}

// For -3 the low eight bits are 0xFD, so 253; INT_MIN has only its top bit set, so 0.
TEST(KeyShift, IsTheKeyModulo256) {
  const struct {
    std::int32_t key;
    unsigned char shift;
  } cases[] = {
      {0, 0},    {3, 3},         {255, 255},   {256, 0},
      {259, 3},  {-1, 255},      {-3, 253},    {-256, 0},
      {-512, 0}, {INT_MAX, 255}, {INT_MIN, 0}, {INT_MIN + 1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeyShift(c.key), c.shift) << "key " << c.key;
  }
}

TEST(InverseShift, UndoesEveryShift) {
  // An int counter, since an unsigned char would wrap to 0 and never reach 256.
  for (int shift = 0; shift < 256; ++shift) {
    const auto s = static_cast<unsigned char>(shift);
    const auto forward = Wheel(s);
    const auto back = Wheel(InverseShift(s));
    for (int byte = 0; byte < 256; ++byte) {
      // With shift 3 the inverse is 253: byte 10 goes to 13, then 266 wraps to 10. Shift 0 gives
      // 256, which narrows to 0.
      EXPECT_EQ(back[forward[byte]], byte);
    }
  }
}

}  // namespace

}  // namespace velmora
