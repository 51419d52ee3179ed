// Runs the program on a pseudo-terminal, as a person at a terminal would:
// clear screen must use the terminal's escape sequence; the pause must wait
// for one key without taking answers typed around it, and give the terminal
// back whatever signal comes; the progress line must fit the terminal; the
// About screen must show its "è" in the terminal's own characters.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const char kClear[] = "\x1b[H\x1b[2J\x1b[3J";
const char kPause[] = "Appuyez sur une touche pour continuer...";
const char kMenu[] = "   0) Quitter\r\n>";
const char kFollowUp[] = "0)Menu - 1)Quitter\r\n>";

// How the program is started on its terminal.
struct Launch {
  unsigned short columns = 80;
  std::vector<std::pair<const char*, const char*>> locale;  // set, or unset
  bool interrupt_ignored = false;  // as a script's background job has it
  bool job_control = false;        // under a job-control parent, below
};

// A job-control parent, as a shell that does not restore the terminal's
// modes: starts the program in a process group of its own in the terminal's
// foreground, reports on `report` when it stops ("S") and how it ended
// ("E" and the exit status). Told on `command`, it continues the stopped
// job in the foreground ("c", as fg does), or sends it SIGTERM and then
// SIGCONT, leaving it in the background ("t", as kill %1 does).
[[noreturn]] void RunJobControlParent(int report, int command) {
  signal(SIGTTOU, SIG_IGN);  // to hand the terminal over from the background
  const pid_t job = fork();
  if (job == 0) {
    setpgid(0, 0);
    signal(SIGTTOU, SIG_DFL);
    execl(VELMORA_EXE, VELMORA_EXE, static_cast<char*>(nullptr));
    _exit(127);
  }
  setpgid(job, job);
  tcsetpgrp(STDIN_FILENO, job);
  while (true) {
    int status = 0;
    if (waitpid(job, &status, WUNTRACED) != job) _exit(1);
    if (WIFSTOPPED(status)) {
      tcsetpgrp(STDIN_FILENO, getpgrp());
      if (write(report, "S", 1) != 1) _exit(1);
      char go = 0;
      if (read(command, &go, 1) != 1) _exit(1);
      if (go == 't') {
        kill(-job, SIGTERM);
      } else {
        tcsetpgrp(STDIN_FILENO, job);
      }
      kill(-job, SIGCONT);
      continue;
    }
    const char ended[2] = {
        'E', static_cast<char>(WIFEXITED(status) ? WEXITSTATUS(status)
                                                 : 128 + WTERMSIG(status))};
    if (write(report, ended, 2) != 2) _exit(1);
    _exit(0);
  }
}

class PtyTest : public ::testing::Test {
 protected:
  void Start(const Launch& launch = Launch()) {
    job_control_ = launch.job_control;
    if (launch.job_control) {
      ASSERT_EQ(pipe(report_), 0);
      ASSERT_EQ(pipe(command_), 0);
    }
    winsize size = {24, launch.columns, 0, 0};
    pid_ = forkpty(&fd_, nullptr, nullptr, &size);
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      const rlimit no_core = {0, 0};  // SIGQUIT must not leave a core file
      setrlimit(RLIMIT_CORE, &no_core);
      for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP}) {
        signal(sig, SIG_DFL);
      }
      if (launch.interrupt_ignored) signal(SIGINT, SIG_IGN);
      if (!launch.locale.empty()) {
        for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) unsetenv(name);
        for (const auto& [name, value] : launch.locale) setenv(name, value, 1);
      }
      if (launch.job_control) RunJobControlParent(report_[1], command_[0]);
      execl(VELMORA_EXE, VELMORA_EXE, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  void TearDown() override { Stop(); }

  // Ends the program if it still runs, and forgets it, ready to start anew.
  void Stop() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    for (int* fd :
         {&fd_, &report_[0], &report_[1], &command_[0], &command_[1]}) {
      if (*fd >= 0) close(*fd);
      *fd = -1;
    }
    pid_ = -1;
    exited_ = false;
    seen_.clear();
    searched_ = 0;
  }

  void Type(const std::string& keys) {
    ASSERT_EQ(write(fd_, keys.data(), keys.size()),
              static_cast<ssize_t>(keys.size()));
  }

  // Collects output until `marker` has appeared (true) or `ms` have passed
  // with it still missing (false).
  bool ReadUntil(const std::string& marker, int ms = 5000) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (seen_.find(marker, searched_) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - Clock::now());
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

  // The terminal's modes, as the program left them.
  tcflag_t LocalModes() {
    termios modes = {};
    tcgetattr(fd_, &modes);
    return modes.c_lflag;
  }

  // The program's process: the job's, under a job-control parent.
  pid_t ProgramPid() const {
    if (!job_control_) return pid_;
    const std::string parent = std::to_string(pid_);
    std::ifstream children("/proc/" + parent + "/task/" + parent + "/children");
    pid_t job = -1;
    children >> job;
    return job;
  }

  // Whether the program waits in a read of its standard input.
  bool ReadingStandardInput() const {
    std::ifstream call("/proc/" + std::to_string(ProgramPid()) + "/syscall");
    long number = -1;
    std::string descriptor;
    call >> number >> descriptor;
    return number == SYS_read && descriptor == "0x0";
  }

  // Waits until the pause has the terminal in its own modes and waits for
  // its key: what is typed from then on is read as the key, not as typed
  // ahead of the pause.
  bool PauseIsWaiting() {
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while ((LocalModes() & (ICANON | ECHO)) != 0 || !ReadingStandardInput()) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  // Waits for the program to end: its exit status, 128 + the signal that
  // ended it, or -1 when it has not ended within 5 s.
  int EndStatus() {
    int status = 0;
    for (int tries = 0; tries < 500; ++tries) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      usleep(10000);
    }
    return -1;
  }

  bool StillRunning() { return waitpid(pid_, nullptr, WNOHANG) == 0; }

  // The next report of the job-control parent, or 0 after 5 s.
  char Report() {
    pollfd p = {report_[0], POLLIN, 0};
    char what = 0;
    if (poll(&p, 1, 5000) <= 0 || read(report_[0], &what, 1) != 1) return 0;
    return what;
  }

  // Goes from the main menu to the pause after a Caesar encryption.
  void GoToThePause() {
    ASSERT_TRUE(ReadUntil(kMenu));
    Type("1 1 abc 3\n");
    ASSERT_TRUE(ReadUntil(kPause));
    ASSERT_TRUE(PauseIsWaiting());
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  int report_[2] = {-1, -1};
  int command_[2] = {-1, -1};
  bool exited_ = false;
  bool job_control_ = false;
  std::string seen_;
  size_t searched_ = 0;
};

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

TEST_F(PtyTest, PauseWaitsForOneKeyAndRestoresTheTerminal) {
  Start();
  GoToThePause();
  EXPECT_FALSE(ReadUntil("Quitter", 500)) << "the pause did not wait";
  Type("x");  // a key without Enter ends the wait, and is not echoed
  ASSERT_TRUE(ReadUntil(kFollowUp));
  EXPECT_EQ(seen_.find('x', seen_.find(kPause)), std::string::npos);
  EXPECT_EQ(LocalModes() & (ICANON | ECHO), tcflag_t{ICANON | ECHO});
  Type("7\n");  // line editing and echo are back
  ASSERT_TRUE(ReadUntil("7\r\n"));
  ASSERT_TRUE(ReadUntil(kMenu));
  Type("0\n");
  EXPECT_EQ(EndStatus(), 1);
}

TEST_F(PtyTest, PauseLeavesAnswersTypedAheadForTheNextAnswer) {
  Start();
  ASSERT_TRUE(ReadUntil(kMenu));
  // Two answers are typed before the pause starts: the follow-up answer 2 on
  // the same line, the main-menu answer 5 on a line of its own.
  Type("1 1 abc 3 2\n5\n");
  ASSERT_TRUE(ReadUntil(kPause));
  EXPECT_FALSE(ReadUntil("Quitter", 500)) << "a typed-ahead answer was taken";
  Type(" ");
  ASSERT_TRUE(ReadUntil(kFollowUp));
  ASSERT_TRUE(ReadUntil(kMenu)) << "2 leads to the main menu";
  ASSERT_TRUE(ReadUntil("Date : 18/08/2003")) << "5 shows the About screen";
  ASSERT_TRUE(ReadUntil(kFollowUp));
  Type("1\n");
  EXPECT_EQ(EndStatus(), 0);
}

TEST_F(PtyTest, PauseKeepsWhatArrivesWithItsKey) {
  // A paste, or a fast typist over a slow link: the key and the next answer
  // in one read.
  Start();
  GoToThePause();
  Type(" 1\n");
  EXPECT_EQ(EndStatus(), 0) << seen_.substr(searched_);
}

TEST_F(PtyTest, SignalsThatEndThePauseGiveTheTerminalBack) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM}) {
    SCOPED_TRACE(strsignal(sig));
    Start();
    GoToThePause();
    kill(pid_, sig);
    EXPECT_EQ(EndStatus(), 128 + sig);
    EXPECT_EQ(LocalModes() & (ICANON | ECHO), tcflag_t{ICANON | ECHO})
        << "the terminal was left without echo or line editing";
    Stop();
  }
}

TEST_F(PtyTest, CtrlCInheritedIgnoredStaysIgnoredDuringThePause) {
  Launch launch;
  launch.interrupt_ignored = true;
  Start(launch);
  GoToThePause();
  Type("\x03");
  EXPECT_FALSE(ReadUntil("Quitter", 500));
  EXPECT_TRUE(StillRunning()) << "Ctrl+C ended the program";
  Type("x");
  ASSERT_TRUE(ReadUntil(kFollowUp));
  Type("1\n");
  EXPECT_EQ(EndStatus(), 0);
}

TEST_F(PtyTest, CtrlZGivesTheTerminalBackAndTheContinuedPauseTakesOneKey) {
  Launch launch;
  launch.job_control = true;
  Start(launch);
  GoToThePause();
  Type("\x1a");  // Ctrl+Z
  ASSERT_EQ(Report(), 'S') << "the program did not stop";
  EXPECT_EQ(LocalModes() & (ICANON | ECHO), tcflag_t{ICANON | ECHO})
      << "stopped with the terminal left without echo or line editing";
  ASSERT_EQ(write(command_[1], "c", 1), 1);  // fg
  ASSERT_TRUE(PauseIsWaiting()) << "continued without the pause's modes";
  Type("x");
  ASSERT_TRUE(ReadUntil(kFollowUp)) << "one key no longer ends the pause";
  Type("1\n");
  EXPECT_EQ(Report(), 'E');
  char status = -1;
  EXPECT_EQ(read(report_[0], &status, 1), 1);
  EXPECT_EQ(status, 0);
}

TEST_F(PtyTest, AJobStoppedAtThePauseAndKilledGivesTheTerminalBackAndEnds) {
  // Ctrl+Z stops it through its own handler; SIGSTOP leaves the pause's
  // modes in place for the ending signal to undo from the background.
  for (const bool ctrl_z : {true, false}) {
    SCOPED_TRACE(ctrl_z ? "Ctrl+Z" : "SIGSTOP");
    Launch launch;
    launch.job_control = true;
    Start(launch);
    GoToThePause();
    if (ctrl_z) {
      Type("\x1a");
    } else {
      kill(ProgramPid(), SIGSTOP);
    }
    ASSERT_EQ(Report(), 'S') << "the program did not stop";
    ASSERT_EQ(write(command_[1], "t", 1), 1);  // kill %1
    ASSERT_EQ(Report(), 'E') << "stopped again instead of ending";
    unsigned char status = 0;
    EXPECT_EQ(read(report_[0], &status, 1), 1);
    EXPECT_EQ(status, 128 + SIGTERM);
    EXPECT_EQ(LocalModes() & (ICANON | ECHO), tcflag_t{ICANON | ECHO})
        << "the terminal was left without echo or line editing";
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

// A terminal that `width` columns wide shows what is written to it: carriage
// returns, line ends, overwritten characters, lines wrapped at the last
// column (as a VT100 does: the wrap waits for the next character), the
// cursor moved up (ESC [ n A) and the display erased from the cursor on
// (ESC [ J, ESC [ K); other escape sequences are left out. Narrowed, it
// re-flows its lines as most terminals do: a wrapped line is one line, laid
// out anew on the new width, the cursor at the same place within it.
class Terminal {
 public:
  explicit Terminal(std::size_t width) : width_(width), rows_(1) {}

  void Write(const std::string& output) {
    for (std::size_t i = 0; i < output.size(); ++i) {
      const char c = output[i];
      if (c == '\r') {
        column_ = 0;
        wrap_pending_ = false;
      } else if (c == '\n') {
        NextRow();
        wrap_pending_ = false;
      } else if (c == '\x1b' && i + 1 < output.size() && output[i + 1] == '[') {
        std::size_t count = 0;
        for (i += 2; i < output.size() && std::isdigit(output[i]); ++i) {
          count = count * 10 + static_cast<std::size_t>(output[i] - '0');
        }
        while (i < output.size() &&
               !std::isalpha(static_cast<unsigned char>(output[i]))) {
          ++i;
        }
        if (i < output.size()) Control(output[i], count);
      } else {
        Put(c);
      }
    }
  }

  void Narrow(std::size_t width) {
    // The lines as written, and where the cursor is within its line.
    std::vector<std::string> lines;
    std::size_t cursor_line = 0;
    std::size_t cursor_offset = 0;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
      const bool continues = r > 0 && wrapped_[r - 1];
      if (!continues) lines.emplace_back();
      if (r == row_) {
        cursor_line = lines.size() - 1;
        cursor_offset = lines.back().size() + column_ + (wrap_pending_ ? 1 : 0);
      }
      std::string row = rows_[r];
      if (wrapped_[r]) row.resize(width_, ' ');
      lines.back() += row;
    }
    width_ = width;
    rows_.clear();
    wrapped_.clear();
    for (std::size_t l = 0; l < lines.size(); ++l) {
      const std::size_t first = rows_.size();
      const std::string& line = lines[l];
      for (std::size_t start = 0; start == 0 || start < line.size();
           start += width) {
        rows_.push_back(line.substr(start, width));
        wrapped_.push_back(start + width < line.size());
      }
      if (l != cursor_line) continue;
      row_ = first + cursor_offset / width;
      column_ = cursor_offset % width;
      wrap_pending_ = false;
      if (cursor_offset > 0 && column_ == 0 && cursor_offset >= line.size()) {
        row_ -= 1;  // just past a full last row: the wrap waits
        column_ = width - 1;
        wrap_pending_ = true;
      }
      while (row_ >= rows_.size()) {
        rows_.emplace_back();
        wrapped_.push_back(false);
      }
    }
  }

  // The rows shown, trailing blanks trimmed.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows = rows_;
    for (std::string& line : rows) line.erase(line.find_last_not_of(' ') + 1);
    return rows;
  }

 private:
  void NextRow() {
    if (++row_ == rows_.size()) {
      rows_.emplace_back();
      wrapped_.push_back(false);
    }
  }

  void Put(char c) {
    if (wrap_pending_) {
      wrapped_[row_] = true;
      NextRow();
      column_ = 0;
      wrap_pending_ = false;
    }
    std::string& line = rows_[row_];
    if (line.size() <= column_) line.resize(column_ + 1, ' ');
    line[column_] = c;
    if (column_ + 1 == width_) {
      wrap_pending_ = true;
    } else {
      ++column_;
    }
  }

  void Control(char final, std::size_t count) {
    if (final == 'A') {
      row_ -= std::min(row_, std::max<std::size_t>(count, 1));
      wrap_pending_ = false;
    } else if (final == 'K' || final == 'J') {
      if (rows_[row_].size() > column_) rows_[row_].resize(column_);
      if (final == 'J') {
        rows_.resize(row_ + 1);
        wrapped_.resize(row_ + 1);
        wrapped_[row_] = false;
      }
    }
  }

  std::size_t width_;
  std::vector<std::string> rows_;
  std::vector<bool> wrapped_ = {false};  // row i goes on in row i + 1
  std::size_t row_ = 0;
  std::size_t column_ = 0;
  bool wrap_pending_ = false;
};

std::vector<std::string> Render(const std::string& output, std::size_t width) {
  Terminal terminal(width);
  terminal.Write(output);
  return terminal.Rows();
}

// The rows that `lines` take on a terminal `width` columns wide, trailing
// blanks trimmed as Render trims them.
std::vector<std::string> Wrapped(const std::vector<std::string>& lines,
                                 std::size_t width) {
  std::vector<std::string> rows;
  for (const std::string& line : lines) {
    std::size_t start = 0;
    do {
      std::string row = line.substr(start, width);
      row.erase(row.find_last_not_of(' ') + 1);
      rows.push_back(row);
      start += width;
    } while (start < line.size());
  }
  return rows;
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
