// The program on a pseudo-terminal, as a person at a terminal meets it:
// started on a terminal of a chosen size and locale, alone or under a
// job-control parent; typed to; its output read until a marker appears;
// the terminal's modes read back.
#ifndef VELMORA_TESTS_SUPPORT_PTY_FIXTURE_H_
#define VELMORA_TESTS_SUPPORT_PTY_FIXTURE_H_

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
#include <list>
#include <string>
#include <thread>
#include <vector>

#include "pty_launch.h"
#include "terminal_model.h"
#include "test_files.h"

namespace velmora {

namespace pty_testing {

using Clock = std::chrono::steady_clock;

inline constexpr char kClear[] = "\x1b[H\x1b[2J\x1b[3J";
inline constexpr char kPause[] = "Appuyez sur une touche pour continuer...";
inline constexpr char kMenu[] = "   0) Quitter\r\n>";
inline constexpr char kFollowUp[] = "0)Menu - 1)Quitter\r\n>";
inline constexpr char kSubmenu[] = "  0) Retour\r\n>";

// How long a wait goes on before it is taken for a failure: a minute, which
// a passing test never meets, however busy the machine.
inline constexpr int kDeadlineMs = 60000;

class PtyTest : public ::testing::Test {
 protected:
  void Start(const Launch& launch = Launch()) {
    job_control_ = launch.job_control;
    if (launch.job_control) {
      ASSERT_EQ(pipe(report_), 0);
      ASSERT_EQ(pipe(command_), 0);
    }
    columns_ = launch.columns;
    winsize size = {24, launch.columns, 0, 0};
    pid_ = forkpty(&fd_, nullptr, nullptr, &size);
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) RunOnTerminal(launch, report_[1], command_[0]);
  }
  void TearDown() override {
    Stop();
    folders_.clear();
  }

  // A new empty folder, removed with all it holds when the test ends.
  std::string MakeFolder() { return folders_.emplace_back().path(); }

  // Ends the program if it still runs, and forgets it, ready to start anew.
  // Under a shell, the hangup of the terminal ends the jobs.
  void Stop() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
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

  // Waits up to `ms` for output and takes what came: 1 when some did, 0
  // when none did in time, -1 once the terminal has closed.
  int ReadSome(int ms) {
    pollfd p = {fd_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return 0;
    char chunk[4096];
    const ssize_t n = read(fd_, chunk, sizeof chunk);
    if (n <= 0) return -1;
    seen_.append(chunk, static_cast<size_t>(n));
    return 1;
  }

  // Milliseconds left until `deadline`.
  static int Left(Clock::time_point deadline) {
    return static_cast<int>(std::max<long long>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                 Clock::now())
               .count()));
  }

  // Collects output until `marker` has appeared (true) or `ms` have passed
  // with it still missing (false).
  bool ReadUntil(const std::string& marker, int ms = kDeadlineMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (seen_.find(marker, searched_) == std::string::npos) {
      if (Left(deadline) == 0 || ReadSome(Left(deadline)) < 0) return false;
    }
    searched_ = seen_.find(marker, searched_) + marker.size();
    return true;
  }

  // Collects output until `one` or `other` appears, and takes it: the one
  // that came first, or "" when neither came by the deadline.
  std::string NextOf(const std::string& one, const std::string& other) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(kDeadlineMs);
    while (true) {
      const std::size_t at_one = seen_.find(one, searched_);
      const std::size_t at_other = seen_.find(other, searched_);
      const std::string& first = at_one <= at_other ? one : other;
      const std::size_t at = std::min(at_one, at_other);
      if (at != std::string::npos) {
        searched_ = at + first.size();
        return first;
      }
      if (Left(deadline) == 0 || ReadSome(Left(deadline)) < 0) return "";
    }
  }

  // The rows of the screen since it was last cleared, as a terminal of the
  // program's width shows them.
  std::vector<std::string> Screen() const {
    const std::size_t cleared = seen_.rfind(kClear);
    return Render(seen_.substr(cleared == std::string::npos ? 0 : cleared),
                  columns_);
  }

  // Reads output until the screen shows `row` (true), or `ms` have passed
  // without it (false).
  bool ScreenShows(const std::string& row, int ms = kDeadlineMs) {
    return ReadUntilScreen(
        [&](const std::vector<std::string>& rows) {
          return std::find(rows.begin(), rows.end(), row) != rows.end();
        },
        ms);
  }

  // Reads output until the screen's last rows are `last` (true), or `ms`
  // have passed without it (false).
  bool ScreenEndsWith(const std::vector<std::string>& last,
                      int ms = kDeadlineMs) {
    return ReadUntilScreen(
        [&](const std::vector<std::string>& rows) {
          return rows.size() >= last.size() &&
                 std::equal(last.begin(), last.end(), rows.end() - last.size());
        },
        ms);
  }

  template <typename Shown>
  bool ReadUntilScreen(Shown shown, int ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (!shown(Screen())) {
      if (Left(deadline) == 0 || ReadSome(Left(deadline)) < 0) return false;
    }
    return true;
  }

  // The screen, one row a line, for a failure message.
  std::string ScreenText() const {
    std::string text;
    for (const std::string& row : Screen()) text += "  |" + row + "\n";
    return text;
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
  bool ReadingStandardInput() const { return Reading("0x0"); }

  // Whether the program waits for a line: in a read of its standard input,
  // or in the line editor's wait for it to have bytes to read.
  bool WaitingForALine() const {
    std::ifstream call("/proc/" + std::to_string(ProgramPid()) + "/syscall");
    long number = -1;
    call >> number;
    return number == SYS_ppoll || number == SYS_poll || ReadingStandardInput();
  }

  // Whether the program waits in a read of `descriptor` ("0x3"), or of any
  // but its standard input (empty).
  bool Reading(const std::string& descriptor) const {
    std::ifstream call("/proc/" + std::to_string(ProgramPid()) + "/syscall");
    long number = -1;
    std::string read_from;
    call >> number >> read_from;
    return number == SYS_read &&
           (descriptor.empty() ? read_from != "0x0" : read_from == descriptor);
  }

  // Waits until the pause has the terminal in its own modes and waits for
  // its key: what is typed from then on is read as the key, not as typed
  // ahead of the pause.
  bool PauseIsWaiting() {
    return Eventually([this] {
      return (LocalModes() & (ICANON | ECHO)) == 0 && ReadingStandardInput();
    });
  }

  // Waits until what the program's process shows makes `holds` true (it
  // has no event of its own to wait on): false when the deadline passes
  // without.
  template <typename Holds>
  static bool Eventually(Holds holds) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(kDeadlineMs);
    while (!holds()) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // Waits for the program to end: its exit status, 128 + the signal that
  // ended it, or -1 when it has not ended by the deadline. Its process's
  // file descriptor says when it ends.
  int EndStatus() {
    int status = 0;
    bool ended = false;
    const int process = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    if (process >= 0) {
      pollfd done = {process, POLLIN, 0};
      poll(&done, 1, kDeadlineMs);
      close(process);
      ended = waitpid(pid_, &status, WNOHANG) == pid_;
    }
    for (int tries = 0; process < 0 && !ended && tries < kDeadlineMs / 10;
         ++tries) {
      ended = waitpid(pid_, &status, WNOHANG) == pid_;
      if (!ended) usleep(10000);  // a system without process descriptors
    }
    if (!ended) return -1;
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  bool StillRunning() { return waitpid(pid_, nullptr, WNOHANG) == 0; }

  // Reads what the program has written, without waiting for more.
  void ReadAvailable() {
    while (ReadSome(0) > 0) {
    }
  }

  // Reads what the program wrote before it ended.
  void ReadToEnd() {
    while (ReadSome(1000) > 0) {
    }
  }

  // The next report of the job-control parent, or 0 by the deadline.
  char Report() {
    pollfd p = {report_[0], POLLIN, 0};
    char what = 0;
    if (poll(&p, 1, kDeadlineMs) <= 0 || read(report_[0], &what, 1) != 1) {
      return 0;
    }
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
  std::size_t columns_ = 80;
  std::list<test_files::ScratchFolder> folders_;
  int report_[2] = {-1, -1};
  int command_[2] = {-1, -1};
  bool exited_ = false;
  bool job_control_ = false;
  std::string seen_;
  size_t searched_ = 0;
};

}  // namespace pty_testing

}  // namespace velmora

#endif  // VELMORA_TESTS_SUPPORT_PTY_FIXTURE_H_
