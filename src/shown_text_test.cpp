#include "shown_text.h"

#include <gtest/gtest.h>

namespace velmora {

namespace {

TEST(ShownTextTest, TheFirstSetLocaleVariableNamesTheCharacterSet) {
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

TEST(ShownTextTest, Latin1ToUtf8) {
  EXPECT_EQ(Latin1ToUtf8("mani\xE8re"), "mani\xC3\xA8re");
  EXPECT_EQ(Latin1ToUtf8("\x7F\x80\xA0\xFF"), "\x7F\xC2\x80\xC2\xA0\xC3\xBF");
  EXPECT_EQ(Latin1ToUtf8(""), "");
}

TEST(ShownName, EveryControlCharacterIsShownNeverSent) {
  const struct {
    std::string name;
    const char* shown;
  } cases[] = {
      {"plain.txt", "plain.txt"},
      {"r\xC3\xA9sum\xC3\xA9 \xE6\x97\xA5",
       "r\xC3\xA9sum\xC3\xA9 \xE6\x97\xA5"},
      {"z\x1b]2;PWNED\x07", "z^[]2;PWNED^G"},
      {"q\x1b[6n", "q^[[6n"},
      {std::string("a\0b", 3), "a^@b"},
      {"tab\there\nnext\r", "tab^Ihere^Jnext^M"},
      {"del\x7f", "del^?"},
      {"\x1f", "^_"},
      // C1 controls: in UTF-8, and as bytes that make no UTF-8 character.
      {"c\xC2\x9B"
       "6n",
       "c\\x9B6n"},
      {"\xC2\x80\xC2\x9F", "\\x80\\x9F"},
      {"latin\x9B"
       "1",
       "latin\\x9B1"},
      {"\x85", "\\x85"},
      // Other bytes that make no character stay as they are; so does the
      // no-break blank just past the C1 controls.
      {"caf\xE9", "caf\xE9"},
      {"\xC2\xA0", "\xC2\xA0"},
      {"\xC2", "\xC2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(ShownName(c.name, TerminalCharacters::kUtf8), c.shown);
  }
}

// At a terminal that reads one byte a character (ISO 8859-1, say), the
// bytes 0x80 to 0x9F are its C1 controls, whatever UTF-8 character they
// are part of: each shows as \xHH; the other bytes above 0x7F are its
// letters.
TEST(ShownName, AtATerminalOfOneByteACharacterEveryC1ByteIsShown) {
  const struct {
    std::string name;
    const char* shown;
  } cases[] = {
      {"z\xC3\x9D"
       "2;PWNED\xC3\x9C",
       "z\xC3\\x9D2;PWNED\xC3\\x9C"},
      {"\xC3\x9B"
       "2J",
       "\xC3\\x9B2J"},
      {"r\xC3\xA9sum\xC3\xA9", "r\xC3\xA9sum\xC3\xA9"},
      {"caf\xE9\xA0", "caf\xE9\xA0"},
      {"z\x1b]2;x\x07", "z^[]2;x^G"},
      {"\x80\x9F\xFF", "\\x80\\x9F\xFF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(ShownName(c.name, TerminalCharacters::kBytes), c.shown);
  }
}

TEST(TextColumns, OneColumnForEachCharacterOrStrayByte) {
  EXPECT_EQ(TextColumns(""), 0u);
  EXPECT_EQ(TextColumns("notes.txt"), 9u);
  EXPECT_EQ(TextColumns("r\xC3\xA9sum\xC3\xA9"), 6u);
  EXPECT_EQ(TextColumns("caf\xE9"), 4u);
  EXPECT_EQ(TextColumns("\xE2\x82\xAC\xF0\x9F\x98\x80"), 2u);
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

}  // namespace velmora
