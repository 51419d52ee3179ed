#include "path_answer.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {

namespace {

struct ParseCase {
  const char* line;  // from the answer's first non-blank character
  bool ends_line;
  const char* path;
  std::size_t taken;
  bool complete = true;
};

void ExpectParses(const ParseCase& c, const PathSyntax& syntax) {
  SCOPED_TRACE(c.line);
  const PathAnswer answer = ParsePathAnswer(c.line, c.ends_line, syntax);
  EXPECT_EQ(answer.path, c.path);
  EXPECT_EQ(answer.taken, c.taken);
  EXPECT_EQ(answer.complete, c.complete);
}

TEST(PathAnswerTest, PosixQuotesAndEscapes) {
  const ParseCase cases[] = {
      // Plain words, as ever: up to the first whitespace.
      {"note.txt\n", true, "note.txt", 8},
      {"note.txt out.vel 3\n", true, "note.txt", 8},
      {"Mes documents/note.txt\n", true, "Mes", 3},
      // Quoted: the text between, blanks included; the rest stays.
      {"\"Mes documents/note.txt\"\n", true, "Mes documents/note.txt", 24},
      {"\"a b\" out.vel 3\n", true, "a b", 5},
      {"\"a b\"\tx\n", true, "a b", 5},
      {"'/home/u/Mes documents/note.txt' \n", true,
       "/home/u/Mes documents/note.txt", 32},
      {"\"a b\"\r\n", true, "a b", 5},
      {"\"\"\n", true, "", 2},
      // The name goes on after the closing quote, up to a blank outside
      // quotes; a double quote further on opens a part again.
      {"\"Mes notes.pdf\".vel 3\n", true, "Mes notes.pdf.vel", 19},
      {"'Mes notes.pdf'.vel\n", true, "Mes notes.pdf.vel", 19},
      {"\"abc\"def x\n", true, "abcdef", 8},
      {"\"say \"hi\" now\" x\n", true, "say hi now", 14},
      {"a\" b\"c d\n", true, "a bc", 6},
      {"\"a\"'b'\n", true, "a'b'", 6},  // a single quote inside: itself
      // A single quote inside a word is a character of the name.
      {"l'art_d'aimer.txt\n", true, "l'art_d'aimer.txt", 17},
      {"'it's' x\n", true, "its'", 6},
      // The end of the input closes a quote as a line end does; the end
      // of a line read only in part may hide more of the word, or the
      // closing quote.
      {"'a b'", true, "a b", 5},
      {"'a b'", false, "a b", 5, false},
      {"'a b", false, "a b", 4, false},
      {"abc", false, "abc", 3, false},
      {"abc x", false, "abc", 3},
      // Not closed on its line: the word as typed, quote and all.
      {"\"Mes documents\n", true, "\"Mes", 4},
      {"'quote\n", true, "'quote", 6},
      {"a\"b c\n", true, "a\"b", 3},
      {"\"a\n\"b\n", true, "\"a", 2},  // a quote on the next line: not this one
      // A backslash before a blank or a character that shells escape
      // stands for it; before anything else it is part of the name.
      {"Mes\\ documents/note.txt x\n", true, "Mes documents/note.txt", 23},
      {"rapport\\ \\(final\\).txt\n", true, "rapport (final).txt", 22},
      {"r\\&d\\=\\$1\n", true, "r&d=$1", 9},
      {"a\\b\n", true, "a\\b", 3},
      {"a\\\\b\n", true, "a\\b", 4},
      {"\\'quoted\\' x\n", true, "'quoted'", 10},
      {"\\\"a b\\\" x\n", true, "\"a", 3},  // escaped quotes open nothing
      {"tab\\\tname\n", true, "tab\tname", 9},
      {"end\\\n", true, "end\\", 4},
      {"end\\", true, "end\\", 4},
      {"\\]x\n", true, "\\]x", 3},
      // Inside quotes a backslash is itself.
      {"\"C:\\dir\\a b\" x\n", true, "C:\\dir\\a b", 12},
      // Bytes of any value are names.
      {"r\xc3\xa9sum\xc3\xa9.txt\n", true, "r\xc3\xa9sum\xc3\xa9.txt", 12},
  };
  for (const ParseCase& c : cases) ExpectParses(c, kPosixPathSyntax);
}

TEST(PathAnswerTest, WindowsDoubleQuotesAloneAndBackslashesAsFolders) {
  const ParseCase cases[] = {
      {"\"C:\\Users\\u\\Mes documents\\rapport.txt\"\r\n", true,
       "C:\\Users\\u\\Mes documents\\rapport.txt", 38},
      {"C:\\Users\\u\\note.txt 3\r\n", true, "C:\\Users\\u\\note.txt", 19},
      {"\"C:\\Program Files\"\\velmora\r\n", true, "C:\\Program Files\\velmora",
       26},
      {"C:\\\"Program Files\"\\velmora x\r\n", true,
       "C:\\Program Files\\velmora", 26},
      {"\"Mes notes.pdf\".vel\r\n", true, "Mes notes.pdf.vel", 19},
      {"'a b'\r\n", true, "'a", 2},
      {"Mes\\ documents\r\n", true, "Mes\\", 4},
  };
  for (const ParseCase& c : cases) ExpectParses(c, kWindowsPathSyntax);
}

TEST(PathAnswerTest, EscapedCharactersAreThoseThatCompletionEscapes) {
  for (const char c : std::string(" \t'\"()[{}<>|&;$#?*=@~`\\")) {
    EXPECT_TRUE(IsEscapedInPaths(c)) << c;
  }
  for (const char c : std::string("]!^,.-_/aZ0\n\r\xe9")) {
    EXPECT_FALSE(IsEscapedInPaths(c)) << c;
  }
  EXPECT_FALSE(IsEscapedInPaths('\0'));
}

// As the shells read it: a "~" or "~name" typed at the start of the word
// with neither quotes nor escapes, up to its first "/" or its end, names a
// home folder; on Windows "~" is a character.
TEST(PathAnswerTest, AnUnquotedTildeAtTheStartNamesAHomeFolder) {
  const struct {
    const char* line;
    std::size_t home_prefix;
  } cases[] = {
      {"~/Documents/note.txt\n", 1},
      {"~\n", 1},
      {"~ x\n", 1},
      {"~bob/notes\n", 4},
      {"~bob\n", 4},
      {"~/\"Mes notes.txt\"\n", 1},
      {"\"~/x\"\n", 0},
      {"'~/x'\n", 0},
      {"\\~/x\n", 0},
      {"~\"bob\"/x\n", 0},
      {"~b\\ c/x\n", 0},
      {"docs/~/x\n", 0},
      {"x~\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ParsePathAnswer(c.line, true, kPosixPathSyntax).home_prefix,
              c.home_prefix);
    EXPECT_EQ(ParsePathAnswer(c.line, true, kWindowsPathSyntax).home_prefix,
              0u);
  }
  EXPECT_EQ(PathBeforeCursor("~/Doc", kPosixPathSyntax).home_prefix, 1u);
  EXPECT_EQ(PathBeforeCursor("~/\"Mes do", kPosixPathSyntax).home_prefix, 1u);
  // A quote opened within the "~name", closed past the cursor.
  EXPECT_EQ(PathBeforeCursor("~\"bo", kPosixPathSyntax).home_prefix, 0u);
}

// Tab reads the path the cursor ends as an answer reads a word: where its
// word starts, the quote it is inside, the name so far.
TEST(PathAnswerTest, ThePathBeforeTheCursor) {
  const struct {
    const char* before_cursor;
    PathSyntax syntax;
    std::size_t start;
    char quote;
    const char* name;
  } cases[] = {
      {"", kPosixPathSyntax, 0, '\0', ""},
      {"doc", kPosixPathSyntax, 0, '\0', "doc"},
      {"  /home/u/Mes", kPosixPathSyntax, 2, '\0', "/home/u/Mes"},
      {"plain.txt out", kPosixPathSyntax, 10, '\0', "out"},
      {"plain.txt ", kPosixPathSyntax, 10, '\0', ""},
      {"Mes\\ doc", kPosixPathSyntax, 0, '\0', "Mes doc"},
      {"rapport\\ \\(f", kPosixPathSyntax, 0, '\0', "rapport (f"},
      {"\"Mes doc", kPosixPathSyntax, 0, '"', "Mes doc"},
      {"'/home/u/Mes doc", kPosixPathSyntax, 0, '\'', "/home/u/Mes doc"},
      {"\"a b\" \"c d", kPosixPathSyntax, 6, '"', "c d"},
      {"\"a b\" c", kPosixPathSyntax, 6, '\0', "c"},
      {"\"Mes documents\"/no", kPosixPathSyntax, 0, '\0', "Mes documents/no"},
      {"\"Mes documents\"/\"no", kPosixPathSyntax, 0, '"', "Mes documents/no"},
      {"l'a", kPosixPathSyntax, 0, '\0', "l'a"},
      {"a\\", kPosixPathSyntax, 0, '\0', "a\\"},  // pending: see below
      {"3 rapp", kWindowsPathSyntax, 2, '\0', "rapp"},
      {"\"mes d", kWindowsPathSyntax, 0, '"', "mes d"},
      {"\"Mes documents\\\"no", kWindowsPathSyntax, 0, '\0',
       "Mes documents\\no"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before_cursor);
    const TypedPath typed = PathBeforeCursor(c.before_cursor, c.syntax);
    EXPECT_EQ(typed.start, c.start);
    EXPECT_EQ(typed.quote, c.quote);
    EXPECT_EQ(typed.name, c.name);
  }
  // A backslash typed last escapes what comes next, where escapes are
  // read; a pair of them is one backslash.
  EXPECT_TRUE(PathBeforeCursor("a\\", kPosixPathSyntax).escape_pending);
  EXPECT_FALSE(PathBeforeCursor("a\\\\", kPosixPathSyntax).escape_pending);
  EXPECT_FALSE(PathBeforeCursor("\"a\\", kPosixPathSyntax).escape_pending);
  EXPECT_FALSE(PathBeforeCursor("a\\", kWindowsPathSyntax).escape_pending);
}

}  // namespace

}  // namespace velmora
