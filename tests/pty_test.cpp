// Runs the program on a pseudo-terminal, as a person at a terminal would:
// clear screen must use the terminal's escape sequence; every line typed
// must be answered at once; the About screen must show its "è" in the
// terminal's own characters.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "pty_fixture.h"

namespace velmora {

namespace pty_testing {
namespace {

TEST_F(PtyTest, ClearScreenErasesDisplayAndScrollback) {
  Start();
  ASSERT_TRUE(ReadUntil(kMenu));
  EXPECT_EQ(seen_.rfind(kClear, 0), 0u) << "the menu starts with clearing";
  EXPECT_EQ(seen_.find('\f'), std::string::npos);
  Type("0\n");
  EXPECT_EQ(EndStatus(), 1);
}

// Typed one line at a time, as a person does, every screen goes on as soon
// as its line is typed: a wrong answer at each kind of prompt, a text
// holding blanks, a missing file. Each line must bring what follows it
// with no further input typed.
TEST_F(PtyTest, EveryLineTypedIsAnsweredAtOnce) {
  const std::string folder = MakeFolder();
  ASSERT_FALSE(folder.empty());
  const std::string source = folder + "/plain.txt";
  std::ofstream(source) << "plain\n";
  const std::string destination = folder + "/out.vel";
  const std::string submenu = "  0) Retour\r\n>";
  const std::string key_refused =
      "Cle invalide : entrez un nombre entier.\r\n\r\n"
      "0)Menu - 1)Quitter\r\n>";
  struct Line {
    std::string typed;  // empty: nothing more is typed
    std::string then;   // what must follow with nothing more typed
  };
  const struct {
    const char* name;
    std::vector<Line> lines;
  } rows[] = {
      {"main menu", {{"bonjour\n", kMenu}, {"99\n", kMenu}}},
      {"encryption submenu", {{"1\n", submenu}, {"abc\n", kFollowUp}}},
      {"decryption submenu", {{"2\n", submenu}, {"9999999999\n", kFollowUp}}},
      {"follow-up prompt", {{"5\n", kFollowUp}, {"oui\n", kMenu}}},
      {"Caesar key",
       {{"1\n", submenu},
        {"1\n", "bugera...\r\n\r\n"},
        {"abc\n", "Cle : "},
        {"x\n", key_refused}}},
      {"Caesar decryption key",
       {{"2\n", submenu},
        {"1\n", "bugera...\r\n\r\n"},
        {"abc\n", "(chiffre) : "},
        {"-\n", key_refused}}},
      {"file key",
       {{"3\n", "a crypter\r\n>"},
        {source + "\n", "au final\r\n>"},
        {destination + "\n", "(chiffre ou nombre)\r\n>"},
        {"cle\n", key_refused}}},
      {"saw-tooth text holding blanks",
       {{"1\n", submenu},
        {"2\n", "(max 100 caracteres) :\r\n>"},
        {"Bonjour le monde\n", "Bnoroju\r\n0)Menu - 1)Quitter\r\n>"},
        {"0\n", kMenu}}},
      {"missing source file",
       {{"4\n", "deja crypte\r\n>"},
        {folder + "/missing.vel\n",
         "Le fichier existe t'il?\r\nvelmora : " + folder +
             "/missing.vel : fichier introuvable\r\n\r\n0)Menu - "
             "1)Quitter\r\n>"}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Start();
    ASSERT_TRUE(ReadUntil(kMenu));
    for (const Line& line : row.lines) {
      SCOPED_TRACE(line.typed);
      const std::size_t typed_at = seen_.size();
      Type(line.typed);
      ASSERT_TRUE(ReadUntil(line.then))
          << "waited for more input; the screen shows: "
          << seen_.substr(typed_at);
    }
    Stop();
  }
}

TEST_F(PtyTest, AboutScreenShowsItsAccentInTheTerminalsCharacters) {
  const struct {
    std::vector<std::pair<const char*, const char*>> locale;
    const char* manner;
  } cases[] = {
      {{{"LANG", "C.UTF-8"}}, "mani\xc3\xa8re"},
      {{{"LC_ALL", "C.UTF-8"}, {"LANG", "C"}}, "mani\xc3\xa8re"},
      {{{"LC_CTYPE", "C.UTF-8"}}, "mani\xc3\xa8re"},
      // Named but not installed (a minimal system has C.UTF-8 alone).
      {{{"LANG", "fr_FR.UTF-8"}}, "mani\xc3\xa8re"},
      {{{"LANG", "xx_XX.utf8"}}, "mani\xc3\xa8re"},
      {{{"LANG", "fr_FR.ISO-8859-1"}}, "mani\xe8re"},
      {{{"LANG", "C"}}, "mani\xe8re"},
      {{{"LC_ALL", "C"}, {"LANG", "C.UTF-8"}}, "mani\xe8re"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale.front().first + std::string("=") +
                 c.locale.front().second);
    Launch launch;
    launch.locale = c.locale;
    Start(launch);
    ASSERT_TRUE(ReadUntil(kMenu));
    Type("5\n");
    ASSERT_TRUE(ReadUntil("les lire...\r\n"));
    EXPECT_NE(seen_.find(std::string("fichiers de ") + c.manner + " a ce"),
              std::string::npos);
    Type("1\n");
    EXPECT_EQ(EndStatus(), 0);
    Stop();
  }
}

}  // namespace
}  // namespace pty_testing

}  // namespace velmora
