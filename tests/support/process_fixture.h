// What the process tests share: the program started as a process of its
// own, its figures read from /proc, and waits that end on what they wait
// for, a minute at most.
#ifndef VELMORA_TESTS_SUPPORT_PROCESS_FIXTURE_H_
#define VELMORA_TESTS_SUPPORT_PROCESS_FIXTURE_H_

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

namespace velmora {
namespace process_testing {

using Clock = std::chrono::steady_clock;

// How long a wait goes on before it is taken for a failure: a minute, which
// a passing test never meets, however busy the machine.
inline constexpr int kDeadlineMs = 60000;
inline constexpr auto kDeadline = std::chrono::milliseconds(kDeadlineMs);

// A figure of the program's process from /proc: a line of `file` that
// starts with `name`, such as "Threads:" in status or "wchar:" in io; -1
// when it cannot be read.
inline long long ProcessFigure(pid_t pid, const char* file,
                               const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(name, 0) == 0) return std::stoll(line.substr(name.size()));
  }
  return -1;
}

// Waits until the program has written `bytes` (its screens included);
// false by the deadline.
inline bool WaitForWritten(pid_t pid, long long bytes) {
  const auto deadline = Clock::now() + kDeadline;
  while (Clock::now() < deadline) {
    if (ProcessFigure(pid, "io", "wchar:") >= bytes) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// The program's process, killed and reaped if it still runs when the
// test ends, a failed assertion included.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  ~Child() {
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }

  // Waits for it to end: its wait status.
  int Wait() {
    int status = 0;
    if (waitpid(pid_, &status, 0) == pid_) pid_ = -1;
    return status;
  }

 private:
  pid_t pid_;
};

// Starts the program in `folder` reading `input`, with the ending signals
// at their default action whatever this test inherited; its standard
// error into `error` when given, or onto the descriptor `error_fd`.
inline pid_t Start(const std::string& folder, int input,
                   const std::string& error = "", int error_fd = -1) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    dup2(input, STDIN_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    if (!error.empty()) {
      const int to = open(error.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(to, STDERR_FILENO);
    }
    if (error_fd >= 0) dup2(error_fd, STDERR_FILENO);
    const rlimit no_core = {0, 0};  // SIGQUIT must not leave a core file
    setrlimit(RLIMIT_CORE, &no_core);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) signal(sig, SIG_DFL);
    execl(VELMORA_EXE, VELMORA_EXE, static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// Starts the program in `folder` with `dialogue` on its standard input.
inline pid_t Start(const std::string& folder, const std::string& dialogue,
                   const std::string& error = "") {
  int input[2];
  if (pipe(input) != 0) return -1;
  const pid_t pid = Start(folder, input[0], error);
  close(input[0]);
  const ssize_t written = write(input[1], dialogue.data(), dialogue.size());
  static_cast<void>(written);
  close(input[1]);
  return pid;
}

// Waits until the program waits for more of its standard input: in a poll
// of it (its first system call argument, the poll array, is read for fd
// 0), or also, with `reading_counts`, in a read of it; false by the deadline,
// or when it ended.
inline bool WaitForStandardInput(pid_t pid, bool reading_counts) {
  const auto deadline = Clock::now() + kDeadline;
  while (Clock::now() < deadline) {
    std::ifstream call("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    std::string descriptor;
    call >> number >> descriptor;
    if (number == SYS_poll || number == SYS_ppoll ||
        (reading_counts && number == SYS_read && descriptor == "0x0")) {
      return true;
    }
    if (waitpid(pid, nullptr, WNOHANG) != 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// Opens the FIFO for writing once the program has opened it for reading.
inline int OpenWriterEnd(const std::string& fifo) {
  const auto deadline = Clock::now() + kDeadline;
  while (Clock::now() < deadline) {
    const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) return fd;
    if (errno != ENXIO) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

}  // namespace process_testing
}  // namespace velmora

#endif  // VELMORA_TESTS_SUPPORT_PROCESS_FIXTURE_H_
