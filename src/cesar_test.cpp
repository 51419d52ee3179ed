#include "cesar.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "console.h"

namespace {

// The byte shift's meaning, one byte at a time.
unsigned char ShiftedByte(unsigned char byte, unsigned char shift) {
  return static_cast<unsigned char>((byte + shift) % 256);
}

TEST(ShiftBytes, MatchesTheByteAtATimeDefinition) {
  // Lengths around the vector widths and a page, from starts that are not
  // aligned, so that every tail of a vectorised loop is visited; shifts
  // that wrap and that do not.
  const std::size_t lengths[] = {0,  1,  15,  16,  17,  31,   32,   33,  63,
                                 64, 65, 127, 255, 257, 4095, 4096, 4097};
  std::vector<unsigned char> original(4096 + 64);
  for (std::size_t i = 0; i < original.size(); ++i) {
    original[i] = static_cast<unsigned char>(i * 131 + 7);
  }
  for (int s : {0, 1, 127, 128, 255}) {
    const auto shift = static_cast<unsigned char>(s);
    for (std::size_t length : lengths) {
      for (std::size_t offset : {0, 1, 3}) {
        std::vector<unsigned char> data = original;
        std::vector<unsigned char> want = original;
        for (std::size_t i = offset; i < offset + length; ++i) {
          want[i] = ShiftedByte(original[i], shift);
        }
        ShiftBytes(data.data() + offset, length, shift);
        ASSERT_TRUE(data == want)
            << "shift " << s << ", length " << length << ", offset " << offset;
      }
    }
  }
}

TEST(ShiftBytes, EveryByteValueWrapsAround) {
  std::vector<unsigned char> data(256);
  for (int i = 0; i < 256; ++i) data[i] = static_cast<unsigned char>(i);
  ShiftBytes(data.data(), data.size(), 1);
  EXPECT_EQ(data[255], 0);
  EXPECT_EQ(data[0], 1);
  ShiftBytes(data.data(), data.size(), 255);  // 255 undoes 1
  for (int i = 0; i < 256; ++i) EXPECT_EQ(data[i], i);
}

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
  for (int shift = 0; shift < 256; ++shift) {
    const auto s = static_cast<unsigned char>(shift);
    for (int byte = 0; byte < 256; ++byte) {
      EXPECT_EQ((byte + s + InverseShift(s)) & 0xFF, byte);
    }
  }
}

std::string Shift(const std::string& text, unsigned char shift) {
  char source[kTextSize] = {};
  char result[kTextSize];
  std::memset(result, 'X', sizeof result);  // stale bytes must not survive
  std::memcpy(source, text.data(), text.size());
  CesarShift(source, result, kTextSize, shift);
  return std::string(result, kTextSize);
}

TEST(CesarShift, ShiftsEveryCharacterAndWrapsAround) {
  EXPECT_EQ(Shift("abc", 3).substr(0, 4), std::string("def\0", 4));
  EXPECT_EQ(Shift("\xff", 1)[0], '\0');      // a result of zero is kept
  EXPECT_EQ(Shift("\xff", 5)[0], '\x04');    // 0xFF + k becomes k - 1
  EXPECT_EQ(Shift("z", 10)[0], '\x84');      // past 127 with a small key
  EXPECT_EQ(Shift("\x02", 253)[0], '\xff');  // a negative key wraps down
  EXPECT_EQ(Shift("abc", 0).substr(0, 3), "abc");
}

TEST(CesarShift, LeavesEmptyPositionsEmptyAndVisitsThemAll) {
  char source[kTextSize] = {};
  source[0] = 'a';
  source[50] = 'b';  // a zero between characters does not stop the loop
  source[99] = 'c';
  char result[kTextSize];
  std::memset(result, 'X', sizeof result);
  CesarShift(source, result, kTextSize, 1);
  std::string expected(kTextSize, '\0');
  expected[0] = 'b';
  expected[50] = 'c';
  expected[99] = 'd';
  EXPECT_EQ(std::string(result, kTextSize), expected);
}

TEST(CesarShift, DecryptionGivesBackEveryByte) {
  for (int shift = 0; shift < 256; ++shift) {
    const auto s = static_cast<unsigned char>(shift);
    char source[kTextSize] = {};
    for (std::size_t i = 0; i < kTextSize; ++i) {
      source[i] = static_cast<char>(1 + (i * 7 + shift) % 255);
    }
    char crypted[kTextSize];
    char back[kTextSize];
    CesarShift(source, crypted, kTextSize, s);
    // Bytes that became zero would read as empty: skip those positions.
    for (std::size_t i = 0; i < kTextSize; ++i) {
      if (crypted[i] == 0) source[i] = crypted[i] = 0;
    }
    CesarShift(crypted, back, kTextSize, InverseShift(s));
    ASSERT_EQ(std::memcmp(source, back, kTextSize), 0) << "shift " << shift;
  }
}

}  // namespace
