/*
 * Runs the screen furniture on string streams instead of a terminal and compares the whole output,
 * then reads a word to see what input is left.
 */
#include "screen_furniture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "console.h"
#include "input.h"
#include "progress_line.h"
#include "writer.h"

namespace velmora {

namespace {

TEST(ScreenFurnitureTest, FurnitureOffATerminal) {
  std::istringstream in("still here");
  std::ostringstream out;
  UseConsoleStreams(in, out);
  ClearScreen();
  ShowProgress("Progression : 50 %");  // a terminal's alone
  EraseProgress();
  ScreenHeader(2);
  PromptMarker();
  Pause();
  EXPECT_EQ(out.str(),
            "\f"
            "---------------------------\n"
            "Velmora 1.3 by Tandrel\n"
            "---------------------------\n"
            "\n\n"
            ">"
            "Appuyez sur une touche pour continuer...\n");
  // The pause consumes no input.
  char word[16] = {};
  // Reading stops at the space, hence 5. Had the pause taken one byte, the word would be "till",
  // of length 4.
  EXPECT_EQ(ReadWord(word, sizeof word), 5u);
  EXPECT_STREQ(word, "still");
}

}  // namespace

}  // namespace velmora
