// Runs the program on a pseudo-terminal, as a person at a terminal would:
// clear screen must use the terminal's escape sequence; every line typed
// must be answered at once; the progress line must fit the terminal and
// leave no trace; the About screen must show its "è" in the terminal's own
// characters.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "pty_fixture.h"
#include "terminal_model.h"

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
// within a second, with no further input.
TEST_F(PtyTest, EveryLineTypedIsAnsweredAtOnce) {
  char folder[] = "/tmp/velmora-pty.XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string source = std::string(folder) + "/plain.txt";
  std::ofstream(source) << "plain\n";
  const std::string destination = std::string(folder) + "/out.vel";
  const std::string submenu = "  0) Retour\r\n>";
  const std::string key_refused =
      "Cle invalide : entrez un nombre entier.\r\n\r\n"
      "0)Menu - 1)Quitter\r\n>";
  struct Line {
    std::string typed;  // empty: nothing more is typed
    std::string then;   // what must follow within a second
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
        {"", kMenu}}},
      {"missing source file",
       {{"4\n", "deja crypte\r\n>"},
        {std::string(folder) + "/missing.vel\n",
         "Le fichier existe t'il?\r\n\r\n0)Menu - 1)Quitter\r\n>"}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Start();
    ASSERT_TRUE(ReadUntil(kMenu));
    for (const Line& line : row.lines) {
      SCOPED_TRACE(line.typed);
      const std::size_t typed_at = seen_.size();
      Type(line.typed);
      ASSERT_TRUE(ReadUntil(line.then, 1000))
          << "waited for more input; the screen shows: "
          << seen_.substr(typed_at);
    }
    Stop();
  }
  std::remove(source.c_str());
  std::remove(destination.c_str());
  rmdir(folder);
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

// The progress line of a long byte loop shows on a terminal, never wraps,
// and is gone from the finished screen, on a wide and on a narrow terminal,
// and on one narrowed while the line is shown, which re-flows it onto two
// rows. The destination is a pipe that this test drains slowly, so that the
// loop runs for about two seconds.
TEST_F(PtyTest, ProgressOfALongFileLoopLeavesTheScreenAsIfItWasNeverThere) {
  const struct {
    unsigned short columns;
    unsigned short narrowed;  // 0: kept
  } cases[] = {{80, 0}, {40, 0}, {80, 40}};
  for (const auto& c : cases) {
    const unsigned short columns = c.columns;
    const unsigned short narrowed = c.narrowed;
    SCOPED_TRACE(std::to_string(columns) + " narrowed to " +
                 std::to_string(narrowed));
    char folder[] = "/tmp/velmora-pty.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string source = std::string(folder) + "/plain.bin";
    const std::string destination = std::string(folder) + "/slow.pipe";
    constexpr std::size_t kSize = 24u << 20;
    {
      std::ofstream out(source, std::ios::binary);
      std::string chunk(1 << 20, '\0');
      for (std::size_t i = 0; i < chunk.size(); ++i) {
        chunk[i] = static_cast<char>(i * 7);
      }
      for (std::size_t i = 0; i < kSize / chunk.size(); ++i) out << chunk;
    }
    ASSERT_EQ(mkfifo(destination.c_str(), 0600), 0);
    std::size_t drained = 0;
    bool shifted = true;
    std::thread drain([&] {
      const int fd = open(destination.c_str(), O_RDONLY);
      std::vector<char> buffer(1 << 20);
      ssize_t n;
      while ((n = read(fd, buffer.data(), buffer.size())) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
          const auto want =
              static_cast<char>(((drained + i) % (1 << 20)) * 7 + 1);
          shifted = shifted && buffer[i] == want;
        }
        // About 12 MiB a second: a pause after each MiB.
        if ((drained + n) >> 20 != drained >> 20) {
          std::this_thread::sleep_for(std::chrono::milliseconds(80));
        }
        drained += static_cast<std::size_t>(n);
      }
      close(fd);
    });

    Launch launch;
    launch.columns = columns;
    Start(launch);
    ASSERT_TRUE(ReadUntil(kMenu));
    Type("3\n");
    ASSERT_TRUE(ReadUntil("a crypter\r\n>"));
    Type(source + "\n");
    ASSERT_TRUE(ReadUntil("au final\r\n>"));
    Type(destination + "\n");
    ASSERT_TRUE(ReadUntil("(chiffre ou nombre)\r\n>"));
    const std::size_t answered = seen_.size();
    Type("1\n");
    std::size_t narrowed_at = std::string::npos;
    if (narrowed > 0) {
      ASSERT_TRUE(ReadUntil("Progression : ", 10000));
      // Stopped, so that everything written before the terminal narrows is
      // read before it, and nothing after.
      kill(pid_, SIGSTOP);
      EXPECT_FALSE(ReadUntil("never written", 300));
      narrowed_at = seen_.size();
      winsize size = {24, narrowed, 0, 0};
      ASSERT_EQ(ioctl(fd_, TIOCSWINSZ, &size), 0);
      kill(pid_, SIGCONT);
    }
    ASSERT_TRUE(ReadUntil(kFollowUp, 30000)) << seen_.substr(answered);
    drain.join();
    EXPECT_EQ(drained, kSize);
    EXPECT_TRUE(shifted);
    EXPECT_NE(seen_.find("Progression : ", answered), std::string::npos)
        << "no progress line was shown";

    const std::size_t cleared = seen_.rfind(kClear);
    const std::string last_screen = seen_.substr(cleared);
    const std::vector<std::string> expected = {
        "---------------------------",
        "Velmora 1.3 by Tandrel",
        "---------------------------",
        "",
        "Cryptage de fichier...",
        "",
        "Indiquez le chemin COMPLET du fichier a crypter",
        ">" + source,
        "",
        "",
        "Indiquez le chemin COMPLET du fichier crypte au final",
        ">" + destination,
        "",
        "Entrez la cle de cryptage (chiffre ou nombre)",
        ">1",
        "",
        "Cryptage...",
        "",
        "Creation du fichier final...",
        "Enregistrement du fichier...",
        "Fermeture fichiers...",
        "",
        "Cryptage fichier termine avec succes.",
        "",
        "0)Menu - 1)Quitter",
        ">",
    };
    if (narrowed == 0) {
      EXPECT_EQ(Render(last_screen, columns), Wrapped(expected, columns));
    } else {
      Terminal terminal(columns);
      terminal.Write(seen_.substr(cleared, narrowed_at - cleared));
      terminal.Narrow(narrowed);
      terminal.Write(seen_.substr(narrowed_at));
      EXPECT_EQ(terminal.Rows(), Wrapped(expected, narrowed));
    }
    Type("1\n");
    EXPECT_EQ(EndStatus(), 0);
    std::remove(source.c_str());
    std::remove(destination.c_str());
    rmdir(folder);
    Stop();
  }
}

}  // namespace
}  // namespace pty_testing
