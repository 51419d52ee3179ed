// At a terminal a line answers its prompt: what a person types past an
// answer on its line is let go and said, never taken for the next answer;
// a Caesar key that follows the word still is, and so are answers typed
// ahead; a name with a blank typed without quotes names no file. Each row
// types as a person does and reads the rendered screen, standard error
// included (both go to the terminal).
#include <gtest/gtest.h>

#include <string>

#include "pty_fixture.h"
#include "test_files.h"

namespace velmora {

namespace pty_testing {
namespace {

using test_files::Listing;
using test_files::ReadAll;
using test_files::Shifted;
using test_files::WriteAll;

const char kLetGo[] =
    "velmora : un seul mot est lu, le reste de la ligne est ignore : ";

class LineTest : public PtyTest {
 protected:
  // A UTF-8 terminal wide enough for every line on one row, in a folder of
  // its own, at the main menu.
  void StartHere() {
    folder_ = MakeFolder();
    ASSERT_FALSE(folder_.empty());
    Launch launch;
    launch.columns = 160;
    launch.locale = {{"LANG", "C.UTF-8"}};
    launch.folder = folder_;
    Start(launch);
    ASSERT_TRUE(ReadUntil(kMenu));
  }

  // Waits until the program waits for a line, with the screen ending as
  // `last` says: nothing typed so far answered the prompt.
  void ExpectWaitingWith(const std::vector<std::string>& last) {
    EXPECT_TRUE(Eventually([this] { return WaitingForALine(); }));
    ReadAvailable();
    EXPECT_TRUE(ScreenEndsWith(last)) << ScreenText();
  }

  std::string folder_;
};

// The saw-tooth of "déjà vu, mon ami": the result of "déjà" stays on the
// screen until the follow-up prompt is answered; the rest is said.
TEST_F(LineTest, TheSawToothResultStaysUntilTheFollowUpIsAnswered) {
  StartHere();
  Type("1\n2\n");
  ASSERT_TRUE(ReadUntil("(max 100 caracteres) :\r\n>"));
  Type("d\xC3\xA9j\xC3\xA0 vu, mon ami\n");
  ASSERT_TRUE(ReadUntil(kFollowUp)) << ScreenText();
  ExpectWaitingWith({">d\xC3\xA9j\xC3\xA0 vu, mon ami",
                     std::string(kLetGo) + "vu, mon ami", "", "",
                     "Voici le texte crypte :", "", "dj\xC3\xA9\xC3\xA0",
                     "0)Menu - 1)Quitter", ">"});
  Type("1\n");
  EXPECT_EQ(EndStatus(), 0);
}

// The Caesar screen with "déjà vu": the key prompt waits for the key.
TEST_F(LineTest, TheKeyPromptWaitsAfterAWordWithABlank) {
  StartHere();
  Type("1\n1\n");
  ASSERT_TRUE(ReadUntil(kSubmenu));
  Type("d\xC3\xA9j\xC3\xA0 vu\n");
  ASSERT_TRUE(ReadUntil("Cle : ")) << ScreenText();
  ExpectWaitingWith({std::string(kLetGo) + "vu", "",
                     "Entrez une Cle de cryptage(chiffre) :",
                     "Pour avoir un texte crypte avec les lettres de "
                     "l'alphabet, la cle doit etre comprise entre 1 et 10. Au "
                     "dela, le texte comprendra des caracteres inhabituels.",
                     "Cle :"});
  Type("3\n");
  ASSERT_TRUE(ReadUntil(kPause)) << ScreenText();
  // d é j à, each three further in code page 850: g, à (0x85), m, ê (0x88).
  EXPECT_TRUE(ScreenShows("g\xC3\xA0m\xC3\xAA")) << ScreenText();
}

// A line that answers nothing (Enter alone, or blanks) shows what stood
// before the answer on its row again, so that the same question is seen
// to stand: the prompt marker, a key's prompt.
TEST_F(LineTest, ALineThatAnswersNothingShowsThePromptAgain) {
  StartHere();
  Type("3\n");
  ASSERT_TRUE(ReadUntil("a crypter\r\n>")) << ScreenText();
  Type("\n");
  ExpectWaitingWith(
      {"Indiquez le chemin COMPLET du fichier a crypter", ">", ">"});
  Type("  \n");
  ExpectWaitingWith(
      {"Indiquez le chemin COMPLET du fichier a crypter", ">", ">", ">"});
  Type("nulle-part\n");
  ASSERT_TRUE(ReadUntil(kFollowUp)) << ScreenText();
  Type("0\n2\n1\nabc\n");
  ASSERT_TRUE(ReadUntil("Entrez la Cle de decryptage(chiffre) : "))
      << ScreenText();
  Type("\n");
  ExpectWaitingWith({"abc", "Entrez la Cle de decryptage(chiffre) :",
                     "Entrez la Cle de decryptage(chiffre) :"});
  Type("1\n");
  ASSERT_TRUE(ReadUntil(kFollowUp)) << ScreenText();
  EXPECT_TRUE(ScreenShows("`ab")) << ScreenText();
}

// A key after the word on its line, or answers typed ahead on one line:
// as a script gives them, they still work.
TEST_F(LineTest, AKeyAfterTheWordAndAnswersTypedAheadStillWork) {
  for (const char* typed : {"1\n1\nBonjour 3\n", "1 1 Bonjour 3 1\n"}) {
    SCOPED_TRACE(typed);
    StartHere();
    Type(typed);
    ASSERT_TRUE(ReadUntil(kPause)) << ScreenText();
    EXPECT_TRUE(ScreenShows("Erqmrxu")) << ScreenText();
    EXPECT_EQ(seen_.find("velmora : "), std::string::npos) << ScreenText();
    ASSERT_TRUE(PauseIsWaiting());
    Type(" ");
    if (typed[1] == '\n') Type("1\n");  // the follow-up, not typed ahead
    EXPECT_EQ(EndStatus(), 0) << ScreenText();
    Stop();
  }
}

// A word changed is said: cut at 100 characters, characters that code page
// 850 lacks; and a key's leftovers are let go rather than answer the pause.
TEST_F(LineTest, WhatATextScreenChangesIsSaid) {
  StartHere();
  Type("1\n1\nc\xC5\x93ur_\xE2\x82\xAC\n");
  ASSERT_TRUE(ReadUntil("Cle : ")) << ScreenText();
  Type("3abc\n");
  ASSERT_TRUE(ReadUntil(kPause)) << ScreenText();
  EXPECT_TRUE(ScreenShows(
      "velmora : ces caracteres ne peuvent pas etre chiffres et sont lus "
      "comme ? : \xC5\x93 \xE2\x82\xAC"))
      << ScreenText();
  EXPECT_TRUE(
      ScreenShows("velmora : la cle lue est 3, le reste est ignore : abc"))
      << ScreenText();
  // "c?ur_?" three further.
  EXPECT_TRUE(ScreenShows("fBxubB")) << ScreenText();
  ASSERT_TRUE(PauseIsWaiting());
  Type(" ");
  ASSERT_TRUE(ReadUntil(kFollowUp));
  Type("0\n1\n2\n" + std::string(120, 'x') + "\n");
  ASSERT_TRUE(ReadUntil(kFollowUp)) << ScreenText();
  EXPECT_TRUE(ScreenShows("velmora : mot coupe a 100 caracteres"))
      << ScreenText();
  EXPECT_TRUE(ScreenShows(std::string(100, 'x'))) << ScreenText();
}

// A name with a blank typed without quotes names no file: the destination
// "rapport 2024", where "rapport" exists, writes nothing; the source
// "rapport 2024.txt", where both halves exist, opens nothing.
TEST_F(LineTest, AnUnquotedNameWithABlankChangesNoFile) {
  StartHere();
  WriteAll(folder_ + "/plain.txt", "plain\n");
  WriteAll(folder_ + "/rapport", "rapport\n");
  WriteAll(folder_ + "/2024.txt", "2024\n");
  const auto before = Listing(folder_);
  Type("3\nplain.txt\nrapport 2024\n");
  ASSERT_TRUE(ReadUntil("(chiffre ou nombre)\r\n>")) << ScreenText();
  ExpectWaitingWith({"Entrez la cle de cryptage (chiffre ou nombre)", ">"});
  Type("7\n");
  ASSERT_TRUE(ReadUntil(kFollowUp)) << ScreenText();
  EXPECT_TRUE(ScreenEndsWith(
      {">7", "", "Cryptage...", "", "Erreur d'ouverture fichier.",
       "velmora : rapport 2024 : nom avec des blancs sans guillemets (un nom "
       "avec des blancs s'ecrit entre guillemets)",
       "", "0)Menu - 1)Quitter", ">"}))
      << ScreenText();
  Type("0\n3\nrapport 2024.txt\n");
  ASSERT_TRUE(ReadUntil(kFollowUp)) << ScreenText();
  ExpectWaitingWith(
      {">rapport 2024.txt",
       "Erreur d'ouverture fichier. Le fichier existe t'il?",
       "velmora : rapport 2024.txt : nom avec des blancs sans guillemets (un "
       "nom avec des blancs s'ecrit entre guillemets)",
       "", "0)Menu - 1)Quitter", ">"});
  Type("1\n");
  EXPECT_EQ(EndStatus(), 2);
  EXPECT_EQ(Listing(folder_), before);
  EXPECT_EQ(ReadAll(folder_ + "/rapport"), "rapport\n");
  EXPECT_EQ(ReadAll(folder_ + "/2024.txt"), "2024\n");
}

// A name that Tab wrote in quotes is lengthened by typing after its
// closing quote: "Mes notes.pdf".vel names Mes notes.pdf.vel.
TEST_F(LineTest, ANameTabQuotedIsLengthenedByTypingAfterIt) {
  StartHere();
  WriteAll(folder_ + "/Mes notes.pdf", "notes");
  Type("3\n\"Mes no\t\n");
  ASSERT_TRUE(ReadUntil("au final\r\n>")) << ScreenText();
  Type("\"Mes no\t");
  ASSERT_TRUE(ScreenShows(">\"Mes notes.pdf\"")) << ScreenText();
  Type(".vel\n2\n");
  ASSERT_TRUE(ReadUntil(kFollowUp)) << ScreenText();
  EXPECT_TRUE(ScreenShows("Cryptage fichier termine avec succes."))
      << ScreenText();
  EXPECT_EQ(ReadAll(folder_ + "/Mes notes.pdf.vel"), Shifted("notes", 2));
}

}  // namespace
}  // namespace pty_testing

}  // namespace velmora
