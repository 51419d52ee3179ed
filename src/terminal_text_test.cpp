#include "terminal_text.h"

#include <gtest/gtest.h>

namespace {

TEST(TerminalTextTest, RowsTakenByALineReflowedOnANarrowerTerminal) {
  const struct {
    std::size_t width, columns, rows;
  } cases[] = {
      {0, 80, 1},  {1, 80, 1},  {79, 80, 1}, {80, 80, 1},
      {81, 80, 2}, {79, 40, 2}, {80, 40, 2}, {81, 40, 3},
      {79, 20, 4}, {79, 1, 79}, {5, 0, 1},  // columns unknown: the line's own
                                            // row
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RowsTaken(c.width, c.columns), c.rows)
        << c.width << " characters on " << c.columns << " columns";
  }
}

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

}  // namespace
