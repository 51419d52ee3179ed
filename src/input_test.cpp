#include "input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <istream>
#include <sstream>
#include <streambuf>
#include <string>

#include "alphabet.h"
#include "console.h"
#include "stream_terminal.h"

namespace velmora {

namespace {

// Points the console at in-memory streams for the length of one test.
class InputTest : public ::testing::Test {
 protected:
  // Path answers are read with both quotes and escapes, on every platform.
  void Type(const std::string& typed) {
    in_.str(typed);
    in_.clear();
    ConsoleSetup setup;
    setup.input.stream = in_.rdbuf();
    setup.input.path_syntax = kPosixPathSyntax;
    setup.output.terminal = &terminal_;
    UseConsole(setup);
  }
  // What an answer left in the input for the next one: what the console
  // read and did not take, then what it did not read.
  std::string Rest() {
    return std::string(PendingInput()) +
           std::string(std::istreambuf_iterator<char>(in_), {});
  }
  std::istringstream in_;
  std::ostringstream out_;
  StreamTerminal terminal_{out_};
};

struct NumberCase {
  const char* typed;
  bool read;
  std::int32_t value;  // the variable's value afterwards; it starts at 77
  const char* rest;
};

TEST_F(InputTest, ReadNumberTakesSignedDecimalsAndLeavesTheRest) {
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

TEST_F(InputTest, ReadNumberMeetsEndOfInputOnlyWhenNoAnswerIsLeft) {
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

TEST_F(InputTest, ReadKeyReportsAnAnswerThatIsNoNumber) {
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

TEST(InputAtATerminal, AnAnswerNeverWaitsPastItsOwnLine) {
  const struct {
    const char* line;
    char kind;  // 'n': a numeric answer, 'w': a word, 'p': a path
  } cases[] = {
      {"5\n", 'n'},
      {"  -12\n", 'n'},
      // No number: the line is discarded, and nothing after it awaited.
      {"abc\n", 'n'},
      {"99999999999\n", 'n'},
      {"+\n", 'n'},
      {"12abc\n", 'n'},
      {" le monde\n", 'n'},  // what a text with blanks leaves behind
      {"Bonjour\n", 'w'},
      {"\n\n  Bonjour\n", 'w'},
      // A quote is looked for to the end of its line, and no further.
      {"\"Mes documents/note.txt\"\n", 'p'},
      {"\"pas ferme\n", 'p'},
      {"'rapport final'   \n", 'p'},
      {"Mes\\ documents/x\n", 'p'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TypedSoFar typed(c.line);
    std::istream in(&typed);
    std::ostringstream out;
    UseConsoleStreams(in, out);
    if (c.kind == 'w') {
      char word[10] = {};
      ReadWord(word, sizeof word);
    } else if (c.kind == 'p') {
      PathRead path;
      ReadPath(&path);
    } else {
      std::int32_t number = 0;
      ReadNumber(number);
    }
    EXPECT_FALSE(typed.Waited());
  }
}

TEST_F(InputTest, ReadWordStopsBeforeWhitespace) {
  char buffer[10] = {};
  Type("\n  \t hello world\n");
  EXPECT_EQ(ReadWord(buffer, sizeof buffer), 5u);
  EXPECT_EQ(std::string(buffer), "hello");
  EXPECT_EQ(Rest(), " world\n");
}

TEST_F(InputTest, ReadWordKeepsBytesAboveAsciiAndStopsOnEveryWhitespace) {
  for (const char* separator : {" ", "\t", "\n", "\v", "\f", "\r"}) {
    SCOPED_TRACE(static_cast<int>(*separator));
    char buffer[10] = {};
    Type(std::string("\xe8\x80_") + separator + "x");
    EXPECT_EQ(ReadWord(buffer, sizeof buffer), 3u);
    EXPECT_EQ(std::string(buffer), "\xe8\x80_");
    EXPECT_EQ(Rest(), std::string(separator) + "x");
  }
}

TEST_F(InputTest, ReadWordCutsAnOverlongWordAndDiscardsItsRest) {
  char buffer[6] = {0, 0, 0, 0, 0, 'Z'};
  Type("abcdefghij next");
  // The whole length is reported, so that a caller can tell it was cut.
  EXPECT_EQ(ReadWord(buffer, 5), 10u);
  EXPECT_EQ(std::string(buffer, 6), "abcdeZ");  // nothing written past size
  EXPECT_EQ(Rest(), " next");
}

// Where words are typed as characters (a UTF-8 terminal), each character
// is the byte it stands for in code page 850, the pictures the bytes they
// picture; the limit counts characters.
TEST_F(InputTest, ReadWordTakesTypedCharactersBackToTheirBytes) {
  const std::string e_acute = "\xC3\xA9";
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += e_acute;
  const struct {
    std::string typed;
    std::string bytes;
    std::size_t length;
    const char* rest;
  } cases[] = {
      {e_acute + "t" + e_acute + " 3\n", "\x82t\x82", 3, " 3\n"},
      {"V\xC3\xA2\xC3\xA9~\xC3\xA2\xC3\xAB\xC3\xA5\n", "V\x83\x82~\x83\x89\x86",
       7, "\n"},
      {"\xE2\x90\x81\xE2\x90\x82\xE2\x90\x83\n", "\x01\x02\x03", 3, "\n"},
      {"a\xE2\x90\xA0"
       "b\n",
       "a b", 3, "\n"},                    // ␠: a blank in the word
      {"c\xC5\x93ur\n", "c?ur", 4, "\n"},  // œ: not in code page 850
      {"caf\xE9"
       "\n",
       "caf\xE9", 4, "\n"},  // not UTF-8: as it is
      {hundred + "x next\n", std::string(100, '\x82'), 101, " next\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    in_.str(c.typed);
    in_.clear();
    ConsoleSetup setup;
    setup.input.stream = in_.rdbuf();
    setup.input.word_alphabet = AlphabetWith(Cp850UpperHalf());
    setup.output.terminal = &terminal_;
    UseConsole(setup);
    char buffer[100] = {};
    EXPECT_EQ(ReadWord(buffer, sizeof buffer), c.length);
    EXPECT_EQ(std::string(buffer, std::min(c.length, sizeof buffer)), c.bytes);
    EXPECT_EQ(Rest(), c.rest);
  }
}

TEST_F(InputTest, ReadWordMeetsEndOfInput) {
  char buffer[4] = {};
  Type(" \n ");
  EXPECT_EQ(ReadWord(buffer, sizeof buffer), 0u);
  EXPECT_TRUE(InputEnded());

  Type("ab");
  EXPECT_EQ(ReadWord(buffer, sizeof buffer), 2u);
  EXPECT_FALSE(InputEnded());
}

// Path answers as the console reads them from its input: the quoting
// itself is path_answer_test.cpp's; here, what is left for the next answer
// and how the line is read ahead for a closing quote.
TEST_F(InputTest, ReadPathLeavesTheRestOfTheLineForTheNextAnswer) {
  const struct {
    const char* typed;
    const char* path;
    const char* rest;
  } cases[] = {
      {"\n  \"Mes documents/note.txt\" out.vel 3\n", "Mes documents/note.txt",
       " out.vel 3\n"},
      {"plain.txt out.vel\n", "plain.txt", " out.vel\n"},
      {"rapport\\ \\(final\\).txt\n", "rapport (final).txt", "\n"},
      // Not closed on its line: the word as typed; the next line is not
      // the quote's.
      {"\"Mes documents\nsuite\"\n", "\"Mes", " documents\nsuite\"\n"},
      // Closed at the very end of the input.
      {"'a b'", "a b", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Type(c.typed);
    PathRead path;
    EXPECT_TRUE(ReadPath(&path));
    EXPECT_EQ(path.name, c.path);
    EXPECT_EQ(path.length, std::string(c.path).size());
    EXPECT_EQ(Rest(), c.rest);
  }
}

TEST_F(InputTest, ReadPathCutsAWordBeyondItsLookaheadAndDiscardsItsRest) {
  const std::string word(200000, 'a');
  Type(word + "\\ b c\nnext");
  PathRead path;
  EXPECT_TRUE(ReadPath(&path));
  EXPECT_GT(path.length, 199u);  // named, too long for any path
  EXPECT_LT(path.length, word.size());
  EXPECT_EQ(Rest(), " c\nnext");

  Type(" \n\t");
  EXPECT_FALSE(ReadPath(&path));
  EXPECT_TRUE(InputEnded());
}

}  // namespace

}  // namespace velmora
