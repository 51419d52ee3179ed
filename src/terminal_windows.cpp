// Windows side of the terminal: output through the console API where the
// streams are a console (clearing, the progress line, wide characters),
// as bytes elsewhere.
#include "terminal.h"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform.h"
#include "utf16_windows.h"

namespace velmora {

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t size = bytes.size();
  while (size > 0) {
    const int n = _write(fd, data, static_cast<unsigned>(size));
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Writes UTF-8 text to a console through its wide-character call.
bool WriteToConsole(DWORD which, std::string_view utf8) {
  const std::wstring text = Utf16(utf8);
  DWORD written = 0;
  return WriteConsoleW(GetStdHandle(which), text.data(),
                       static_cast<DWORD>(text.size()), &written,
                       nullptr) != 0 &&
         written == text.size();
}

// Blanks the console from `start` to the end of the window: every row that
// a progress line begun there may take.
void BlankFrom(HANDLE out, const CONSOLE_SCREEN_BUFFER_INFO& info,
               COORD start) {
  const SHORT rows = static_cast<SHORT>(info.srWindow.Bottom - start.Y + 1);
  if (rows <= 0) return;
  const DWORD cells =
      static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(rows) -
      static_cast<DWORD>(start.X);
  DWORD written = 0;
  FillConsoleOutputCharacterA(out, ' ', cells, start, &written);
  FillConsoleOutputAttribute(out, info.wAttributes, cells, start, &written);
}

}  // namespace

bool SystemTerminal::Write(std::string_view bytes) {
  return WriteAll(1, bytes);
}

bool SystemTerminal::WriteCharacters(std::string_view utf8) {
  return WriteToConsole(STD_OUTPUT_HANDLE, utf8);
}

bool SystemTerminal::WriteError(std::string_view bytes) {
  // A console shows the characters that a name's UTF-8 stands for.
  if (!StandardErrorIsTerminal()) return WriteAll(2, bytes);
  return WriteToConsole(STD_ERROR_HANDLE, bytes);
}

bool SystemTerminal::Clear() {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) return false;
  // The whole buffer, scrollback included, is blanked.
  const DWORD cells =
      static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  const COORD top_left = {0, 0};
  DWORD written = 0;
  FillConsoleOutputCharacterA(out, ' ', cells, top_left, &written);
  FillConsoleOutputAttribute(out, info.wAttributes, cells, top_left, &written);
  return SetConsoleCursorPosition(out, top_left) != 0;
}

std::size_t SystemTerminal::Columns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) {
    return 80;
  }
  return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
}

bool SystemTerminal::ShowProgressLine(std::string_view text) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) return false;
  const COORD start = {0, info.dwCursorPosition.Y};
  DWORD written = 0;
  WriteConsoleOutputCharacterA(
      out, text.data(), static_cast<DWORD>(text.size()), start, &written);
  BlankFrom(out, info,
            {static_cast<SHORT>(text.size()), info.dwCursorPosition.Y});
  return SetConsoleCursorPosition(out, start) != 0;
}

bool SystemTerminal::EraseProgressLine() {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) return false;
  const COORD start = {0, info.dwCursorPosition.Y};
  BlankFrom(out, info, start);
  return SetConsoleCursorPosition(out, start) != 0;
}

}  // namespace velmora
