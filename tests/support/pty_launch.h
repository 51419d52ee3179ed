// How a pseudo-terminal test starts the program on its terminal: the
// locale, size, modes and folder it is given, and the job-control parent or
// shell it may run under.
#ifndef VELMORA_TESTS_SUPPORT_PTY_LAUNCH_H_
#define VELMORA_TESTS_SUPPORT_PTY_LAUNCH_H_

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

namespace pty_testing {

// How the program is started on its terminal.
struct Launch {
  unsigned short columns = 80;
  std::vector<std::pair<const char*, const char*>> locale;  // set, or unset
  const char* term = "xterm";      // the terminal type it is told
  std::string home;                // its HOME, when given
  std::string folder;              // where it runs, when given
  std::string output_file;         // its standard output, when given
  bool interrupt_ignored = false;  // as a script's background job has it
  bool job_control = false;        // under a job-control parent, below
  bool shell = false;  // an interactive shell, to which the test types
  // Modes the user turned off (stty -echoctl, -icrnl and the like) before
  // the program starts.
  tcflag_t iflag_off = 0;
  tcflag_t lflag_off = 0;
};

// A job-control parent, as a shell that does not restore the terminal's
// modes: starts the program in a process group of its own in the terminal's
// foreground, reports on `report` when it stops ("S") and how it ended
// ("E" and the exit status). Told on `command`, it continues the stopped
// job in the foreground ("c", as fg does), or sends it SIGTERM and then
// SIGCONT, leaving it in the background ("t", as kill %1 does).
[[noreturn]] inline void RunJobControlParent(int report, int command) {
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

// In the child on the terminal: sets the process up as `launch` says, then
// runs the program (under a job-control parent reporting on `report` and
// told on `command`, or a shell, when asked for).
[[noreturn]] inline void RunOnTerminal(const Launch& launch, int report,
                                       int command) {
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
  termios modes;
  if ((launch.iflag_off | launch.lflag_off) != 0 &&
      tcgetattr(STDIN_FILENO, &modes) == 0) {
    modes.c_iflag &= ~launch.iflag_off;
    modes.c_lflag &= ~launch.lflag_off;
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  }
  setenv("TERM", launch.term, 1);
  if (!launch.home.empty()) setenv("HOME", launch.home.c_str(), 1);
  if (!launch.folder.empty() && chdir(launch.folder.c_str()) != 0) {
    _exit(127);
  }
  if (!launch.output_file.empty()) {
    const int out =
        open(launch.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(127);
  }
  if (launch.job_control) RunJobControlParent(report, command);
  if (launch.shell) {
    setenv("PS1", "$ ", 1);
    execl("/bin/bash", "bash", "--norc", "--noprofile", "-i",
          static_cast<char*>(nullptr));
  }
  execl(VELMORA_EXE, VELMORA_EXE, static_cast<char*>(nullptr));
  _exit(127);
}

}  // namespace pty_testing

}  // namespace velmora

#endif  // VELMORA_TESTS_SUPPORT_PTY_LAUNCH_H_
