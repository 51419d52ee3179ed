#include "utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {

namespace {

TEST(Utf8, ValidCharactersHaveTheirLengthOthersNone) {
  const struct {
    std::string text;
    std::size_t length;
  } cases[] = {
      {"a", 1},
      {std::string(1, '\0'), 1},
      {"\xC3\xA9", 2},          // é
      {"\xE2\x96\x88", 3},      // █
      {"\xF0\x9F\x98\x80", 4},  // 😀
      {"\xC3", 0},              // cut short
      {"\xE2\x96", 0},
      {"\xA9", 0},      // a continuation byte alone
      {"\xC0\xAF", 0},  // overlong
      {"\xE0\x80\xAF", 0},
      {"\xF0\x80\x80\xAF", 0},
      {"\xED\xA0\x80", 0},      // a surrogate
      {"\xF4\x90\x80\x80", 0},  // past U+10FFFF
      {"\xFF", 0},
      {"\xC3"
       "a",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(Utf8Length(c.text, 0), c.length);
  }
}

// A word cut at a count of characters: each valid character whole, each
// stray byte one.
TEST(Utf8, APrefixOfCharactersTakesTheirBytes) {
  const struct {
    const char* text;
    std::size_t count;
    std::size_t bytes;
  } cases[] = {
      {"abc", 2, 2},
      {"c\xC5\x93ur", 2, 3},               // œ whole
      {"\xE2\x82\xAC\xE2\x82\xAC", 1, 3},  // one euro sign
      {"\xC3x", 1, 1},                     // a character cut short: one byte
      {"ab", 5, 2},                        // fewer characters than asked
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(Utf8PrefixBytes(c.text, c.count), c.bytes);
  }
}

TEST(Utf8, CodePointsGoThereAndBack) {
  for (const char32_t code_point :
       {U'\0', U'a', U'\x7F', U'\x80', U'\xE9', U'\x7FF', U'\x800', U'\x2588',
        U'\xFFFD', U'\x10000', U'\x1F600', U'\x10FFFF'}) {
    std::string text;
    AppendUtf8(code_point, &text);
    const std::size_t length = Utf8Length(text, 0);
    ASSERT_EQ(length, text.size()) << static_cast<unsigned>(code_point);
    EXPECT_EQ(Utf8CodePoint(text, 0, length), code_point);
  }
}

}  // namespace

}  // namespace velmora
