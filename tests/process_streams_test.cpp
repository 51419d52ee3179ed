// The program's standard streams as other programs hand them over: an
// input opened non-blocking, streams closed at start.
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
}  // namespace process_testing

}  // namespace velmora
