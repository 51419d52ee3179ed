// Runs the program on a pseudo-terminal, as a person at a terminal would:
// clear screen must use the terminal's escape sequence, and the pause must
// wait for a key press without taking answers typed ahead of it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const char kClear[] = "\x1b[H\x1b[2J\x1b[3J";
const char kPause[] = "Appuyez sur une touche pour continuer...";

class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pid_ = forkpty(&fd_, nullptr, nullptr, nullptr);
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      execl(VELMORA_EXE, VELMORA_EXE, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  void TearDown() override {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }

  void Type(const std::string& keys) {
    ASSERT_EQ(write(fd_, keys.data(), keys.size()),
              static_cast<ssize_t>(keys.size()));
  }

  // Collects output until `marker` has appeared (true) or `ms` have passed
  // with it still missing (false).
  bool ReadUntil(const std::string& marker, int ms = 5000) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (seen_.find(marker, searched_) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p = {fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[4096];
      const ssize_t n = read(fd_, chunk, sizeof chunk);
      if (n <= 0) return false;
      seen_.append(chunk, static_cast<size_t>(n));
    }
    searched_ = seen_.find(marker, searched_) + marker.size();
    return true;
  }

  // Output that came after the last marker found.
  std::string Unread() const { return seen_.substr(searched_); }

  // The exit status, or -1 when the program has not ended within 5 s.
  int ExitStatus() {
    int status = 0;
    for (int tries = 0; tries < 500; ++tries) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      usleep(10000);
    }
    return -1;
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  bool exited_ = false;
  std::string seen_;
  size_t searched_ = 0;
};

TEST_F(PtyTest, ClearScreenErasesDisplayAndScrollback) {
  ASSERT_TRUE(ReadUntil("   0) Quitter\r\n>"));
  EXPECT_EQ(seen_.rfind(kClear, 0), 0u) << "the menu starts with clearing";
  EXPECT_EQ(seen_.find('\f'), std::string::npos);
  Type("0\n");
  EXPECT_EQ(ExitStatus(), 1);
}

TEST_F(PtyTest, PauseWaitsForOneKeyAndRestoresTheTerminal) {
  ASSERT_TRUE(ReadUntil(">"));
  Type("1 1 abc 3\n");
  ASSERT_TRUE(ReadUntil(kPause));
  EXPECT_FALSE(ReadUntil("Quitter", 500)) << "the pause did not wait";
  Type("x");  // a key without Enter ends the wait, and is not echoed
  ASSERT_TRUE(ReadUntil("0)Menu - 1)Quitter\r\n>"));
  EXPECT_EQ(seen_.find('x', seen_.find(kPause)), std::string::npos);
  Type("7\n");  // line editing and echo are back
  ASSERT_TRUE(ReadUntil("7\r\n"));
  ASSERT_TRUE(ReadUntil("   0) Quitter\r\n>"));
  Type("0\n");
  EXPECT_EQ(ExitStatus(), 1);
}

TEST_F(PtyTest, PauseLeavesAnswersTypedAheadForTheNextAnswer) {
  ASSERT_TRUE(ReadUntil(">"));
  // Two answers are typed before the pause starts: the follow-up answer 2 on
  // the same line, the main-menu answer 5 on a line of its own.
  Type("1 1 abc 3 2\n5\n");
  ASSERT_TRUE(ReadUntil(kPause));
  EXPECT_FALSE(ReadUntil("Quitter", 500)) << "a typed-ahead answer was taken";
  Type(" ");
  ASSERT_TRUE(ReadUntil("0)Menu - 1)Quitter\r\n>"));
  ASSERT_TRUE(ReadUntil("   0) Quitter\r\n>")) << "2 leads to the main menu";
  ASSERT_TRUE(ReadUntil("Date : 18/08/2003")) << "5 shows the About screen";
  ASSERT_TRUE(ReadUntil("0)Menu - 1)Quitter\r\n>"));
  Type("1\n");
  EXPECT_EQ(ExitStatus(), 0);
}

// What a terminal shows of `output`: carriage returns, line ends and
// overwritten characters applied, escape sequences left out, trailing
// blanks trimmed.
std::vector<std::string> Render(const std::string& output) {
  std::vector<std::string> rows(1);
  std::size_t row = 0;
  std::size_t column = 0;
  for (std::size_t i = 0; i < output.size(); ++i) {
    const char c = output[i];
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      if (++row == rows.size()) rows.emplace_back();
    } else if (c == '\x1b' && i + 1 < output.size() && output[i + 1] == '[') {
      i += 2;
      while (i < output.size() && !std::isalpha(static_cast<unsigned char>(output[i]))) ++i;
    } else {
      std::string& line = rows[row];
      if (line.size() <= column) line.resize(column + 1, ' ');
      line[column++] = c;
    }
  }
  for (std::string& line : rows) line.erase(line.find_last_not_of(' ') + 1);
  return rows;
}

// The progress line of a long byte loop shows on a terminal, and is gone
// from the finished screen. The destination is a pipe that this test drains
// slowly, so that the loop runs for about two seconds.
TEST_F(PtyTest, ProgressOfALongFileLoopLeavesTheScreenAsIfItWasNeverThere) {
  char folder[] = "/tmp/velmora-pty.XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string source = std::string(folder) + "/plain.bin";
  const std::string destination = std::string(folder) + "/slow.pipe";
  constexpr std::size_t kSize = 24u << 20;
  {
    std::ofstream out(source, std::ios::binary);
    std::string chunk(1 << 20, '\0');
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 7);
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
        const auto want = static_cast<char>(((drained + i) % (1 << 20)) * 7 + 1);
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

  ASSERT_TRUE(ReadUntil("   0) Quitter\r\n>"));
  Type("3\n");
  ASSERT_TRUE(ReadUntil("a crypter\r\n>"));
  Type(source + "\n");
  ASSERT_TRUE(ReadUntil("au final\r\n>"));
  Type(destination + "\n");
  ASSERT_TRUE(ReadUntil("(chiffre ou nombre)\r\n>"));
  const std::size_t answered = seen_.size();
  Type("1\n");
  ASSERT_TRUE(ReadUntil("0)Menu - 1)Quitter\r\n>", 30000)) << seen_.substr(answered);
  drain.join();
  EXPECT_EQ(drained, kSize);
  EXPECT_TRUE(shifted);
  EXPECT_NE(seen_.find("Progression : ", answered), std::string::npos)
      << "no progress line was shown";

  const std::string last_screen = seen_.substr(seen_.rfind(kClear));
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
  EXPECT_EQ(Render(last_screen), expected);
  Type("1\n");
  EXPECT_EQ(ExitStatus(), 0);
  std::remove(source.c_str());
  std::remove(destination.c_str());
  rmdir(folder);
}

}  // namespace
