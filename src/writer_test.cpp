// The console's one writer, through a fake terminal: the row held for the
// line editor, output lost, and a text screen's bytes in each mode.
#include "writer.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "alphabet.h"
#include "fake_terminal.h"
#include "progress_line.h"

namespace velmora {

namespace {

class WriterTest : public ::testing::Test {
 protected:
  void Begin(bool is_terminal, bool hold_rows, bool characters) {
    WriterSetup setup;
    setup.terminal = &terminal_;
    setup.is_terminal = is_terminal;
    setup.hold_rows = hold_rows;
    if (characters) setup.alphabet = AlphabetWith(Cp850UpperHalf());
    StartWriter(setup);
  }
  FakeTerminal terminal_;
};

// With the line editor, the current row waits for the editor, which takes
// it as its prompt; anything that must show first (a clear, a progress
// line, characters, the pause, the end) sends it.
TEST_F(WriterTest, TheCurrentRowIsHeldForTheEditorUntilSomethingElseShows) {
  Begin(true, true, true);
  Write("Indiquez le chemin\n>");
  EXPECT_EQ(terminal_.log, "Indiquez le chemin\n");
  EXPECT_EQ(TakeHeldRow(), ">");
  EXPECT_EQ(TakeHeldRow(), "");  // taken once

  Write("Cle : ");
  ShowProgress("Progression : 50 %");
  EraseProgress();
  Write(">");
  ClearScreen();
  Write("Voici :\n");
  WriteResult("\x82");
  Write("x");
  SendHeldRow();
  Write("y");
  EXPECT_TRUE(!FinishWriter());
  EXPECT_EQ(terminal_.log,
            "Indiquez le chemin\n"
            "Cle : <progress:Progression : 50 %><erase>><clear>Voici :\n"
            "{\xC3\xA9}xy");
}

TEST_F(WriterTest, NumbersInPlainDecimal) {
  Begin(false, false, false);
  WriteNumber(INT_MIN);
  WriteNumber(0);
  WriteNumber(12);
  EXPECT_EQ(terminal_.log, "-2147483648012");
}

TEST_F(WriterTest, WithoutTheEditorEverythingIsSentAtOnce) {
  Begin(true, false, false);
  Write(">");
  EXPECT_EQ(terminal_.log, ">");
  EXPECT_EQ(TakeHeldRow(), "");
}

// A text screen's bytes: as they are off a terminal or at one that shows no
// characters; as their code page 850 characters and pictures where it
// does. The About screen's letter likewise.
TEST_F(WriterTest, ResultBytesAreShownAsTheTerminalShowsThem) {
  const std::string result("V\x83\x82~\x01 \x7F\xFF", 8);
  const struct {
    const char* name;
    bool is_terminal;
    bool characters;
    std::string logged;
  } modes[] = {
      {"a pipe", false, false, "\fV\x83\x82~\x01 \x7F\xFF\nmani\xE8re\n"},
      {"a terminal of another character set", true, false,
       "<clear>V\x83\x82~\x01 \x7F\xFF\nmani\xE8re\n"},
      {"a UTF-8 terminal", true, true,
       "<clear>{V\xC3\xA2\xC3\xA9~\xE2\x90\x81\xE2\x90\xA0\xE2\x90\xA1\xC2\xA0}"
       "\n{mani\xC3\xA8re}\n"},
  };
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.name);
    terminal_.log.clear();
    Begin(mode.is_terminal, false, mode.characters);
    ClearScreen();
    WriteResult(result);
    WriteLine();
    WriteLatin1Line("mani\xE8re");
    EXPECT_EQ(terminal_.log, mode.logged);
  }
}

// A write that fails, through any door (text, characters, a clear, the
// progress line, the editor's drawing), is output lost: said once on
// standard error at the end, and the dialogue goes on.
TEST_F(WriterTest, AWriteThatFailsAnywhereIsOutputLost) {
  const char kLost[] = "velmora : la sortie standard n'a pas pu etre ecrite.\n";
  const struct {
    const char* name;
    void (*write)();
  } doors[] = {
      {"text", [] { Write("x"); }},
      {"characters", [] { WriteResult("\x82"); }},
      {"a clear", [] { ClearScreen(); }},
      {"the progress line", [] { WriteProgressLine("Progression : 1 %"); }},
      {"the editor", [] { WriteForEditor(">abc"); }},
  };
  for (const auto& door : doors) {
    SCOPED_TRACE(door.name);
    terminal_.error.clear();
    Begin(true, false, true);
    EXPECT_FALSE(FinishWriter());
    terminal_.failing = true;
    door.write();
    terminal_.failing = false;
    Write("the dialogue goes on\n");
    EXPECT_TRUE(FinishWriter());
    EXPECT_EQ(terminal_.error, kLost);
  }
}

// A stream closed at start is output lost before anything is written.
TEST_F(WriterTest, OutputLostAtStartIsReportedAtTheEnd) {
  WriterSetup setup;
  setup.terminal = &terminal_;
  setup.lost = true;
  StartWriter(setup);
  EXPECT_TRUE(FinishWriter());
  EXPECT_FALSE(terminal_.error.empty());
}

TEST_F(WriterTest, NamesOnStandardErrorAreHarmlessAtATerminal) {
  WriterSetup setup;
  setup.terminal = &terminal_;
  StartWriter(setup);
  EXPECT_EQ(ShownOnError("z\x1b]2;x\x07"), "z\x1b]2;x\x07");
  setup.error_is_terminal = true;
  StartWriter(setup);
  EXPECT_EQ(ShownOnError("z\x1b]2;x\x07"), "z^[]2;x^G");
}

}  // namespace

}  // namespace velmora
