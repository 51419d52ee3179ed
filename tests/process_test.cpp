// The program as a process among others: interrupted in the middle of a
// file conversion, and reading a standard input opened non-blocking.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <tuple>

#include "test_files.h"

namespace velmora {

namespace {

using test_files::Listing;
using test_files::ReadAll;
using test_files::ScratchFolder;

using Clock = std::chrono::steady_clock;

// How long a wait goes on before it is taken for a failure: a minute, which
// a passing test never meets, however busy the machine.
constexpr int kDeadlineMs = 60000;
constexpr auto kDeadline = std::chrono::milliseconds(kDeadlineMs);

// A figure of the program's process from /proc: a line of `file` that
// starts with `name`, such as "Threads:" in status or "wchar:" in io; -1
// when it cannot be read.
long long ProcessFigure(pid_t pid, const char* file, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(name, 0) == 0) return std::stoll(line.substr(name.size()));
  }
  return -1;
}

// Waits until the program has written `bytes` (its screens included);
// false by the deadline.
bool WaitForWritten(pid_t pid, long long bytes) {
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
pid_t Start(const std::string& folder, int input, const std::string& error = "",
            int error_fd = -1) {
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
pid_t Start(const std::string& folder, const std::string& dialogue,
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
bool WaitForStandardInput(pid_t pid, bool reading_counts) {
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
int OpenWriterEnd(const std::string& fifo) {
  const auto deadline = Clock::now() + kDeadline;
  while (Clock::now() < deadline) {
    const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) return fd;
    if (errno != ENXIO) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

struct InterruptCase {
  int sig;
  bool existing_destination;
};

TEST(Interrupt, AnEndingSignalLeavesTheFolderAsItWas) {
  const InterruptCase cases[] = {
      {SIGINT, true},  {SIGTERM, true}, {SIGHUP, true},
      {SIGQUIT, true}, {SIGINT, false}, {SIGTERM, false},
  };
  const std::string old_content = "the old content, to be kept\n";
  for (const InterruptCase& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.sig)) +
                 (c.existing_destination ? ", existing" : ", new"));
    const ScratchFolder scratch;
    const std::string& folder = scratch.path();
    ASSERT_FALSE(folder.empty());
    const std::string fifo = folder + "/slow.fifo";
    const std::string destination = folder + "/out.vel";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    if (c.existing_destination) {
      std::ofstream(destination, std::ios::binary) << old_content;
    }
    const std::set<std::string> before = Listing(folder);
    const ScratchFolder logs;
    const std::string error = logs.path() + "/error";

    Child program(Start(folder, "3\nslow.fifo\nout.vel\n1\n1\n", error));
    ASSERT_GT(program.pid(), 0);
    const int writer = OpenWriterEnd(fifo);
    ASSERT_GE(writer, 0) << "the program never opened its source";
    const std::string block(1 << 16, 'x');
    ASSERT_EQ(write(writer, block.data(), block.size()),
              static_cast<ssize_t>(block.size()));
    ASSERT_TRUE(
        WaitForWritten(program.pid(), static_cast<long long>(block.size())));

    kill(program.pid(), c.sig);
    const int status = program.Wait();
    close(writer);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig)
        << "status " << status;
    EXPECT_EQ(Listing(folder), before);
    if (c.existing_destination) {
      EXPECT_EQ(ReadAll(destination), old_content);
    }
    // What the interruption spared, said once on standard error.
    EXPECT_EQ(ReadAll(error),
              c.existing_destination
                  ? "velmora : interrompu, out.vel est inchange\n"
                  : "velmora : interrompu, out.vel n'a pas ete "
                    "cree\n");
  }
}

// Waits up to `ms` for the program to end: its wait status, or -1 when it
// still runs. Its process's file descriptor says when it ends.
int EndedWithin(pid_t pid, int ms) {
  const int process = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (process < 0) return -1;
  pollfd ended = {process, POLLIN, 0};
  poll(&ended, 1, ms);
  close(process);
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == pid ? status : -1;
}

// A pipe whose buffer is full, that nobody reads: its writing end.
int FullPipe(int ends[2]) {
  if (pipe(ends) != 0) return -1;
  fcntl(ends[1], F_SETFL, O_NONBLOCK);
  const std::string chunk(4096, 'e');
  while (write(ends[1], chunk.data(), chunk.size()) > 0) {
  }
  fcntl(ends[1], F_SETFL, 0);  // as a program's standard error would be
  return ends[1];
}

// An ending signal while standard error is a full pipe that nobody reads:
// the temporary file goes first, and the line that the pipe cannot take
// does not keep the program from ending (it did, for ever).
TEST(Interrupt, AFullErrorPipeNeverKeepsTheProgramFromEnding) {
  for (const bool existing : {true, false}) {
    SCOPED_TRACE(existing ? "existing destination" : "new destination");
    const ScratchFolder scratch;
    const std::string& folder = scratch.path();
    ASSERT_FALSE(folder.empty());
    ASSERT_EQ(mkfifo((folder + "/slow.fifo").c_str(), 0600), 0);
    if (existing) test_files::WriteAll(folder + "/out.vel", "old");
    const std::set<std::string> before = Listing(folder);
    int error[2];
    ASSERT_GE(FullPipe(error), 0);
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    const std::string dialogue = "3\nslow.fifo\nout.vel\n1\n1\n";
    ASSERT_EQ(write(input[1], dialogue.data(), dialogue.size()),
              static_cast<ssize_t>(dialogue.size()));
    close(input[1]);
    Child program(Start(folder, input[0], "", error[1]));
    close(input[0]);
    close(error[1]);
    const int writer = OpenWriterEnd(folder + "/slow.fifo");
    ASSERT_GE(writer, 0);
    const std::string block(1 << 16, 'x');
    ASSERT_EQ(write(writer, block.data(), block.size()),
              static_cast<ssize_t>(block.size()));
    ASSERT_TRUE(WaitForWritten(program.pid(), 1 << 16));
    kill(program.pid(), SIGTERM);
    const int status = EndedWithin(program.pid(), kDeadlineMs);
    close(writer);
    close(error[0]);
    ASSERT_NE(status, -1) << "still running a minute after SIGTERM";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_EQ(Listing(folder), before);
    if (existing) {
      EXPECT_EQ(ReadAll(folder + "/out.vel"), "old");
    }
  }
}

// Once the result is in place, or for a device written as the bytes come,
// an interruption has nothing to say.
TEST(Interrupt, NothingIsSaidOnceTheResultIsInPlaceNorForADevice) {
  const ScratchFolder scratch;
  const std::string& folder = scratch.path();
  ASSERT_FALSE(folder.empty());
  const ScratchFolder logs;
  const std::string error = logs.path() + "/error";
  ASSERT_EQ(mkfifo((folder + "/slow.fifo").c_str(), 0600), 0);
  test_files::WriteAll(folder + "/plain.bin", "plain");
  // A device: the source, fed slowly, goes to /dev/null.
  Child program(Start(folder, "3\nslow.fifo\n/dev/null\n1\n1\n", error));
  const int writer = OpenWriterEnd(folder + "/slow.fifo");
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "x", 1), 1);
  ASSERT_TRUE(WaitForWritten(program.pid(), 1));
  kill(program.pid(), SIGTERM);
  program.Wait();
  close(writer);
  EXPECT_EQ(ReadAll(error), "");

  // In place: the follow-up prompt waits for an answer that never comes.
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  const std::string dialogue = "3\nplain.bin\nout.vel\n1\n";
  ASSERT_EQ(write(input[1], dialogue.data(), dialogue.size()),
            static_cast<ssize_t>(dialogue.size()));
  Child placed(Start(folder, input[0], error));
  close(input[0]);
  const auto deadline = Clock::now() + kDeadline;
  while (ReadAll(folder + "/out.vel").empty() && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(WaitForStandardInput(placed.pid(), true));
  kill(placed.pid(), SIGTERM);
  placed.Wait();
  close(input[1]);
  EXPECT_EQ(ReadAll(error), "");
  EXPECT_EQ(ReadAll(folder + "/out.vel"), test_files::Shifted("plain", 1));
}

// Waits until the program runs its byte loop on two threads and has
// written `bytes`; false by the deadline.
bool WaitForTwoStagesAtWork(pid_t pid, long long bytes) {
  const auto deadline = Clock::now() + kDeadline;
  while (Clock::now() < deadline) {
    if (ProcessFigure(pid, "status", "Threads:") == 2 &&
        ProcessFigure(pid, "io", "wchar:") >= bytes) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

// The same with a regular source large enough for the byte loop's two
// threads: whichever thread the signal reaches, the cleanup is done. The
// source is sparse, 8 GiB that take no room, so that the conversion is
// still running when the signal comes.
TEST(Interrupt, AnEndingSignalLeavesTheFolderAsItWasWithTwoThreadsAtWork) {
  if (std::thread::hardware_concurrency() < 2) {
    GTEST_SKIP() << "one core: the byte loop stays on one thread";
  }
  const std::string old_content = "the old content, to be kept\n";
  for (const int sig : {SIGINT, SIGTERM, SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(sig));
    const ScratchFolder scratch;
    const std::string& folder = scratch.path();
    ASSERT_FALSE(folder.empty());
    const std::string source = folder + "/big.bin";
    const std::string destination = folder + "/out.vel";
    std::ofstream{source};  // created empty, then made large
    ASSERT_EQ(truncate(source.c_str(), 8LL << 30), 0);
    std::ofstream(destination, std::ios::binary) << old_content;
    const std::set<std::string> before = Listing(folder);
    const ScratchFolder logs;
    const std::string error = logs.path() + "/error";

    Child program(Start(folder, "3\nbig.bin\nout.vel\n1\n1\n", error));
    ASSERT_GT(program.pid(), 0);
    ASSERT_TRUE(WaitForTwoStagesAtWork(program.pid(), 16 << 20));
    kill(program.pid(), sig);
    const int status = program.Wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig)
        << "status " << status;
    EXPECT_EQ(Listing(folder), before);
    EXPECT_EQ(ReadAll(destination), old_content);
    EXPECT_EQ(ReadAll(error), "velmora : interrompu, out.vel est inchange\n");
  }
}

// A pipe whose reading end is non-blocking (its writer set O_NONBLOCK on a
// shared description, say): the program waits for the answers instead of
// taking the empty pipe for the end of its input.
TEST(Input, ANonBlockingStandardInputIsWaitedOn) {
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  ASSERT_EQ(fcntl(input[0], F_SETFL, O_NONBLOCK), 0);
  Child program(Start("/", input[0]));
  ASSERT_GT(program.pid(), 0);
  close(input[0]);
  // It waits in a poll of its standard input, not at its end.
  ASSERT_TRUE(WaitForStandardInput(program.pid(), false))
      << "the program did not wait";
  ASSERT_EQ(waitpid(program.pid(), nullptr, WNOHANG), 0);
  const std::string answers = "5\n1\n";
  ASSERT_EQ(write(input[1], answers.data(), answers.size()),
            static_cast<ssize_t>(answers.size()));
  close(input[1]);
  const int status = program.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "status " << status;
}

}  // namespace

namespace {

// The program started with some of its standard streams closed (`velmora
// >&- 2>&-`): a stream closed at start is held by the null device, so that
// neither the source nor the destination takes its number and is mistaken
// for it; an output closed at start is output lost (status 2, and the line
// on standard error where that can be written).
TEST(StandardStreams, ClosedAtStartTheyAreHeldAndOutputIsLost) {
  const struct {
    const char* name;
    bool input, output, error;
    int status;
  } cases[] = {
      {"output and error", false, true, true, 2},
      {"output", false, true, false, 2},
      {"error", false, false, true, 2},
      {"input", true, false, false, 1},
      {"none", false, false, false, 0},
  };
  const std::string lost =
      "velmora : la sortie standard n'a pas pu etre ecrite.\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " closed");
    const ScratchFolder scratch;
    const std::string& folder = scratch.path();
    ASSERT_FALSE(folder.empty());
    test_files::WriteAll(folder + "/plain.bin", "plain");
    test_files::WriteAll(folder + "/out.vel", "the old content");
    test_files::WriteAll(folder + "/dialogue", "3\nplain.bin\nout.vel\n1\n1\n");
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(folder.c_str()) != 0) _exit(127);
      const int dialogue = open("dialogue", O_RDONLY);
      const int screen = open("screen", O_WRONLY | O_CREAT, 0600);
      const int error = open("error", O_WRONLY | O_CREAT, 0600);
      for (const auto& [fd, from, closed] :
           {std::tuple{0, dialogue, c.input}, std::tuple{1, screen, c.output},
            std::tuple{2, error, c.error}}) {
        if (closed) {
          close(fd);
        } else {
          dup2(from, fd);
        }
      }
      for (const int fd : {dialogue, screen, error}) close(fd);
      execl(VELMORA_EXE, VELMORA_EXE, static_cast<char*>(nullptr));
      _exit(127);
    }
    Child program(pid);
    const int status = program.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    EXPECT_EQ(ReadAll(folder + "/out.vel"),
              c.input ? "the old content" : test_files::Shifted("plain", 1));
    EXPECT_EQ(ReadAll(folder + "/error"), c.output && !c.error ? lost : "");
    EXPECT_EQ(ReadAll(folder + "/screen").empty(), c.output);
  }
}

}  // namespace

}  // namespace velmora
