// POSIX side of the platform: the standard streams as a terminal (ANSI
// clearing and progress lines), a termios key-press wait, and signal
// handlers that clean up before the process ends.
#include "platform.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include "interrupt.h"
#include "retry_posix.h"
#include "shown_text.h"
#include "terminal.h"
#include "terminal_modes_posix.h"

namespace velmora {

namespace {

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

// Clears a progress line from its start, where the cursor is, to the end of
// the display: every row that it may take by now. Autowrap, off while a
// status is drawn, is on again.
constexpr char kEraseProgressLine[] = "\r\x1b[J\x1b[?7h";

// Async-signal-safe.
bool WriteStandardOutput(const char* data, std::size_t size) {
  return WriteFully(STDOUT_FILENO, data, size, nullptr);
}

// The length of a string, as a signal handler may take it.
std::size_t LengthOf(const char* text) {
  std::size_t length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

// Writes `text` to `fd` as far as it is taken at once, then gives up: a
// full pipe that nobody reads, or a terminal stopped by Ctrl+S, never keeps
// the process from ending, nor its other threads at work meanwhile. Only as
// many bytes are written at a time as a pipe or a terminal that polls ready
// takes without waiting. Async-signal-safe.
void WriteWithoutWaiting(int fd, const char* text) {
  constexpr std::size_t kAtATime = 256;
  std::size_t size = LengthOf(text);
  while (size > 0) {
    pollfd ready = {fd, POLLOUT, 0};
    if (poll(&ready, 1, 0) <= 0 || (ready.revents & POLLOUT) == 0) return;
    const ssize_t n = write(fd, text, size < kAtATime ? size : kAtATime);
    if (n <= 0) return;
    text += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Async-signal-safe: removes the files being written, restores the
// terminal, erases the progress line and says on standard error what the
// interruption spared, then ends the process by the same signal. The files
// go first and the words last, written without waiting: nothing that the
// terminal or a pipe does can keep a file behind or the process alive.
// SIGTTOU is held off meanwhile, so that a program stopped or in the
// background gives the terminal back instead of being stopped again by it.
// The cleanup runs once: a second ending signal, on this thread or
// another, waits for the first to end the process.
extern "C" void OnEndingSignal(int sig) {
  if (ClaimInterruptCleanup()) {
    for (int slot = 0; slot < kRemoveSlots; ++slot) {
      if (const char* path = PathToRemoveOnInterrupt(slot)) unlink(path);
    }
    GiveTerminalBackOnSignal();
    if (ProgressToEraseOnInterrupt()) {
      WriteWithoutWaiting(STDOUT_FILENO, kEraseProgressLine);
    }
    if (const char* line = LineToSayOnInterrupt()) {
      WriteWithoutWaiting(STDERR_FILENO, line);
    }
    RaiseByDefaultAction(sig, nullptr);
  }
  while (true) pause();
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

}  // namespace

ClosedStreams PrepareStandardStreams() {
  // In order: each opened null device takes the lowest free number, the
  // closed stream's own.
  bool closed[3] = {};
  for (int fd = 0; fd < 3; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    closed[fd] = true;
    Retried([fd] {
      return open("/dev/null", (fd == 0 ? O_RDONLY : O_WRONLY) | O_NOCTTY);
    });
  }
  // A closed standard output makes writes fail (EPIPE), which the console
  // reports at the end, instead of killing the process mid-dialogue.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  return {closed[0], closed[1], closed[2]};
}

void NoteTerminalModes() { NoteUserModes(); }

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

void HoldFileSizeSignal(bool hold) {
  static struct sigaction before;
  if (hold) {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &before);
  } else {
    sigaction(SIGXFSZ, &before, nullptr);
  }
}

long ReadStandardInput(char* buffer, std::size_t size) {
  return static_cast<long>(ReadInput(buffer, size, true));
}

bool StandardInputIsTerminal() { return isatty(STDIN_FILENO) == 1; }

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

bool WaitForKeyPress(std::string* typed_ahead, std::string* with_key) {
  if (!HoldTerminal(kKeepReading)) return false;
  bool pressed = false;
  // The pause follows a hint to copy the result with Ctrl+C: that key ends
  // the pause, as any key does, and never the program.
  if (SetKeyModes(InterruptKey::kIsAKey)) {
    // Everything the terminal holds now was typed before the pause; only
    // a read after it brings the key.
    ReadWaiting(typed_ahead);
    char key[256];
    const ssize_t n = ReadInput(key, sizeof key, true);
    pressed = n > 0;
    if (pressed) with_key->assign(key, static_cast<size_t>(n));
  }
  LetGoOfTerminal();
  return pressed;
}

PathSyntax TypedPathSyntax() { return kPosixPathSyntax; }

const char* WhereTheManualIs() { return "man velmora"; }

namespace {

// Whether the environment names UTF-8 as the terminal's character set,
// installed or not: the terminal shows what the user's settings say, and
// the program itself keeps the "C" locale.
bool EnvironmentNamesUtf8() {
  static const bool utf8 = NamesUtf8(
      std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  return utf8;
}

}  // namespace

unsigned TypedCodePage() {
  return StandardInputIsTerminal() && EnvironmentNamesUtf8() ? 850 : 0;
}

unsigned ShownCodePage() {
  return StandardOutputIsTerminal() && EnvironmentNamesUtf8() ? 850 : 0;
}

bool CodePageUpperHalf(unsigned, UpperHalf*) { return false; }

TerminalCharacters CharactersOfTerminal() {
  return EnvironmentNamesUtf8() ? TerminalCharacters::kUtf8
                                : TerminalCharacters::kBytes;
}

bool AnswersTypedAsUnicode() { return false; }

bool NameFromTypedBytes(std::string_view bytes, std::string* name) {
  name->assign(bytes);
  return true;
}

bool NameFromCodePage(std::string_view bytes, unsigned, std::string* name) {
  name->assign(bytes);
  return true;
}

bool SystemTerminal::Write(std::string_view bytes) {
  return WriteStandardOutput(bytes.data(), bytes.size());
}

bool SystemTerminal::WriteCharacters(std::string_view utf8) {
  return WriteStandardOutput(utf8.data(), utf8.size());
}

bool SystemTerminal::WriteError(std::string_view bytes) {
  return WriteFully(STDERR_FILENO, bytes.data(), bytes.size(), nullptr);
}

bool SystemTerminal::Clear() {
  static const char kClear[] = "\x1b[H\x1b[2J\x1b[3J";
  return WriteStandardOutput(kClear, sizeof kClear - 1);
}

std::size_t SystemTerminal::Columns() {
  winsize size = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) {
    return 80;
  }
  return size.ws_col;
}

bool SystemTerminal::ShowProgressLine(std::string_view text) {
  // Drawn with autowrap off, in one write: a terminal that narrowed since
  // its width was read cuts the text rather than wrap it onto a row that
  // the cursor would then be left on.
  std::string status = "\x1b[?7l\r";
  status += text;
  status += "\x1b[J\r\x1b[?7h";
  return WriteStandardOutput(status.data(), status.size());
}

bool SystemTerminal::EraseProgressLine() {
  return WriteStandardOutput(kEraseProgressLine, sizeof kEraseProgressLine - 1);
}

}  // namespace velmora
