// POSIX side of the platform: ANSI clearing, a termios key-press wait, and
// files opened with their identity checked.
#include "platform.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iostream>
#include <iterator>
#include <string>

namespace {

// read(2) from standard input, resumed after a signal.
ssize_t ReadRetrying(char* buffer, size_t size) {
  ssize_t n;
  do {
    n = read(STDIN_FILENO, buffer, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

// Standard input read through read(2), so that the key-press wait can queue
// what was typed ahead of it behind the bytes this buffer already holds.
class InputBuffer : public std::streambuf {
 public:
  void Append(const std::string& bytes) {
    std::string merged(gptr(), egptr());
    merged += bytes;
    data_ = std::move(merged);
    setg(data_.data(), data_.data(), data_.data() + data_.size());
  }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    data_.resize(4096);
    const ssize_t n = ReadRetrying(data_.data(), data_.size());
    if (n <= 0) return traits_type::eof();
    setg(data_.data(), data_.data(), data_.data() + n);
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::string data_;
};

InputBuffer input_buffer;

// The terminal settings to restore, also from a signal that ends the wait.
termios saved_settings;
const int kEndingSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

extern "C" void RestoreAndReraise(int sig) {
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings);
  signal(sig, SIG_DFL);
  raise(sig);
}

// Reads whatever the terminal holds already, without waiting.
std::string DrainTypedAhead() {
  std::string typed;
  char chunk[256];
  while (true) {
    pollfd p = {STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) break;
    ssize_t n = ReadRetrying(chunk, sizeof chunk);
    if (n <= 0) break;
    typed.append(chunk, static_cast<size_t>(n));
  }
  return typed;
}

}  // namespace

void PrepareStandardStreams() {}

std::streambuf* StandardInputBuffer() { return &input_buffer; }

std::ostream& StandardOutput() { return std::cout; }

bool StandardInputIsTerminal() { return isatty(STDIN_FILENO) == 1; }

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

void ClearTerminal() {
  std::cout << "\x1b[H\x1b[2J\x1b[3J" << std::flush;
}

void WaitForKeyPress() {
  if (tcgetattr(STDIN_FILENO, &saved_settings) != 0) return;
  struct sigaction restore = {};
  struct sigaction previous[std::size(kEndingSignals)];
  restore.sa_handler = RestoreAndReraise;
  sigemptyset(&restore.sa_mask);
  for (size_t i = 0; i < std::size(kEndingSignals); ++i)
    sigaction(kEndingSignals[i], &restore, &previous[i]);

  termios raw = saved_settings;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
    // Answers typed before the pause are kept for the next answer; only a
    // key pressed now ends the wait. One read takes a whole key sequence.
    std::string typed_ahead = DrainTypedAhead();
    char key[16];
    ReadRetrying(key, sizeof key);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings);
    input_buffer.Append(typed_ahead);
  }

  for (size_t i = 0; i < std::size(kEndingSignals); ++i)
    sigaction(kEndingSignals[i], &previous[i], nullptr);
}

std::FILE* OpenFileForReading(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info;
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    return nullptr;
  }
  std::FILE* file = fdopen(fd, "rb");
  if (file == nullptr) {
    close(fd);
    return nullptr;
  }
  setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

std::FILE* OpenFileForWriting(const char* path, std::FILE* source,
                              bool* regular) {
  // Opened without truncation first: only once it is known not to be the
  // source may the file be emptied.
  const int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat target {};
  struct stat origin {};
  const bool same = fstat(fd, &target) != 0 ||
                    fstat(fileno(source), &origin) != 0 ||
                    (target.st_dev == origin.st_dev &&
                     target.st_ino == origin.st_ino);
  *regular = S_ISREG(target.st_mode);
  std::FILE* file = nullptr;
  if (!same && (!*regular || ftruncate(fd, 0) == 0)) {
    file = fdopen(fd, "wb");
  }
  if (file == nullptr) {
    close(fd);
    return nullptr;
  }
  setvbuf(file, nullptr, _IONBF, 0);
  return file;
}
