// Answers typed at a terminal, as a person types them: edited with the
// arrows and the emacs keys, recalled with Up, file names completed with
// Tab. Each row types its keys and reads the screen the terminal shows.
// pty_modes_test.cpp has what gives the terminal back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "edit_fixture.h"
#include "pty_fixture.h"
#include "test_files.h"

namespace velmora {

namespace pty_testing {
namespace {

using test_files::Listing;
using test_files::ReadAll;
using test_files::Shifted;
using test_files::WriteAll;

// Keys typed at the source prompt, the row they show, and then Enter: the
// path they make must open, which brings the destination prompt.
TEST_F(EditTest, KeysEditTheLineAndTabWritesNamesThatOpen) {
  const struct {
    const char* name;
    const char* keys;
    const char* shown;
  } rows[] = {
      {"Left, Home and End", "lain.tx\x1b[D\x1b[D\x1b[Hp\x1b[Ft", ">plain.txt"},
      {"Ctrl+A and Ctrl+E", "lain.tx\x01p\x05t", ">plain.txt"},
      {"Backspace and Delete", "pXlain.txtt\x7f\x01\x1b[C\x1b[3~",
       ">plain.txt"},
      {"Ctrl+U takes the line, Ctrl+W a word", "wrong\x15plain.txt tmp\x17",
       ">plain.txt"},
      {"Tab completes a unique name", "pl\t", ">plain.txt"},
      {"a folder, then a file in it", "Me\t\t", ">Mes\\ documents/note.txt"},
      {"a name with blanks and brackets", "rap\t",
       ">rapport\\ \\(final\\).txt"},
      {"inside quotes", "\"Me\tn\t", ">\"Mes documents/note.txt\""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    StartInFolder();
    OpenEncryption();
    Type(row.keys);
    EXPECT_TRUE(ScreenShows(row.shown)) << ScreenText();
    Type("\n");
    EXPECT_TRUE(ReadUntil(kDestinationPrompt)) << ScreenText();
    Stop();
  }
}

TEST_F(EditTest, TabTwiceListsTheNamesThatFitAndDrawsTheLineAgain) {
  StartInFolder();
  OpenEncryption();
  Type("no\t");
  ASSERT_TRUE(ScreenShows(">not")) << ScreenText();
  Type("\t");
  EXPECT_TRUE(ScreenEndsWith({"Indiquez le chemin COMPLET du fichier a crypter",
                              ">not", "notes.txt   notice.txt", ">not"}))
      << ScreenText();
  Type("es.txt\n");
  EXPECT_TRUE(ReadUntil(kDestinationPrompt)) << ScreenText();
}

// "~" names the home folder, as the shells read it, and Tab reads it so
// too, leaving the "~" as typed in the line.
TEST_F(EditTest, TabReadsATildeAsTheHomeFolderAndLeavesItAsTyped) {
  Launch launch;
  launch.home = folder_ + "/Mes documents";
  StartInFolder(launch);
  OpenEncryption();
  Type("~/no\t");
  ASSERT_TRUE(ScreenShows(">~/note.txt")) << ScreenText();
  Type("\n");
  ASSERT_TRUE(ReadUntil(kDestinationPrompt)) << ScreenText();
  Type("~/note.vel\n5\n");
  ASSERT_TRUE(ReadUntil(kFollowUp)) << ScreenText();
  EXPECT_EQ(ReadAll(folder_ + "/Mes documents/note.vel"), Shifted("note\n", 5));
}

// A folder that cannot be listed completes nothing; the second Tab says
// why under the line, as a screen says it, and draws the line again.
TEST_F(EditTest, TabTwiceSaysWhyAFolderCannotBeListed) {
  StartInFolder();
  OpenEncryption();
  Type("nulle/pa\t");
  ASSERT_TRUE(ScreenShows(">nulle/pa")) << ScreenText();
  Type("\t");
  EXPECT_TRUE(ScreenEndsWith(
      {"Indiquez le chemin COMPLET du fichier a crypter", ">nulle/pa",
       "velmora : nulle/ : dossier introuvable", ">nulle/pa"}))
      << ScreenText();
}

// File names that hold control characters (ESC, BEL, a CSI in UTF-8) are
// listed and completed visibly, never sent raw: the terminal keeps its
// title and its screen, and types no cursor report into the answer. The
// completed name still opens its file.
TEST_F(EditTest, NamesWithControlCharactersNeverDriveTheTerminal) {
  const std::string csi =
      "\xC2\x9B";  // U+009B, the C1 control sequence introducer
  WriteAll(folder_ + "/z\x1b]2;PWNED\x07", "title\n");
  WriteAll(folder_ + "/z\x1b[?1049h", "screen\n");
  WriteAll(folder_ + "/z" + csi + "6n", "c1\n");
  WriteAll(folder_ + "/q\x1b[6n", "report\n");
  StartInFolder();
  OpenEncryption();
  Type("z\t\t");
  EXPECT_TRUE(ScreenShows("z^[[?1049h     z^[]2;PWNED^G  z\\x9B6n"))
      << ScreenText();
  Type("\x15q\t");
  EXPECT_TRUE(ScreenShows(">q^[\\[6n")) << ScreenText();
  Type("\n");
  ASSERT_TRUE(ReadUntil(kDestinationPrompt)) << ScreenText();
  for (const char* raw : {"\x1b]2;", "\x1b[?1049h", "\x1b[6n", "\x9B"}) {
    EXPECT_EQ(seen_.find(raw), std::string::npos)
        << "sent to the terminal: " << raw + 1;
  }
  Type("out.vel\n1\n");
  ASSERT_TRUE(ReadUntil(kFollowUp));
  EXPECT_EQ(ReadAll(folder_ + "/out.vel"), Shifted("report\n", 1));
}

// Tab at an answer that is no path is a blank, as typed: the saw-tooth
// screen takes the word before it, and lets the rest of the line go.
TEST_F(EditTest, TabIsTakenAsTypedAtOtherAnswers) {
  StartInFolder();
  Type("1\n");
  ASSERT_TRUE(ReadUntil("  0) Retour\r\n>"));
  Type("2\n");
  ASSERT_TRUE(ReadUntil("(max 100 caracteres) :\r\n>"));
  Type("pl\tain\n");
  ASSERT_TRUE(ReadUntil(kFollowUp)) << ScreenText();
  EXPECT_TRUE(ScreenShows(
      "velmora : un seul mot est lu, le reste de la ligne est ignore : ain"))
      << ScreenText();
  EXPECT_NE(seen_.find("Voici le texte crypte :\r\n\r\npl\r\n"),
            std::string::npos);
}

TEST_F(EditTest, UpRecallsTheSourcePathToEditIntoTheDestination) {
  StartInFolder();
  OpenEncryption();
  Type("plain.txt\n");
  ASSERT_TRUE(ReadUntil(kDestinationPrompt));
  Type("\x1b[A");
  ASSERT_TRUE(ScreenShows(">plain.txt")) << ScreenText();
  Type("\x7f\x7f\x7fvel\n");
  ASSERT_TRUE(ReadUntil("(chiffre ou nombre)\r\n>"));
  Type("1\n");
  ASSERT_TRUE(ReadUntil(kFollowUp));
  EXPECT_EQ(ReadAll(folder_ + "/plain.vel"), Shifted("plain\n", 1));
  Type("1\n");
  EXPECT_EQ(EndStatus(), 0);
}

// A name with a blank typed without quotes names no file: the screen says
// so, naming the whole line with the hint, and keeps saying it until the
// next line is typed, the line let go; no part of it answers the follow-up
// prompt, which would clear the screen at once.
TEST_F(EditTest, ASourceThatCannotBeOpenedStaysOnTheScreen) {
  Launch wide;
  wide.columns = 120;  // the reason line on one row
  StartInFolder(wide);
  OpenEncryption();
  Type("Mes documents/note.txt\n");
  ASSERT_TRUE(ReadUntil(kFollowUp)) << ScreenText();
  EXPECT_TRUE(ScreenEndsWith(
      {">Mes documents/note.txt",
       "Erreur d'ouverture fichier. Le fichier existe t'il?",
       "velmora : Mes documents/note.txt : nom avec des blancs sans "
       "guillemets (un nom avec des blancs s'ecrit entre guillemets)",
       "", "0)Menu - 1)Quitter", ">"}))
      << ScreenText();
  // The follow-up prompt waits for a line: nothing more comes meanwhile.
  EXPECT_TRUE(Eventually([this] { return WaitingForALine(); }));
  ReadAvailable();
  EXPECT_TRUE(ScreenEndsWith({"0)Menu - 1)Quitter", ">"})) << ScreenText();
  Type("1\n");
  EXPECT_EQ(EndStatus(), 2);
}

// Up recalls the lines typed at the same kind of answer: at the second
// file screen's source prompt the paths typed at the first, not the menu
// answers and the key typed since.
TEST_F(EditTest, UpRecallsTheLinesOfTheSameKindOfAnswer) {
  StartInFolder();
  OpenEncryption();
  Type("plain.txt\n");
  ASSERT_TRUE(ReadUntil(kDestinationPrompt));
  Type("out.vel\n7\n");
  ASSERT_TRUE(ReadUntil(kFollowUp));
  Type("0\n");
  ASSERT_TRUE(ReadUntil(kMenu));
  OpenEncryption();
  Type("\x1b[A");
  EXPECT_TRUE(ScreenShows(">out.vel")) << ScreenText();
  Type("\x1b[A");
  EXPECT_TRUE(ScreenShows(">plain.txt")) << ScreenText();
  Type("\n");
  ASSERT_TRUE(ReadUntil(kDestinationPrompt)) << ScreenText();
  Type("\x1b[A");  // a path again: the destination before
  EXPECT_TRUE(ScreenShows(">plain.txt")) << ScreenText();
}

TEST_F(EditTest, LinesPastedAtOnceAreAllAnswered) {
  StartInFolder();
  Type("3\nplain.txt\nout.vel\n2\n1\n");
  EXPECT_EQ(EndStatus(), 0) << ScreenText();
  EXPECT_EQ(ReadAll(folder_ + "/out.vel"), Shifted("plain\n", 2));
}

TEST_F(EditTest, CtrlDOnAnEmptyLineEndsTheInput) {
  StartInFolder();
  Type("\x04");
  EXPECT_EQ(EndStatus(), 1);
  EXPECT_TRUE(ScreenEndsWith({"   0) Quitter", ">", ""})) << ScreenText();
}

}  // namespace
}  // namespace pty_testing

}  // namespace velmora
