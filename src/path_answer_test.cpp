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
};

void ExpectParses(const ParseCase& c, const PathSyntax& syntax) {
  SCOPED_TRACE(c.line);
  const PathAnswer answer = ParsePathAnswer(c.line, c.ends_line, syntax);
  EXPECT_EQ(answer.path, c.path);
  EXPECT_EQ(answer.taken, c.taken);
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
      // The closing quote is the first that a blank or the line end
      // follows; quotes inside are part of the name.
      {"\"say \"hi\" now\" x\n", true, "say \"hi", 9},
      {"'it's' x\n", true, "it's", 6},
      // The end of the input closes a quote as a line end does; the end
      // of a line read only in part does not.
      {"'a b'", true, "a b", 5},
      {"'a b'", false, "'a", 2},
      // Not closed on its line: the word as typed, quote and all.
      {"\"Mes documents\n", true, "\"Mes", 4},
      {"\"abc\"def x\n", true, "\"abc\"def", 8},
      {"'quote\n", true, "'quote", 6},
      // A backslash before a blank or a character that shells escape
      // stands for it; before anything else it is part of the name.
      {"Mes\\ documents/note.txt x\n", true, "Mes documents/note.txt", 23},
      {"rapport\\ \\(final\\).txt\n", true, "rapport (final).txt", 22},
      {"r\\&d\\=\\$1\n", true, "r&d=$1", 9},
      {"a\\b\n", true, "a\\b", 3},
      {"a\\\\b\n", true, "a\\b", 4},
      {"\\'quoted\\' x\n", true, "'quoted'", 10},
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
      {"'a b'\r\n", true, "'a", 2},
      {"Mes\\ documents\r\n", true, "Mes\\", 4},
  };
  for (const ParseCase& c : cases) ExpectParses(c, kWindowsPathSyntax);
}

TEST(PathAnswerTest, EscapedCharactersAreThoseThatCompletionEscapes) {
  for (const char c : std::string(" \t'\"()[{}<>|&;$#?*=@`\\")) {
    EXPECT_TRUE(IsEscapedInPaths(c)) << c;
  }
  for (const char c : std::string("]!~^,.-_/aZ0\n\r\xe9")) {
    EXPECT_FALSE(IsEscapedInPaths(c)) << c;
  }
  EXPECT_FALSE(IsEscapedInPaths('\0'));
}

}  // namespace

}  // namespace velmora
