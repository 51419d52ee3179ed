// Windows side of the platform: the console API for clearing, _getch for
// the key-press wait, and files opened with their identity checked.
#include "platform.h"

#include <windows.h>
#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <iostream>
#include <string>

namespace {

bool IsConsole(DWORD which) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

// Standard input read through _read, in the same way on every kind of
// input; a console keeps its text mode, so that Ctrl+Z ends the input.
class InputBuffer : public std::streambuf {
 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    const int n = _read(0, data_, sizeof data_);
    if (n <= 0) return traits_type::eof();
    setg(data_, data_, data_ + n);
    return traits_type::to_int_type(*gptr());
  }

 private:
  char data_[4096] = {};
};

InputBuffer input_buffer;

// Identity of an open file: its volume and its index on that volume.
bool SameFile(int fd_a, int fd_b) {
  BY_HANDLE_FILE_INFORMATION a, b;
  const auto handle_a = reinterpret_cast<HANDLE>(_get_osfhandle(fd_a));
  const auto handle_b = reinterpret_cast<HANDLE>(_get_osfhandle(fd_b));
  if (!GetFileInformationByHandle(handle_a, &a) ||
      !GetFileInformationByHandle(handle_b, &b)) {
    return GetFileType(handle_a) == FILE_TYPE_DISK;  // unknown: refuse files
  }
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
         a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace

void PrepareStandardStreams() {
  // Bytes from a pipe or a file arrive exactly as sent; console output
  // stays in text mode.
  if (!IsConsole(STD_INPUT_HANDLE)) _setmode(0, _O_BINARY);
}

std::streambuf* StandardInputBuffer() { return &input_buffer; }

std::ostream& StandardOutput() { return std::cout; }

bool StandardInputIsTerminal() { return IsConsole(STD_INPUT_HANDLE); }

bool StandardOutputIsTerminal() { return IsConsole(STD_OUTPUT_HANDLE); }

void ClearTerminal() {
  std::cout.flush();
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) return;
  // The whole buffer, scrollback included, is blanked.
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) *
                      static_cast<DWORD>(info.dwSize.Y);
  const COORD top_left = {0, 0};
  DWORD written = 0;
  FillConsoleOutputCharacterA(out, ' ', cells, top_left, &written);
  FillConsoleOutputAttribute(out, info.wAttributes, cells, top_left, &written);
  SetConsoleCursorPosition(out, top_left);
}

void WaitForKeyPress() {
  const int key = _getch();
  if (key == 0 || key == 0xE0) _getch();  // the second half of a special key
}

std::FILE* OpenFileForReading(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return nullptr;
  struct _stat64 info;
  if (_fstat64(_fileno(file), &info) != 0 || (info.st_mode & _S_IFDIR)) {
    std::fclose(file);
    return nullptr;
  }
  setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

std::FILE* OpenFileForWriting(const char* path, std::FILE* source,
                              bool* regular) {
  // Opened without truncation first: only once it is known not to be the
  // source may the file be emptied.
  const int fd = _open(path, _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                       _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  *regular =
      GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) ==
      FILE_TYPE_DISK;
  std::FILE* file = nullptr;
  if (!SameFile(fd, _fileno(source)) && (!*regular || _chsize_s(fd, 0) == 0)) {
    file = _fdopen(fd, "wb");
  }
  if (file == nullptr) {
    _close(fd);
    return nullptr;
  }
  setvbuf(file, nullptr, _IONBF, 0);
  return file;
}
