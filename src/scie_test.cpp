/*
 * Checks SawTooth on zero-filled buffers, as the screen passes them. Transpose builds such a
 * buffer from a word, and the last test fills one by hand to put a zero between letters.
 */
#include "scie.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "text_buffer.h"

namespace velmora {

namespace {

std::string Transpose(const std::string& word) {
  char text[kTextSize] = {};
  // The word must fit in kTextSize, as nothing here checks it; SawTooth skips the zeros after it.
  std::memcpy(text, word.data(), word.size());
  return SawTooth(text, kTextSize);
}

TEST(SawTooth, EvenPositionsThenOddOnes) {
  const struct {
    const char* word;
    const char* result;
  } cases[] = {
      {"Bonjour", "Bnoroju"},
      {"abc", "acb"},
      {"ABCDEFGH", "ACEGBDFH"},
      {"cryptage", "cytgrpae"},
      {"Transposition", "Tasoiinrnpsto"},
      {"a", "a"},
      {"ab", "ab"},
      {"\xe8\x81\xff", "\xe8\xff\x81"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Transpose(c.word), c.result) << c.word;
  }
}

TEST(SawTooth, TakesAFullBufferWhole) {
  std::string word;
  for (int i = 0; i < 100; ++i) word += static_cast<char>(i % 2 ? 'o' : 'E');
  EXPECT_EQ(Transpose(word), std::string(50, 'E') + std::string(50, 'o'));
}

TEST(SawTooth, ZeroBytesWriteNothingButKeepTheirPositions) {
  char text[kTextSize] = {};
  text[0] = 'a';
  text[2] = 'c';
  text[3] = 'd';  // position 1 is empty
  // Were the gap closed up first, 'd' would move to position 2 and the result would be "adc".
  EXPECT_EQ(SawTooth(text, kTextSize), "acd");
}

}  // namespace

}  // namespace velmora
