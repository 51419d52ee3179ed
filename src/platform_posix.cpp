// POSIX side of the platform: ANSI clearing, a termios key-press wait, and
// signal handlers that clean up before the process ends.
#include "platform.h"

#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "interrupt.h"
#include "retry_posix.h"
#include "terminal_text.h"

namespace {

// The terminal's modes, which a signal that ends the process gives back
// first. Written by the main thread between system calls, read by the
// handlers.
std::atomic<bool> key_mode{false};  // the pause has the terminal
termios saved_modes;                // the terminal's modes before the pause
termios key_modes;                  // the pause's: no echo, no Enter

// The signals whose default action ends the process.
const int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT,
    SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,   SIGUSR2, SIGALRM,
    SIGTERM,   SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// The sequence that erases the last `rows` rows, up to the cursor's, and
// leaves the cursor at the start of the first: a carriage return, the
// cursor up rows - 1, erase to the end of the display. Written into
// `sequence`, which has room for 32 characters; returns its length. Safe in
// a signal handler.
size_t EraseRowsSequence(size_t rows, char* sequence) {
  size_t length = 0;
  sequence[length++] = '\r';
  if (rows > 1) {
    char digits[20];
    size_t count = 0;
    for (size_t up = rows - 1; up > 0; up /= 10) {
      digits[count++] = static_cast<char>('0' + up % 10);
    }
    sequence[length++] = '\x1b';
    sequence[length++] = '[';
    while (count > 0) sequence[length++] = digits[--count];
    sequence[length++] = 'A';
  }
  sequence[length++] = '\x1b';
  sequence[length++] = '[';
  sequence[length++] = 'J';
  return length;
}

size_t ColumnsOfOutput() {
  winsize size = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) {
    return 80;
  }
  return size.ws_col;
}

// Raises `sig` again from its handler, at the signal's default action (the
// handler's own saved in `*previous` when given), unblocked on this thread.
// Async-signal-safe.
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

// Async-signal-safe: restores the terminal, erases the progress line and
// removes the file being written, then ends the process by the same signal.
// SIGTTOU is held off meanwhile, so that a program stopped or in the
// background gives the terminal back instead of being stopped again by it.
// The cleanup runs once: a second ending signal, on this thread or
// another, waits for the first to end the process.
extern "C" void OnEndingSignal(int sig) {
  if (ClaimInterruptCleanup()) {
    if (key_mode.load()) tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
    if (const size_t columns = ColumnsToEraseOnInterrupt(); columns > 0) {
      char sequence[32];
      const size_t rows = RowsTaken(columns, ColumnsOfOutput());
      WriteStandardOutput(sequence, EraseRowsSequence(rows, sequence));
    }
    for (int slot = 0; slot < kRemoveSlots; ++slot) {
      if (const char* path = PathToRemoveOnInterrupt(slot)) unlink(path);
    }
    RaiseByDefaultAction(sig, nullptr);
  }
  while (true) pause();
}

// Sets the pause's modes again, if the program has the terminal: in the
// background it would stop at once, and the terminal is the shell's.
void RetakeTerminal() {
  if (key_mode && tcgetpgrp(STDIN_FILENO) == getpgrp()) {
    tcsetattr(STDIN_FILENO, TCSANOW, &key_modes);
  }
}

// Ctrl+Z during the pause: gives the terminal its modes back, then stops
// the program as the signal's default action would, then takes the
// terminal again (a group without a parent to continue it is not stopped).
extern "C" void OnStopSignal(int sig) {
  const int saved_errno = errno;
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
  struct sigaction handler = {};
  RaiseByDefaultAction(sig, &handler);  // returns once the program continues
  sigaction(sig, &handler, nullptr);
  RetakeTerminal();
  errno = saved_errno;
}

// The program continued (after a stop the handler above did not see, say).
extern "C" void OnContinue(int) {
  const int saved_errno = errno;
  RetakeTerminal();
  errno = saved_errno;
}

// Reads standard input: -1 on an error, with EAGAIN when nothing is there
// to read and `wait` is false; with `wait`, a non-blocking input is polled.
ssize_t ReadInput(char* buffer, size_t size, bool wait) {
  while (true) {
    const ssize_t n = read(STDIN_FILENO, buffer, size);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if ((errno != EAGAIN && errno != EWOULDBLOCK) || !wait) return -1;
    pollfd ready = {STDIN_FILENO, POLLIN, 0};
    poll(&ready, 1, -1);  // then read again, whatever poll said
  }
}

// Appends to `bytes` whatever the terminal holds already, without waiting.
void ReadWaiting(std::string* bytes) {
  char chunk[256];
  while (true) {
    pollfd ready = {STDIN_FILENO, POLLIN, 0};
    if (poll(&ready, 1, 0) <= 0 || !(ready.revents & POLLIN)) return;
    const ssize_t n = ReadInput(chunk, sizeof chunk, false);
    if (n <= 0) return;
    bytes->append(chunk, static_cast<size_t>(n));
  }
}

// Handles `sig` with `handler` for the length of the pause, unless the
// program inherited it ignored; `previous` receives what to restore.
void HandleDuringPause(int sig, void (*handler)(int),
                       struct sigaction* previous) {
  sigaction(sig, nullptr, previous);
  if (previous->sa_handler == SIG_IGN) return;
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
}

}  // namespace

void PrepareStandardStreams() {
  // A closed standard output makes writes fail (EPIPE), which the console
  // reports at the end, instead of killing the process mid-dialogue.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

void HandleEndingSignals() {
  struct sigaction handler = {};
  handler.sa_handler = OnEndingSignal;
  // The other ending signals are held off on the thread that cleans up.
  handler.sa_flags = SA_RESTART;
  sigemptyset(&handler.sa_mask);
  for (int sig : kEndingSignals) sigaddset(&handler.sa_mask, sig);
  sigaddset(&handler.sa_mask, SIGTTOU);
  for (int sig : kEndingSignals) {
    struct sigaction current = {};
    // Ignored signals stay ignored; a handler already there (a sanitizer's)
    // stays too.
    if (sigaction(sig, nullptr, &current) == 0 &&
        current.sa_handler == SIG_DFL) {
      sigaction(sig, &handler, nullptr);
    }
  }
}

void HoldEndingSignals(bool hold) {
  sigset_t ending;
  sigemptyset(&ending);
  for (int sig : kEndingSignals) sigaddset(&ending, sig);
  pthread_sigmask(hold ? SIG_BLOCK : SIG_UNBLOCK, &ending, nullptr);
}

long ReadStandardInput(char* buffer, std::size_t size) {
  return static_cast<long>(ReadInput(buffer, size, true));
}

bool WriteStandardOutput(const char* data, std::size_t size) {
  return WriteFully(STDOUT_FILENO, data, size, nullptr);
}

std::ostream& StandardError() { return std::cerr; }

bool StandardInputIsTerminal() { return isatty(STDIN_FILENO) == 1; }

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

void ClearTerminal() {
  static const char kClear[] = "\x1b[H\x1b[2J\x1b[3J";
  WriteStandardOutput(kClear, sizeof kClear - 1);
}

bool WaitForKeyPress(std::string* typed_ahead, std::string* with_key) {
  if (tcgetattr(STDIN_FILENO, &saved_modes) != 0) return false;
  key_modes = saved_modes;
  key_modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  key_modes.c_cc[VMIN] = 1;
  key_modes.c_cc[VTIME] = 0;
  // Stop and continue are held off while the modes and their handlers
  // change together.
  sigset_t job_control;
  sigemptyset(&job_control);
  sigaddset(&job_control, SIGTSTP);
  sigaddset(&job_control, SIGCONT);
  pthread_sigmask(SIG_BLOCK, &job_control, nullptr);
  struct sigaction previous_stop;
  struct sigaction previous_continue;
  HandleDuringPause(SIGTSTP, OnStopSignal, &previous_stop);
  HandleDuringPause(SIGCONT, OnContinue, &previous_continue);
  key_mode.store(true);
  const bool raw = tcsetattr(STDIN_FILENO, TCSANOW, &key_modes) == 0;
  pthread_sigmask(SIG_UNBLOCK, &job_control, nullptr);
  bool pressed = false;
  if (raw) {
    // Everything the terminal holds now was typed before the pause; only
    // a read after it brings the key.
    ReadWaiting(typed_ahead);
    char key[256];
    const ssize_t n = ReadInput(key, sizeof key, true);
    pressed = n > 0;
    if (pressed) with_key->assign(key, static_cast<size_t>(n));
  }
  pthread_sigmask(SIG_BLOCK, &job_control, nullptr);
  sigaction(SIGTSTP, &previous_stop, nullptr);
  sigaction(SIGCONT, &previous_continue, nullptr);
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
  key_mode.store(false);
  pthread_sigmask(SIG_UNBLOCK, &job_control, nullptr);
  return pressed;
}

std::size_t TerminalColumns() { return ColumnsOfOutput(); }

void EraseTerminalRows(std::size_t rows) {
  char sequence[32];
  WriteStandardOutput(sequence, EraseRowsSequence(rows, sequence));
}

void WriteToTerminal(std::string_view latin1_text) {
  // The character set that the environment names, installed or not: the
  // terminal shows what the user's settings say, and the program itself
  // keeps the "C" locale.
  static const bool utf8 = NamesUtf8(
      std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  const std::string text =
      utf8 ? Latin1ToUtf8(latin1_text) : std::string(latin1_text);
  WriteStandardOutput(text.data(), text.size());
}
