// The file screens as a person meets them at a terminal: a name with a
// blank typed without quotes names no file (nothing opened, created or
// changed, whatever the files its halves name), a missing folder is said as
// a folder, and an existing file is replaced only when the person says so.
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

// At a terminal an existing file named as destination (a link to one
// included) is asked about before the key: "o" or "oui", in any case and
// with blanks around, replaces it; anything else replaces nothing and asks
// for the destination again. Through a pipe nothing is asked, as scripts
// rely on.
TEST_F(FileScreenTest, AnExistingFileIsReplacedOnlyWhenThePersonSaysSo) {
  const std::string other = near_ + "/other.vel";
  const std::string asked_again =
      "Indiquez le chemin COMPLET du fichier crypte au final\n>";
  const struct {
    std::string answers;  // after the destination's line
    bool at_terminal;
    bool replaced;
    int questions;
  } cases[] = {
      {"o\n7\n1\n", true, true, 1},
      {"  OUI \n7\n1\n", true, true, 1},
      {"Oui\n7\n1\n", true, true, 1},
      {"n\n" + other + "\n7\n1\n", true, false, 1},
      {"\n" + other + "\n7\n1\n", true, false, 1},
      {"yes\n" + other + "\n7\n1\n", true, false, 1},
      {"non\n" + destination_ + "\nouii\n" + other + "\n7\n1\n", true, false,
       2},
      {"7\n1\n", false, true, 0},
  };
  for (Kind kind : {kExisting, kSymbolicLink, kHardLink}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(KindName(kind)) + ", " + c.answers);
      Prepare(kind);
      const std::string typed =
          "3\n" + source_ + "\n" + destination_ + "\n" + c.answers;
      EXPECT_EQ(Run(typed, c.at_terminal), 0);
      const std::string question = ">Le fichier " + destination_ +
                                   " existe deja. Le remplacer ? (o/n)\n>";
      std::size_t questions = 0;
      for (auto at = terminal_.log.find(question); at != std::string::npos;
           at = terminal_.log.find(question, at + 1)) {
        ++questions;
      }
      EXPECT_EQ(questions, static_cast<std::size_t>(c.questions))
          << terminal_.log;
      if (c.replaced) {
        EXPECT_EQ(ReadAll(Holder(kind)), Shifted(plain_, 7));
        EXPECT_EQ(terminal_.log.find(asked_again, terminal_.log.find(question)),
                  std::string::npos);
      } else {
        EXPECT_EQ(ReadAll(Holder(kind)), kOld);
        EXPECT_EQ(ReadAll(other), Shifted(plain_, 7));
        EXPECT_NE(terminal_.log.find(question + asked_again), std::string::npos)
            << "the destination was not asked for again";
      }
    }
  }
}

// The decryption screen asks its own destination question again; the end
// of input at the question ends the run with nothing changed.
TEST_F(FileScreenTest, TheQuestionOnTheDecryptionScreenAndTheEndOfInput) {
  Prepare(kExisting);
  EXPECT_EQ(Run("4\n" + source_ + "\n" + destination_ + "\nn\n", true), 1);
  EXPECT_NE(terminal_.log.find(" existe deja. Le remplacer ? (o/n)\n>"
                               "Indiquez le chemin COMPLET du fichier "
                               "decrypte au final\n>\n"),
            std::string::npos)
      << terminal_.log;
  Prepare(kExisting);
  EXPECT_EQ(Run("3\n" + source_ + "\n" + destination_ + "\n", true), 1);
  EXPECT_EQ(terminal_.log.substr(terminal_.log.size() - 5), "n)\n>\n");
  EXPECT_EQ(ReadAll(destination_), kOld);
  EXPECT_EQ(Listing(near_), near_before_);
  EXPECT_EQ(files_.Count("OpenForWriting"), 0);
}

// Only a file whose content would be replaced is asked about: not a new
// file, the source itself, a folder, or a name refused for its blanks.
TEST_F(FileScreenTest, NothingIsAskedOfWhatWouldNotReplaceAFile) {
  const struct {
    const char* name;
    std::string destination;
    int status;
  } cases[] = {
      {"new file", near_ + "/new.vel", 0},
      {"the source itself", source_, 2},
      {"a folder", near_, 2},
      {"a name with a blank", destination_ + " 7", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare(kExisting);
    EXPECT_EQ(Run("3\n" + source_ + "\n" + c.destination + "\n7\n1\n", true),
              c.status);
    EXPECT_EQ(terminal_.log.find("existe deja"), std::string::npos);
    EXPECT_EQ(ReadAll(destination_), kOld);
  }
}

// A backup that a run left (a power cut, a kill during a copy in place) is
// said on standard error at the start of each file screen, after its header
// and before its first question, with the destination its record names;
// the program leaves it where it is.
TEST_F(FileScreenTest, ABackupLeftBehindIsSaidAtTheStartOfEachFileScreen) {
  Prepare(kExisting);
  for (const std::string& folder :
       {home_ + "/.local", home_ + "/.local/state", state_}) {
    memory_.AddFolder(folder);
  }
  const std::string backup = state_ + "/out.vel.k3x9qa.sauvegarde";
  memory_.WriteFile(backup, kOld);
  memory_.WriteFile(state_ + "/out.vel.k3x9qa.chemin", destination_ + "\n");
  const std::string missing = near_ + "/none.bin";
  EXPECT_EQ(Run("3\n" + missing + "\n0\n4\n" + missing + "\n1\n", true), 2);
  const std::string said =
      "velmora : une copie interrompue a laisse le contenu d'origine de " +
      destination_ + " dans " + backup + "\n";
  const std::string reason =
      "velmora : " + missing + " : fichier introuvable\n";
  EXPECT_EQ(terminal_.error, said + reason + said + reason);
  ASSERT_EQ(terminal_.error_at.size(), 4u);
  const std::string header =
      "---------------------------\nVelmora 1.3 by Tandrel\n"
      "---------------------------\n\n";
  for (const std::size_t at : {terminal_.error_at[0], terminal_.error_at[2]}) {
    ASSERT_GE(at, header.size());
    EXPECT_EQ(terminal_.log.substr(at - header.size(), header.size()), header)
        << "not said after the header";
    EXPECT_EQ(terminal_.log.substr(at, 9),
              at == terminal_.error_at[0] ? "Cryptage " : "Decryptag")
        << "not said before the first question";
  }
  EXPECT_EQ(ReadAll(backup), kOld);
  EXPECT_EQ(Listing(state_).size(), 2u);
}

}  // namespace
}  // namespace replace_testing

}  // namespace velmora
