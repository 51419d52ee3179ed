#include "terminal_modes_posix.h"

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace velmora {

namespace {

// Written by the main thread between system calls, read by the handlers,
// which run on the main thread: the byte loop's second thread never runs
// while the terminal is held.
std::atomic<bool> held{false};
termios user_modes;  // the user's own, from before the program touched any
bool have_user_modes = false;
termios saved_modes;    // given back when the terminal is let go
termios program_modes;  // the program's own, set again on continue
std::atomic<bool> have_program_modes{false};
std::atomic<bool> continued{false};
std::atomic<bool> resized{false};

sigset_t outside_hold;  // the signal mask before the terminal was held
struct sigaction previous_stop;
struct sigaction previous_continue;
struct sigaction previous_resize;

// Sets the program's modes again, if it has the terminal: in the
// background it would stop at once, and the terminal is the shell's.
void RetakeTerminal() {
  if (held && have_program_modes && tcgetpgrp(STDIN_FILENO) == getpgrp()) {
    tcsetattr(STDIN_FILENO, TCSANOW, &program_modes);
  }
}

// Ctrl+Z: gives the terminal its modes back, keeping the program's, then
// stops the program as the signal's default action would, then takes the
// terminal again (a group without a parent to continue it is not
// stopped).
extern "C" void OnStopSignal(int sig) {
  const int saved_errno = errno;
  if (tcgetattr(STDIN_FILENO, &program_modes) == 0) have_program_modes = true;
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
  struct sigaction handler = {};
  RaiseByDefaultAction(sig, &handler);  // returns once the program continues
  sigaction(sig, &handler, nullptr);
  RetakeTerminal();
  continued = true;
  errno = saved_errno;
}

// The program continued (after a stop the handler above did not see,
// SIGSTOP say).
extern "C" void OnContinue(int) {
  const int saved_errno = errno;
  RetakeTerminal();
  continued = true;
  errno = saved_errno;
}

extern "C" void OnResize(int) { resized = true; }

// Handles `sig` with `handler` while the terminal is held, unless the
// program inherited it ignored; `previous` receives what to restore.
void Handle(int sig, void (*handler)(int), bool restart,
            struct sigaction* previous) {
  sigaction(sig, nullptr, previous);
  if (previous->sa_handler == SIG_IGN) return;
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = restart ? SA_RESTART : 0;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
}

// Stop, continue and window-size signals wait while the modes and their
// handlers change together; `before` receives the mask they change.
void BlockJobControl(int how, sigset_t* before) {
  sigset_t job_control;
  sigemptyset(&job_control);
  sigaddset(&job_control, SIGTSTP);
  sigaddset(&job_control, SIGCONT);
  sigaddset(&job_control, SIGWINCH);
  pthread_sigmask(how, &job_control, before);
}

}  // namespace

void RaiseByDefaultAction(int sig, struct sigaction* previous) {
  struct sigaction default_action = {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(sig, &default_action, previous);
  sigset_t self;
  sigemptyset(&self);
  sigaddset(&self, sig);
  pthread_sigmask(SIG_UNBLOCK, &self, nullptr);
  raise(sig);
}

void NoteUserModes() {
  have_user_modes = tcgetattr(STDIN_FILENO, &user_modes) == 0;
}

bool UserModes(termios* modes) {
  if (have_user_modes) *modes = user_modes;
  return have_user_modes;
}

void GiveUserModesBack() {
  if (have_user_modes) tcsetattr(STDIN_FILENO, TCSANOW, &user_modes);
}

bool HoldTerminal(TerminalReader reader) {
  termios now;
  if (tcgetattr(STDIN_FILENO, &now) != 0) return false;
  saved_modes = have_user_modes ? user_modes : now;
  BlockJobControl(SIG_BLOCK, &outside_hold);
  have_program_modes = false;
  continued = false;
  resized = false;
  const bool restart = reader == kKeepReading;
  Handle(SIGTSTP, OnStopSignal, restart, &previous_stop);
  Handle(SIGCONT, OnContinue, restart, &previous_continue);
  Handle(SIGWINCH, OnResize, restart, &previous_resize);
  held = true;
  if (reader == kKeepReading) BlockJobControl(SIG_UNBLOCK, nullptr);
  return true;
}

bool WaitForInput() {
  pollfd input = {STDIN_FILENO, POLLIN, 0};
  return ppoll(&input, 1, nullptr, &outside_hold) > 0;
}

void SetHeldModes(const termios& modes) {
  sigset_t before;
  BlockJobControl(SIG_BLOCK, &before);
  program_modes = modes;
  have_program_modes = true;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

bool SetKeyModes(InterruptKey interrupt) {
  termios modes;
  if (tcgetattr(STDIN_FILENO, &modes) != 0) return false;
  modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  if (interrupt == InterruptKey::kIsAKey) modes.c_cc[VINTR] = _POSIX_VDISABLE;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  SetHeldModes(modes);
  return tcsetattr(STDIN_FILENO, TCSANOW, &modes) == 0;
}

void LetGoOfTerminal() {
  BlockJobControl(SIG_BLOCK, nullptr);
  sigaction(SIGTSTP, &previous_stop, nullptr);
  sigaction(SIGCONT, &previous_continue, nullptr);
  sigaction(SIGWINCH, &previous_resize, nullptr);
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
  held = false;
  pthread_sigmask(SIG_SETMASK, &outside_hold, nullptr);
}

bool TakeContinued() { return continued.exchange(false); }

bool TakeResized() { return resized.exchange(false); }

void GiveTerminalBackOnSignal() {
  if (held) tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
}

}  // namespace velmora
