// The key-press pause on a pseudo-terminal: it waits for one key without
// taking answers typed around it, and gives the terminal back whatever
// signal comes, under job control too.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "pty_fixture.h"

namespace velmora {

namespace pty_testing {
namespace {

TEST_F(PtyTest, PauseWaitsForOneKeyAndRestoresTheTerminal) {
  Start();
  GoToThePause();  // the program waits for a key, in the pause's modes
  ReadAvailable();
  EXPECT_EQ(seen_.find("Quitter", searched_), std::string::npos)
      << "the pause did not wait";
  Type("x");  // a key without Enter ends the wait, and is not echoed
  ASSERT_TRUE(ReadUntil(kFollowUp));
  EXPECT_EQ(seen_.find('x', seen_.find(kPause)), std::string::npos);
  Type("7\n");  // typed and echoed again
  ASSERT_TRUE(ReadUntil("7\r\n"));
  ASSERT_TRUE(ReadUntil(kMenu));
  Type("0\n");
  EXPECT_EQ(EndStatus(), 1);
  // Had the pause not given the terminal its modes back, the line editor
  // would have taken the pause's for the terminal's own, and left them.
  EXPECT_EQ(LocalModes() & (ICANON | ECHO), tcflag_t{ICANON | ECHO});
}

TEST_F(PtyTest, PauseLeavesAnswersTypedAheadForTheNextAnswer) {
  Start();
  ASSERT_TRUE(ReadUntil(kMenu));
  // Two answers are typed before the pause starts: the follow-up answer 2 on
  // the same line, the main-menu answer 5 on a line of its own.
  Type("1 1 abc 3 2\n5\n");
  ASSERT_TRUE(ReadUntil(kPause));
  ASSERT_TRUE(PauseIsWaiting()) << "a typed-ahead answer was taken";
  ReadAvailable();
  EXPECT_EQ(seen_.find("Quitter", searched_), std::string::npos)
      << "a typed-ahead answer was taken";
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

// The pause follows a hint to copy the result with Ctrl+C: that key ends
// the pause as any key does, and never the program, whether the program
// handles SIGINT or inherited it ignored. The terminal's interrupt key is
// its own again afterwards, and the quit key still ends the program.
TEST_F(PtyTest, CtrlCEndsThePauseAndNeverTheProgram) {
  for (const bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "SIGINT inherited ignored" : "SIGINT handled");
    Launch launch;
    launch.interrupt_ignored = ignored;
    Start(launch);
    GoToThePause();
    Type("\x03");
    ASSERT_TRUE(ReadUntil(kFollowUp)) << "Ctrl+C did not end the pause";
    termios modes = {};
    ASSERT_EQ(tcgetattr(fd_, &modes), 0);
    EXPECT_EQ(modes.c_cc[VINTR], '\x03')
        << "the interrupt key was not given back";
    Type("1\n");
    EXPECT_EQ(EndStatus(), 0);
    Stop();
  }
  Start();
  GoToThePause();
  Type("\x1c");  // the quit key, Ctrl+\ on this terminal
  EXPECT_EQ(EndStatus(), 128 + SIGQUIT);
  EXPECT_EQ(LocalModes() & (ICANON | ECHO), tcflag_t{ICANON | ECHO});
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

}  // namespace
}  // namespace pty_testing

}  // namespace velmora
