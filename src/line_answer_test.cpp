#include "line_answer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "alphabet.h"
#include "console.h"
#include "fake_terminal.h"

namespace velmora {

namespace {

// The console on in-memory streams, at a terminal or through a pipe; what
// standard error receives is the fake terminal's.
class LineAnswerTest : public ::testing::Test {
 protected:
  void Type(const std::string& typed, bool at_terminal,
            bool typed_as_characters = false) {
    in_.str(typed);
    in_.clear();
    terminal_ = FakeTerminal();
    ConsoleSetup setup;
    setup.input.stream = in_.rdbuf();
    setup.input.is_terminal = at_terminal;
    setup.input.path_syntax = kPosixPathSyntax;
    if (typed_as_characters) {
      setup.input.word_alphabet = AlphabetWith(Cp850UpperHalf());
      setup.input.word_code_page = 850;
    }
    setup.output.terminal = &terminal_;
    setup.output.error_is_terminal = at_terminal;
    UseConsole(setup);
  }
  // What the answer left for the next ones.
  std::string Rest() {
    return std::string(PendingInput()) +
           std::string(std::istreambuf_iterator<char>(in_), {});
  }
  std::istringstream in_;
  FakeTerminal terminal_;
};

constexpr char kLetGo[] =
    "velmora : un seul mot est lu, le reste de la ligne est ignore : ";

// A text screen's word at a terminal keeps what follows it on its line only
// at a Caesar screen, and only a whole number, its key; through a pipe the
// rest stays for the next answers, as it always has.
TEST_F(LineAnswerTest, ATextWordsLineKeepsOnlyTheKeyThatFollowsIt) {
  const struct {
    const char* typed;
    AfterWord after;
    const char* rest_at_terminal;
    std::string error;  // at a terminal
  } cases[] = {
      {"Bonjour 3\n1\n", AfterWord::kKey, " 3\n1\n", ""},
      {"Bonjour 3 1\n", AfterWord::kKey, " 3 1\n", ""},
      {"Bonjour\t-5\n", AfterWord::kKey, "\t-5\n", ""},
      {"Bonjour +5\r\n", AfterWord::kKey, " +5\r\n", ""},
      {"d\xC3\xA9j\xC3\xA0 vu\n3\n", AfterWord::kKey, "3\n",
       std::string(kLetGo) + "vu\n"},
      {"Bonjour 3abc\n", AfterWord::kKey, "", std::string(kLetGo) + "3abc\n"},
      {"Bonjour 3.5 x\n", AfterWord::kKey, "", std::string(kLetGo) + "3.5 x\n"},
      {"Bonjour   \n7\n", AfterWord::kKey, "7\n", ""},
      {"Bonjour\n7\n", AfterWord::kKey, "7\n", ""},
      {"d\xC3\xA9j\xC3\xA0 vu, mon ami  \n1\n", AfterWord::kNothing, "1\n",
       std::string(kLetGo) + "vu, mon ami\n"},
      {"Bonjour 3\n", AfterWord::kNothing, "", std::string(kLetGo) + "3\n"},
      // What is let go is shown as names are: no control character raw.
      {"a b\x1b]2;x\x07\n", AfterWord::kNothing, "",
       std::string(kLetGo) + "b^[]2;x^G\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    for (const bool at_terminal : {true, false}) {
      Type(c.typed, at_terminal);
      char word[100] = {};
      EXPECT_GT(ReadTextWord(word, sizeof word, c.after), 0u);
      const std::string typed(c.typed);
      const std::string piped_rest = typed.substr(typed.find_first_of(" \t\n"));
      EXPECT_EQ(Rest(), at_terminal ? c.rest_at_terminal : piped_rest);
      EXPECT_EQ(terminal_.error, at_terminal ? c.error : "");
    }
  }
}

// At a terminal a text screen never changes a word without a word: a word
// cut at 100 characters, characters read as '?'.
TEST_F(LineAnswerTest, AWordChangedIsSaid) {
  char word[100] = {};
  Type(std::string(120, 'x') + "\n", true);
  EXPECT_GT(ReadTextWord(word, sizeof word, AfterWord::kNothing), 100u);
  EXPECT_EQ(terminal_.error, "velmora : mot coupe a 100 caracteres\n");

  // c, oe, u, r, _, euro: both lacking from code page 850, named once each.
  Type("c\xC5\x93ur_\xE2\x82\xAC\xC5\x93\n", true, true);
  EXPECT_EQ(ReadTextWord(word, sizeof word, AfterWord::kKey), 7u);
  EXPECT_EQ(std::string(word, 7), "c?ur_??");
  EXPECT_EQ(terminal_.error,
            "velmora : ces caracteres ne peuvent pas etre chiffres et sont "
            "lus comme ? : \xC5\x93 \xE2\x82\xAC\n");

  // Past the cut, what is lacking is not named: it was not kept.
  Type(std::string(100, 'a') + "\xC5\x93\n", true, true);
  EXPECT_EQ(ReadTextWord(word, sizeof word, AfterWord::kKey), 101u);
  EXPECT_EQ(terminal_.error, "velmora : mot coupe a 100 caracteres\n");

  // Through a pipe: nothing said.
  Type(std::string(120, 'x') + "\n", false);
  ReadTextWord(word, sizeof word, AfterWord::kNothing);
  EXPECT_EQ(terminal_.error, "");
}

TEST_F(LineAnswerTest, ACaesarKeysLeftoversAreLetGoAtATerminal) {
  const struct {
    const char* typed;
    bool read;
    std::int32_t key;
    const char* rest;
    std::string error;
  } cases[] = {
      {"3abc 1\n2\n", true, 3, "2\n",
       "velmora : la cle lue est 3, le reste est ignore : abc 1\n"},
      {"+03x\n", true, 3, "",
       "velmora : la cle lue est 3, le reste est ignore : x\n"},
      {"-7;\n", true, -7, "",
       "velmora : la cle lue est -7, le reste est ignore : ;\n"},
      {"3 1\n", true, 3, " 1\n", ""},
      {"-7\n", true, -7, "\n", ""},
      {"abc\n2\n", false, 77, "2\n", ""},  // no number: as ever
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Type(c.typed, true);
    std::int32_t key = 77;
    EXPECT_EQ(ReadTextKey(key), c.read);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(Rest(), c.rest);
    EXPECT_EQ(terminal_.error, c.error);
  }
  Type("3abc 1\n", false);
  std::int32_t key = 0;
  EXPECT_TRUE(ReadTextKey(key));
  EXPECT_EQ(Rest(), "abc 1\n");
  EXPECT_EQ(terminal_.error, "");
}

// At a terminal a path followed by more words on its line names no file:
// the line is let go, named from the path on.
TEST_F(LineAnswerTest, APathStandsAloneOnItsLineAtATerminal) {
  const struct {
    const char* typed;
    const char* let_go;
    const char* name;
    const char* rest;
  } cases[] = {
      {"Dossier inexistant/bruit.vel\n7\n", "Dossier inexistant/bruit.vel",
       "Dossier", "7\n"},
      {"rapport 2024\n", "rapport 2024", "rapport", ""},
      {"\"a b\" c \n", "\"a b\" c", "a b", ""},
      {"\"Mes notes.pdf\".vel\n7\n", "", "Mes notes.pdf.vel", "\n7\n"},
      {"Mes\\ notes.pdf  \n", "", "Mes notes.pdf", "  \n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Type(c.typed, true);
    PathRead path;
    ASSERT_TRUE(ReadPathAlone(&path));
    EXPECT_EQ(path.let_go, c.let_go);
    EXPECT_EQ(path.name, c.name);
    EXPECT_EQ(Rest(), c.rest);
  }
  // Through a pipe the next words stay for the next answers.
  Type("rapport 2024\n", false);
  PathRead path;
  ASSERT_TRUE(ReadPathAlone(&path));
  EXPECT_EQ(path.let_go, "");
  EXPECT_TRUE(path.more_words);
  EXPECT_EQ(Rest(), " 2024\n");
}

TEST(LineAnswer, AWholeNumberIsASignAndDigitsThenABlankOrTheEnd) {
  for (const char* yes : {"3", "-3", "+42 x", "7\t", "0\r"}) {
    EXPECT_TRUE(BeginsWithWholeNumber(yes)) << yes;
  }
  for (const char* no : {"", "-", "+ 3", "3abc", "3.5", "vu", " 3"}) {
    EXPECT_FALSE(BeginsWithWholeNumber(no)) << no;
  }
}

}  // namespace

}  // namespace velmora
