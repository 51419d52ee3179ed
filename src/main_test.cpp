#include "main.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "console.h"
#include "fake_terminal.h"

namespace velmora {

namespace {

struct Outcome {
  int status;
  std::string output;
};

Outcome RunDialogue(const std::string& typed) {
  std::istringstream in(typed);
  std::ostringstream out;
  UseConsoleStreams(in, out);
  SystemFileSystem files;
  const int status = MainLoop(files);
  return {status, out.str()};
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos;
       at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

const char kMenuTail[] = "   0) Quitter\n>";
const char kFollowUp[] = "\n0)Menu - 1)Quitter\n>";

TEST(MainLoop, EndsWithTheStatusOfTheWayOut) {
  const struct {
    const char* typed;
    int status;
    std::size_t menus;
  } cases[] = {
      {"0\n", 1, 1},            // "0) Quitter": nothing more is written
      {"5\n1\n", 0, 1},         // "1)Quitter" at the follow-up prompt
      {"5 1", 0, 1},            // both answers on one line
      {"6\n-1\n5\n1\n", 0, 3},  // answers outside 0 to 5 show the menu again
      {"5\n0\n5\n2\n5\n-3\n0\n", 1, 4},
      {"", 1, 1},     // end of input at the main menu
      {"5\n", 1, 1},  // end of input at the follow-up prompt
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const Outcome run = RunDialogue(c.typed);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(Count(run.output, kMenuTail), c.menus);
  }
  // Nothing is written after "0) Quitter", whatever follows in the input.
  EXPECT_EQ(RunDialogue("0 5 1").output, RunDialogue("0").output);
}

TEST(MainLoop, AFailureOfAnyScreenTurnsTheQuitStatusInto2) {
  const struct {
    const char* typed;
    int status;
  } cases[] = {
      {"1 1 abc 3\n1\n", 0},                 // nothing failed
      {"3\n/no/such/file\n1\n", 2},          // a source that cannot open
      {"3\n/dev/null\nout.bin\nx\n1\n", 2},  // a bad key on a file screen
      {"1\n1\nabc\nx\n1\n", 2},              // ... on the Caesar screens
      {"2\n1\nabc -\n1\n", 2},
      {"3 /no/such/file 0 5 0 1 1 abc 3 1\n", 2},  // later success: still 2
      {"3\n/no/such/file\n0\n0\n", 1},             // "0) Quitter" stays 1
      {"3\n/no/such/file\n", 1},                   // and the end of input
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(RunDialogue(c.typed).status, c.status);
  }
}

TEST(MainLoop, NeverActsOnAValueLeftByAnEarlierAnswer) {
  // An unreadable follow-up answer leads to the main menu; it must not
  // reuse the 5 that z held from the main menu.
  const Outcome run = RunDialogue("5\nabc\n0\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Count(run.output, kMenuTail), 2u);
  EXPECT_EQ(Count(run.output, kFollowUp), 1u);

  // An unreadable main-menu answer shows the menu again, without an action.
  const Outcome again = RunDialogue("5\n2\nx\n0\n");
  EXPECT_EQ(Count(again.output, kMenuTail), 3u);
  EXPECT_EQ(Count(again.output, "Velmora\n---"), 1u);
  EXPECT_EQ(again.status, 1);
}

TEST(MainLoop, EndOfInputWritesALineEnd) {
  EXPECT_EQ(RunDialogue("").output.back(), '\n');
  const Outcome run = RunDialogue("5\n");
  EXPECT_EQ(run.output.substr(run.output.size() - std::size(kFollowUp)),
            std::string(kFollowUp) + "\n");
}

// At a terminal a line that answers nothing (empty, or blanks) writes
// again what stood before the answer on its row, so that the person sees
// the same answer is still awaited: the prompt marker, a key's prompt. A
// word read on a row of its own gets nothing, and neither does the line
// end that closes an answer. Through a pipe the dialogue is as ever.
TEST(MainLoop, ALineThatAnswersNothingShowsThePromptAgainAtATerminal) {
  const char kKeyPrompt[] = "Entrez la Cle de decryptage(chiffre) : ";
  const struct {
    const char* typed;
    std::string at_terminal;
    std::string through_a_pipe;
  } cases[] = {
      {"\n  \n5\n1\n", "   0) Quitter\n>>><clear>", "   0) Quitter\n><clear>"},
      {"5\n\n1\n", "0)Menu - 1)Quitter\n>>", "0)Menu - 1)Quitter\n>"},
      {"2\n1\n\nabc\n\t\n3\n1\n",
       std::string("bugera...\n\n") + kKeyPrompt + kKeyPrompt + "3\n",
       std::string("bugera...\n\n") + kKeyPrompt + "3\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    for (const bool at_terminal : {true, false}) {
      std::istringstream in(c.typed);
      FakeTerminal terminal;
      ConsoleSetup setup;
      setup.input.stream = in.rdbuf();
      setup.input.is_terminal = at_terminal;
      setup.output.terminal = &terminal;
      setup.output.is_terminal = true;
      UseConsole(setup);
      SystemFileSystem files;
      EXPECT_EQ(MainLoop(files), 0);
      const std::string& expected =
          at_terminal ? c.at_terminal : c.through_a_pipe;
      EXPECT_NE(terminal.log.find(expected), std::string::npos) << terminal.log;
      if (c.typed[0] == '5') {
        EXPECT_EQ(terminal.log.substr(terminal.log.size() - expected.size()),
                  expected);
      }
    }
  }
}

TEST(MainLoop, ThousandsOfPassesThenQuit) {
  std::string typed;
  for (int i = 0; i < 5000; ++i) typed += "5 0\n";
  typed += "5 1\n";
  const Outcome run = RunDialogue(typed);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Count(run.output, kFollowUp), 5001u);
}

}  // namespace

}  // namespace velmora
