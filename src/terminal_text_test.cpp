#include "terminal_text.h"

#include <gtest/gtest.h>

namespace {

TEST(TerminalTextTest, TheFirstSetLocaleVariableNamesTheCharacterSet) {
  const struct {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    bool utf8;
  } cases[] = {
      // Named, whether or not such a locale is installed.
      {nullptr, nullptr, "fr_FR.UTF-8", true},
      {nullptr, nullptr, "fr_FR.utf8", true},
      {nullptr, nullptr, "de_DE.Utf-8@euro", true},
      {nullptr, "C.UTF-8", nullptr, true},
      {"xx_YY.UTF8", nullptr, nullptr, true},
      // The first one set wins, even when it names no UTF-8.
      {"C", nullptr, "fr_FR.UTF-8", false},
      {nullptr, "fr_FR.ISO-8859-1", "C.UTF-8", false},
      // An empty variable counts as unset.
      {"", "", "C.UTF-8", true},
      {"", nullptr, "", false},
      // Names that only resemble it.
      {nullptr, nullptr, "UTF-8", false},
      {nullptr, nullptr, "fr_FR.UTF-16", false},
      {nullptr, nullptr, "fr_FR@UTF-8", false},
      {nullptr, nullptr, "fr_FR.UTF-8x", false},
      {nullptr, nullptr, "POSIX", false},
      {nullptr, nullptr, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lc_all ? c.lc_all : "-") + " " +
                 (c.lc_ctype ? c.lc_ctype : "-") + " " +
                 (c.lang ? c.lang : "-"));
    EXPECT_EQ(NamesUtf8(c.lc_all, c.lc_ctype, c.lang), c.utf8);
  }
}

TEST(TerminalTextTest, Latin1ToUtf8) {
  EXPECT_EQ(Latin1ToUtf8("mani\xE8re"), "mani\xC3\xA8re");
  EXPECT_EQ(Latin1ToUtf8("\x7F\x80\xA0\xFF"), "\x7F\xC2\x80\xC2\xA0\xC3\xBF");
  EXPECT_EQ(Latin1ToUtf8(""), "");
}

TEST(KeyLength, TakesOneKeyOfWhatTheTerminalDelivered) {
  const struct {
    const char* bytes;
    std::size_t length;
  } cases[] = {
      {"", 0},
      {"x", 1},
      {" 1\n", 1},        // a key, then the next answer
      {"\x1b", 1},        // Escape alone
      {"\x1b[A1\n", 3},   // an arrow
      {"\x1b[1;5C", 6},   // Ctrl with an arrow
      {"\x1b[15~x", 5},   // F5
      {"\x1bOP", 3},      // F1
      {"\x1bx", 2},       // Alt with x
      {"\x1b[", 2},       // a sequence cut short
      {"\xc3\xa9 1", 2},  // UTF-8
      {"\xe2\x82\xac\n", 3},
      {"\xf0\x9f\x98\x80x", 4},
      {"\xe9"
       "1\n",
       1},  // ISO 8859-1: one byte a character
      {"\xc3", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(KeyLength(c.bytes), c.length);
  }
}

}  // namespace
