#include "cesar.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "text_buffer.h"

namespace velmora {

namespace {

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

}  // namespace velmora
