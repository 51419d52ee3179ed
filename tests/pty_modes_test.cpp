// The terminal given back whatever ends the editing of a typed answer:
// Ctrl+C, the end of input, Ctrl+Z and fg; the person's own modes and
// editline settings left as they were; no editor where output goes to a
// file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "edit_fixture.h"
#include "pty_fixture.h"
#include "test_files.h"

namespace velmora {

namespace pty_testing {
namespace {

using test_files::Listing;
using test_files::ReadAll;
using test_files::Shifted;
using test_files::WriteAll;

// The modes of a terminal that nothing has touched, as the program found
// its own.
termios UntouchedModes() {
  int master = -1;
  int slave = -1;
  termios modes = {};
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
    tcgetattr(slave, &modes);
    close(slave);
    close(master);
  }
  return modes;
}

void ExpectSameModes(const termios& found, const termios& expected) {
  EXPECT_EQ(found.c_iflag, expected.c_iflag);
  EXPECT_EQ(found.c_oflag, expected.c_oflag);
  EXPECT_EQ(found.c_cflag, expected.c_cflag);
  EXPECT_EQ(found.c_lflag, expected.c_lflag);
  EXPECT_EQ(std::memcmp(found.c_cc, expected.c_cc, sizeof found.c_cc), 0);
}

TEST_F(EditTest, CtrlCWhileEditingGivesTheTerminalItsModesAndEnds) {
  StartInFolder();
  OpenEncryption();
  Type("plai");
  ASSERT_TRUE(ScreenShows(">plai"));
  Type("\x03");
  EXPECT_EQ(EndStatus(), 128 + SIGINT);
  termios modes = {};
  ASSERT_EQ(tcgetattr(fd_, &modes), 0);
  ExpectSameModes(modes, UntouchedModes());
}

// A user who turned modes off (stty -echoctl, -isig, -icrnl, -iexten) has
// exactly them between answers (while a file is converted from a pipe that
// the test holds open), after the end, after Ctrl+C and after SIGTERM: the
// editing library's own modes only while a line is edited. With -isig,
// Ctrl+C during the conversion is a key like another.
TEST_F(EditTest, TheUsersOwnModesHoldBetweenAnswersAndWhateverEnds) {
  const struct {
    const char* name;
    tcflag_t iflag_off;
    tcflag_t lflag_off;
  } users[] = {
      {"-echoctl", 0, ECHOCTL},
      {"-isig", 0, ISIG},
      {"-icrnl", ICRNL, 0},
      {"-iexten", 0, IEXTEN},
  };
  const std::string fifo = folder_ + "/pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const auto& user : users) {
    termios expected = UntouchedModes();
    expected.c_iflag &= ~user.iflag_off;
    expected.c_lflag &= ~user.lflag_off;
    for (const char* ending : {"the end", "Ctrl+C", "SIGTERM"}) {
      SCOPED_TRACE(std::string(user.name) + ", " + ending);
      Launch launch;
      launch.iflag_off = user.iflag_off;
      launch.lflag_off = user.lflag_off;
      StartInFolder(launch);
      OpenEncryption();
      Type("pipe\n");
      const int writer = open(fifo.c_str(), O_WRONLY);  // meets the program
      ASSERT_GE(writer, 0);
      ASSERT_TRUE(ReadUntil(kDestinationPrompt));
      Type("out.vel\n5\n");
      ASSERT_TRUE(ReadUntil("Cryptage...\r\n"));
      Eventually([this] { return Reading(""); });
      termios modes = {};
      ASSERT_EQ(tcgetattr(fd_, &modes), 0);
      ExpectSameModes(modes, expected);
      if ((user.lflag_off & ISIG) != 0) Type("\x03");  // no signal at all
      ASSERT_EQ(write(writer, "abc", 3), 3);
      close(writer);
      ASSERT_TRUE(ReadUntil(kFollowUp)) << ScreenText();
      EXPECT_EQ(ReadAll(folder_ + "/out.vel"), Shifted("abc", 5));
      if (std::string(ending) == "the end") {
        Type("1\n");
        EXPECT_EQ(EndStatus(), 0);
      } else if (std::string(ending) == "Ctrl+C") {
        if ((user.lflag_off & ISIG) != 0) {
          kill(pid_, SIGINT);
        } else {
          Type("\x03");
        }
        EXPECT_EQ(EndStatus(), 128 + SIGINT);
      } else {
        kill(pid_, SIGTERM);
        EXPECT_EQ(EndStatus(), 128 + SIGTERM);
      }
      ASSERT_EQ(tcgetattr(fd_, &modes), 0);
      ExpectSameModes(modes, expected);
      Stop();
      unlink((folder_ + "/out.vel").c_str());
    }
  }
}

TEST_F(EditTest, AfterCtrlZAndFgTheLineIsDrawnAgainAndEditingGoesOn) {
  Launch launch;
  launch.shell = true;
  launch.folder = folder_;
  launch.locale = {{"LANG", "C.UTF-8"}};
  Start(launch);
  ASSERT_TRUE(ReadUntil("$ "));
  Type(std::string(VELMORA_EXE) + "\n");
  ASSERT_TRUE(ReadUntil(kMenu));
  OpenEncryption();
  Type("plai");
  ASSERT_TRUE(ScreenShows(">plai"));
  Type("\x1a");
  ASSERT_TRUE(ReadUntil("Stopped")) << ScreenText();
  ASSERT_TRUE(ReadUntil("$ "));
  Type("fg\n");
  ASSERT_TRUE(ReadUntil(std::string(VELMORA_EXE) + "\r\n"));
  ASSERT_TRUE(ReadUntil(">plai")) << "the prompt and line were not drawn again";
  Type("n.txt\n");
  ASSERT_TRUE(ReadUntil(kDestinationPrompt)) << ScreenText();
  Type("out.vel\n3\n1\n");
  ASSERT_TRUE(ReadUntil("$ "));
  Type("exit\n");
  EXPECT_EQ(EndStatus(), 0);  // the shell's: the program's own
  EXPECT_EQ(ReadAll(folder_ + "/out.vel"), Shifted("plain\n", 3));
}

// The program reads no configuration of the editor, and writes nothing in
// the user's folder: a ~/.editrc that sends Ctrl+A to the end of the line
// and Left to the right changes nothing.
TEST_F(EditTest, AnEditrcChangesNothingAndNothingIsWrittenInHome) {
  const std::string home = MakeFolder();
  const std::string editrc =
      "bind ^A ed-move-to-end\nbind ^[[D ed-next-char\n"
      "velmora:bind ^A ed-move-to-end\n";
  WriteAll(home + "/.editrc", editrc);
  Launch launch;
  launch.home = home;
  StartInFolder(launch);
  OpenEncryption();
  Type("lain.tx\x01p\x05t\x1b[D\x1b[D\x1b[C\x1b[C\n");
  EXPECT_TRUE(ReadUntil(kDestinationPrompt)) << ScreenText();
  Type("\x04");
  EXPECT_EQ(EndStatus(), 1);
  EXPECT_EQ(Listing(home), std::set<std::string>{".editrc"});
  EXPECT_EQ(ReadAll(home + "/.editrc"), editrc);
}

// The program's output through a pipe, run in `folder`, for `typed`.
std::string PipedOutput(const std::string& folder, const std::string& typed) {
  int input[2];
  int output[2];
  if (pipe(input) != 0 || pipe(output) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    dup2(input[0], STDIN_FILENO);
    dup2(output[1], STDOUT_FILENO);
    close(input[1]);
    close(output[0]);
    execl(VELMORA_EXE, VELMORA_EXE, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(input[0]);
  close(output[1]);
  const ssize_t written = write(input[1], typed.data(), typed.size());
  static_cast<void>(written);
  close(input[1]);
  std::string out;
  char chunk[4096];
  ssize_t n;
  while ((n = read(output[0], chunk, sizeof chunk)) > 0) out.append(chunk, n);
  close(output[0]);
  waitpid(pid, nullptr, 0);
  return out;
}

// Typed at a terminal, written to a file: no editor, and the file holds
// the dialogue exactly as a pipe gives it.
TEST_F(EditTest, OutputToAFileHasNoEditorAndTheDialogueAsBefore) {
  const std::string log = folder_ + "/dialogue.log";
  Launch launch;
  launch.output_file = log;
  launch.folder = folder_;
  Start(launch);
  const std::string typed =
      "5\n0\n3\n\"Mes documents/note.txt\"\nout.vel\n1\n1\n";
  Type(typed);
  EXPECT_EQ(EndStatus(), 0);
  const std::string logged = ReadAll(log);
  EXPECT_EQ(logged, PipedOutput(folder_, typed));
  EXPECT_EQ(logged.find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace pty_testing

}  // namespace velmora
