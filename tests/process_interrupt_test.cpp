// The program interrupted by an ending signal in the middle of a file
// conversion, on one thread or two, with standard error a full pipe; and
// nothing said once the result is in place.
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

#include "process_fixture.h"
#include "test_files.h"
namespace velmora {

namespace process_testing {
namespace {

using test_files::Listing;
using test_files::ReadAll;
using test_files::ScratchFolder;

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

}  // namespace
}  // namespace process_testing

}  // namespace velmora
