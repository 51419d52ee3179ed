// At a terminal a file that exists is replaced only when the person says
// so: named as destination, typed or completed by Tab, it is asked about
// before the key; "n" asks for another destination, "o" goes on. The
// question's answer is kept in no history.
#include <gtest/gtest.h>

#include <string>

#include "pty_fixture.h"
#include "test_files.h"

namespace velmora {

namespace pty_testing {
namespace {

using test_files::ReadAll;
using test_files::Shifted;
using test_files::WriteAll;

const char kQuestion[] = "Le fichier rapport existe deja. Le remplacer ? (o/n)";
const char kUp[] = "\x1b[A";

class QuestionTest : public PtyTest {
 protected:
  // A UTF-8 terminal in a folder of its own that holds plain.txt and an
  // existing rapport, at the destination's question of the encryption
  // screen.
  void StartAtTheDestination() {
    folder_ = MakeFolder();
    ASSERT_FALSE(folder_.empty());
    WriteAll(folder_ + "/plain.txt", "plain\n");
    WriteAll(folder_ + "/rapport", "rapport\n");
    Launch launch;
    launch.locale = {{"LANG", "C.UTF-8"}};
    launch.folder = folder_;
    Start(launch);
    ASSERT_TRUE(ReadUntil(kMenu));
    Type("3\nplain.txt\n");
    ASSERT_TRUE(ReadUntil("crypte au final\r\n>")) << ScreenText();
  }

  std::string folder_;
};

TEST_F(QuestionTest, NoAsksAgainAndYesReplaces) {
  StartAtTheDestination();
  Type("rapport\n");
  ASSERT_TRUE(ReadUntil(std::string(kQuestion) + "\r\n>")) << ScreenText();
  ASSERT_TRUE(Eventually([this] { return WaitingForALine(); }));
  Type("n\n");
  ASSERT_TRUE(ReadUntil("crypte au final\r\n>")) << ScreenText();
  // Completed by Tab to the existing name: asked about all the same.
  Type("rap\t\n");
  ASSERT_TRUE(ReadUntil(std::string(kQuestion) + "\r\n>")) << ScreenText();
  // Up recalls no earlier answer to the question: "n" would refuse.
  Type(std::string(kUp) + "o\n");
  ASSERT_TRUE(ReadUntil("(chiffre ou nombre)\r\n>")) << ScreenText();
  Type("7\n");
  ASSERT_TRUE(ReadUntil(kFollowUp)) << ScreenText();
  EXPECT_TRUE(ScreenShows("Cryptage fichier termine avec succes."))
      << ScreenText();
  EXPECT_TRUE(ScreenShows(">rapport")) << ScreenText();
  Type("1\n");
  EXPECT_EQ(EndStatus(), 0);
  EXPECT_EQ(ReadAll(folder_ + "/rapport"), Shifted("plain\n", 7));
}

TEST_F(QuestionTest, TheEndOfInputAtTheQuestionChangesNothing) {
  StartAtTheDestination();
  Type("rapport\n");
  ASSERT_TRUE(ReadUntil(std::string(kQuestion) + "\r\n>")) << ScreenText();
  Type("\x04");  // Ctrl+D
  EXPECT_EQ(EndStatus(), 1);
  EXPECT_EQ(ReadAll(folder_ + "/rapport"), "rapport\n");
}

}  // namespace
}  // namespace pty_testing

}  // namespace velmora
