// The file screens as a person meets them at a terminal: a name with a
// blank typed without quotes names no file (nothing opened, created or
// changed, whatever the files its halves name), and a missing folder is
// said as a folder.
#include "file.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "console.h"
#include "fake_terminal.h"
#include "main.h"
#include "replace_fixture.h"

namespace velmora {

namespace replace_testing {
namespace {

class FileScreenTest : public ReplaceTest {
 protected:
  // Runs the program on `typed`, as typed at a terminal or through a pipe:
  // the exit status.
  int Run(const std::string& typed, bool at_terminal) {
    std::istringstream in(typed);
    terminal_ = FakeTerminal();
    ConsoleSetup setup;
    setup.input.stream = in.rdbuf();
    setup.input.is_terminal = at_terminal;
    setup.input.path_syntax = kPosixPathSyntax;
    setup.output.terminal = &terminal_;
    UseConsole(setup);
    return MainLoop(files_);
  }
  FakeTerminal terminal_;
};

constexpr char kHint[] = " (un nom avec des blancs s'ecrit entre guillemets)";

// A source typed "plain.bin out.vel" where both files exist: at a terminal
// neither is opened; through a pipe the first half is the source and the
// second the destination, as scripts rely on.
TEST_F(FileScreenTest, AnUnquotedSourceWithABlankOpensNothingAtATerminal) {
  Prepare(kExisting);
  const std::string line = source_ + " " + destination_;
  EXPECT_EQ(Run("3\n" + line + "\n1\n", true), 2);
  EXPECT_EQ(files_.Count("OpenForReading"), 0);
  EXPECT_EQ(files_.Count("OpenForWriting"), 0);
  EXPECT_EQ(ReadAll(destination_), kOld);
  EXPECT_EQ(Listing(near_), near_before_);
  EXPECT_NE(terminal_.log.find(
                ">Erreur d'ouverture fichier. Le fichier existe t'il?\n"),
            std::string::npos);
  EXPECT_EQ(terminal_.error, "velmora : " + line +
                                 " : nom avec des blancs sans guillemets" +
                                 kHint + "\n");

  Prepare(kExisting);
  EXPECT_EQ(Run("3\n" + line + " 7\n1\n", false), 0);
  EXPECT_TRUE(ReadAll(destination_) == Shifted(plain_, 7));
  EXPECT_EQ(terminal_.error, "");
}

// A destination typed "out.vel 7" (a name "out.vel 7" meant): at a
// terminal the key is asked all the same, then the destination refused;
// nothing is written, the existing out.vel least of all.
TEST_F(FileScreenTest, AnUnquotedDestinationWithABlankWritesNothing) {
  for (Kind kind : {kNew, kExisting}) {
    SCOPED_TRACE(KindName(kind));
    Prepare(kind);
    const std::string line = destination_ + " 7";
    EXPECT_EQ(Run("3\n" + source_ + "\n" + line + "\n5\n1\n", true), 2);
    EXPECT_EQ(files_.Count("OpenForWriting"), 0);
    EXPECT_EQ(files_.Count("CreateUnnamed") + files_.Count("CreateNew"), 0);
    EXPECT_EQ(Listing(near_), near_before_);
    if (kind == kExisting) {
      EXPECT_EQ(ReadAll(destination_), kOld);
    }
    EXPECT_NE(terminal_.log.find("(chiffre ou nombre)\n>\nCryptage...\n\n"
                                 "Erreur d'ouverture fichier.\n"),
              std::string::npos)
        << terminal_.log;
    EXPECT_EQ(terminal_.error, "velmora : " + line +
                                   " : nom avec des blancs sans guillemets" +
                                   kHint + "\n");
  }
}

TEST_F(FileScreenTest, AMissingFolderIsSaidAsAFolder) {
  const struct {
    const char* name;
    std::string typed;
    std::string error;
  } cases[] = {
      {"source in a missing folder", "3\n" + near_ + "/no/plain.bin\n1\n",
       "velmora : " + near_ + "/no/plain.bin : dossier introuvable\n"},
      {"source under a file", "3\n" + source_ + "/x\n1\n",
       "velmora : " + source_ + "/x : dossier introuvable\n"},
      {"missing source", "3\n" + near_ + "/none.bin\n1\n",
       "velmora : " + near_ + "/none.bin : fichier introuvable\n"},
      {"destination in a missing folder",
       "3\n" + source_ + "\n" + near_ + "/no/out.vel\n5\n1\n",
       "velmora : " + near_ + "/no/out.vel : dossier introuvable\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare(kNew);
    EXPECT_EQ(Run(c.typed, false), 2);
    EXPECT_EQ(terminal_.error, c.error);
    EXPECT_EQ(Listing(near_), near_before_);
  }
}

}  // namespace
}  // namespace replace_testing

}  // namespace velmora
