#include "console.h"

#include <gtest/gtest.h>

#include <climits>
#include <istream>
#include <sstream>
#include <streambuf>
#include <string>

namespace {

// Points the console at in-memory streams for the length of one test.
class ConsoleTest : public ::testing::Test {
 protected:
  void Type(const std::string& typed) {
    in_.str(typed);
    in_.clear();
    UseConsoleStreams(in_, out_);
  }
  // What an answer left in the input for the next one.
  std::string Rest() {
    return std::string(std::istreambuf_iterator<char>(in_), {});
  }
  std::istringstream in_;
  std::ostringstream out_;
};

struct NumberCase {
  const char* typed;
  bool read;
  std::int32_t value;  // the variable's value afterwards; it starts at 77
  const char* rest;
};

TEST_F(ConsoleTest, ReadNumberTakesSignedDecimalsAndLeavesTheRest) {
  const NumberCase cases[] = {
      {"5\n", true, 5, "\n"},
      {"  \n\t 42 rest\n", true, 42, " rest\n"},
      {"+007x", true, 7, "x"},
      {"-13\n", true, -13, "\n"},
      {"0", true, 0, ""},
      {"2147483647\n", true, INT_MAX, "\n"},
      {"-2147483648\n", true, INT_MIN, "\n"},
      {"12abc def\n", true, 12, "abc def\n"},
      {"3 1\n", true, 3, " 1\n"},
      // No number: the variable is kept and the line is discarded.
      {"2147483648\nnext", false, 77, "next"},
      {"-2147483649 4\nnext", false, 77, "next"},
      {"99999999999999999999999999\n1", false, 77, "1"},
      {"abc 5\n6\n", false, 77, "6\n"},
      {"- 5\n6", false, 77, "6"},
      {"+\n", false, 77, ""},
      {"x", false, 77, ""},
      {"\xff\n9", false, 77, "9"},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.typed);
    Type(c.typed);
    std::int32_t value = 77;
    EXPECT_EQ(ReadNumber(value), c.read);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(Rest(), c.rest);
    EXPECT_FALSE(InputEnded());
  }
}

TEST_F(ConsoleTest, ReadNumberMeetsEndOfInputOnlyWhenNoAnswerIsLeft) {
  std::int32_t value = 77;
  Type("  \n\t");
  EXPECT_FALSE(ReadNumber(value));
  EXPECT_TRUE(InputEnded());
  EXPECT_EQ(value, 77);

  Type("8");
  EXPECT_TRUE(ReadNumber(value));
  EXPECT_FALSE(InputEnded());
  EXPECT_FALSE(ReadNumber(value));
  EXPECT_TRUE(InputEnded());
  EXPECT_EQ(value, 8);
}

TEST_F(ConsoleTest, ReadKeyReportsAnAnswerThatIsNoNumber) {
  std::int32_t key = 77;
  Type("abc\n");
  EXPECT_FALSE(ReadKey(key));
  EXPECT_EQ(out_.str(), "Cle invalide : entrez un nombre entier.\n");

  out_.str("");
  Type("");
  EXPECT_FALSE(ReadKey(key));
  EXPECT_EQ(out_.str(), "");  // the end of input is reported by the main loop
}

// The lines typed at a terminal so far: asking for a character past them
// would wait for a line that is not typed yet.
class TypedSoFar : public std::streambuf {
 public:
  explicit TypedSoFar(std::string typed) : typed_(std::move(typed)) {
    setg(typed_.data(), typed_.data(), typed_.data() + typed_.size());
  }
  bool Waited() const { return waited_; }

 protected:
  int_type underflow() override {
    waited_ = true;
    return traits_type::eof();
  }

 private:
  std::string typed_;
  bool waited_ = false;
};

TEST(ConsoleAtATerminal, AnAnswerNeverWaitsPastItsOwnLine) {
  const struct {
    const char* line;
    bool word;  // a word answer, else a numeric one
  } cases[] = {
      {"5\n", false},
      {"  -12\n", false},
      // No number: the line is discarded, and nothing after it awaited.
      {"abc\n", false},
      {"99999999999\n", false},
      {"+\n", false},
      {"12abc\n", false},
      {" le monde\n", false},  // what a text with blanks leaves behind
      {"Bonjour\n", true},
      {"\n\n  Bonjour\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TypedSoFar typed(c.line);
    std::istream in(&typed);
    std::ostringstream out;
    UseConsoleStreams(in, out);
    if (c.word) {
      char word[10] = {};
      ReadWord(word, sizeof word);
    } else {
      std::int32_t number = 0;
      ReadNumber(number);
    }
    EXPECT_FALSE(typed.Waited());
  }
}

TEST_F(ConsoleTest, ReadWordStopsBeforeWhitespace) {
  char buffer[10] = {};
  Type("\n  \t hello world\n");
  EXPECT_EQ(ReadWord(buffer, sizeof buffer), 5u);
  EXPECT_EQ(std::string(buffer), "hello");
  EXPECT_EQ(Rest(), " world\n");
}

TEST_F(ConsoleTest, ReadWordKeepsBytesAboveAsciiAndStopsOnEveryWhitespace) {
  for (const char* separator : {" ", "\t", "\n", "\v", "\f", "\r"}) {
    SCOPED_TRACE(static_cast<int>(*separator));
    char buffer[10] = {};
    Type(std::string("\xe8\x80_") + separator + "x");
    EXPECT_EQ(ReadWord(buffer, sizeof buffer), 3u);
    EXPECT_EQ(std::string(buffer), "\xe8\x80_");
    EXPECT_EQ(Rest(), std::string(separator) + "x");
  }
}

TEST_F(ConsoleTest, ReadWordCutsAnOverlongWordAndDiscardsItsRest) {
  char buffer[6] = {0, 0, 0, 0, 0, 'Z'};
  Type("abcdefghij next");
  // The whole length is reported, so that a caller can tell it was cut.
  EXPECT_EQ(ReadWord(buffer, 5), 10u);
  EXPECT_EQ(std::string(buffer, 6), "abcdeZ");  // nothing written past size
  EXPECT_EQ(Rest(), " next");
}

TEST_F(ConsoleTest, ReadWordMeetsEndOfInput) {
  char buffer[4] = {};
  Type(" \n ");
  EXPECT_EQ(ReadWord(buffer, sizeof buffer), 0u);
  EXPECT_TRUE(InputEnded());

  Type("ab");
  EXPECT_EQ(ReadWord(buffer, sizeof buffer), 2u);
  EXPECT_FALSE(InputEnded());
}

TEST_F(ConsoleTest, ScreenFurnitureOffATerminal) {
  Type("still here");
  ClearScreen();
  ShowProgress("Progression : 50 %");  // a terminal's alone
  EraseProgress();
  ScreenHeader(2);
  PromptMarker();
  Pause();
  EXPECT_EQ(out_.str(),
            "\f"
            "---------------------------\n"
            "Velmora 1.3 by Tandrel\n"
            "---------------------------\n"
            "\n\n"
            ">"
            "Appuyez sur une touche pour continuer...\n");
  EXPECT_EQ(Rest(), "still here");  // the pause consumes no input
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

TEST_F(ConsoleTest, WritesNumbersInPlainDecimalAndBytesRaw) {
  Type("");
  WriteNumber(INT_MIN);
  WriteNumber(0);
  WriteNumber(12);
  WriteByte(0);
  WriteByte(0xff);
  EXPECT_EQ(out_.str(), std::string("-2147483648012\0\xff", 16));
}

}  // namespace
