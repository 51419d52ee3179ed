// Windows side of the platform: the standard streams as a console, the
// key-press wait, code pages, and a console control handler that cleans up
// before the process ends. terminal_windows.cpp writes to the console.
#include "platform.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "file_system.h"
#include "interrupt.h"
#include "shown_text.h"
#include "terminal.h"
#include "utf16_windows.h"

namespace velmora {

namespace {

bool IsConsole(DWORD which) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

// Console events reach a thread of their own while the program goes on.
// The program holds them off by holding this lock (a copy in place, the
// rename that puts a result in place); the handler takes it before it
// cleans up, and never lets it go: it waits for a hold to end, and once an
// interruption is taken no new hold begins (the program waits there until
// the process ends), so that no byte of a destination is written after it.
SRWLOCK ending_hold = SRWLOCK_INIT;

// How long the handler waits for standard error to take its line.
constexpr DWORD kEndingWriteMs = 200;

// Set while the pause waits for its key: Ctrl+C is then that key. A
// console that still raises the event for it (wine's does, whatever the
// input mode) has the handler hand the key to the pause instead.
std::atomic<bool> pause_takes_ctrl_c{false};

// Puts Ctrl+C, pressed, in the console input, for the pause to read.
void GiveCtrlCToThePause() {
  INPUT_RECORD key = {};
  key.EventType = KEY_EVENT;
  key.Event.KeyEvent.bKeyDown = TRUE;
  key.Event.KeyEvent.wRepeatCount = 1;
  key.Event.KeyEvent.wVirtualKeyCode = 'C';
  key.Event.KeyEvent.uChar.UnicodeChar = L'\x03';
  key.Event.KeyEvent.dwControlKeyState = LEFT_CTRL_PRESSED;
  DWORD written = 0;
  WriteConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), &key, 1, &written);
}

DWORD WINAPI WriteInterruptionLine(void* line) {
  SystemTerminal().WriteError(static_cast<const char*>(line));
  return 0;
}

// A console event that ends the process: undoes what interrupt.h names,
// once, then ends the process as the system's own handling ends it
// (STATUS_CONTROL_C_EXIT), so that a script or a batch file tells an
// interruption from a run that did its work. The files go first and the
// words last, on a thread of their own, waited for a short while only: a
// full pipe that nobody reads never keeps the process from ending.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT &&
      event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  if (event == CTRL_C_EVENT && pause_takes_ctrl_c.exchange(false)) {
    GiveCtrlCToThePause();
    return TRUE;
  }
  AcquireSRWLockExclusive(&ending_hold);
  if (!ClaimInterruptCleanup()) Sleep(INFINITE);
  // The file was created shareable for deletion: it goes once the process
  // has ended and its handle is closed.
  for (int slot = 0; slot < kRemoveSlots; ++slot) {
    if (const char* path = PathToRemoveOnInterrupt(slot)) {
      SystemFileSystem().Remove(path);
    }
  }
  if (ProgressToEraseOnInterrupt()) SystemTerminal().EraseProgressLine();
  if (const char* line = LineToSayOnInterrupt()) {
    const HANDLE writer = CreateThread(
        nullptr, 0, WriteInterruptionLine,
        const_cast<void*>(static_cast<const void*>(line)), 0, nullptr);
    if (writer != nullptr) WaitForSingleObject(writer, kEndingWriteMs);
  }
  // At once: no library's exit code runs while the program's own thread
  // may hold its locks.
  TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  return TRUE;
}

// Takes out every event waiting in the console input, without waiting.
std::vector<INPUT_RECORD> TakeWaitingEvents(HANDLE in) {
  std::vector<INPUT_RECORD> events;
  DWORD count = 0;
  if (GetNumberOfConsoleInputEvents(in, &count) && count > 0) {
    events.resize(count);
    DWORD read = 0;
    if (!ReadConsoleInputW(in, events.data(), count, &read)) read = 0;
    events.resize(read);
  }
  return events;
}

// A key pressed down, other than a modifier alone (Shift, Ctrl, Alt, the
// locks), as the console's own pause counts keys.
bool IsKeyPress(const INPUT_RECORD& event) {
  if (event.EventType != KEY_EVENT || !event.Event.KeyEvent.bKeyDown) {
    return false;
  }
  switch (event.Event.KeyEvent.wVirtualKeyCode) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN: return false;
    default: return true;
  }
}

}  // namespace

ClosedStreams PrepareStandardStreams() {
  // Bytes from a pipe or a file arrive exactly as sent; console output
  // stays in text mode.
  if (!IsConsole(STD_INPUT_HANDLE)) _setmode(0, _O_BINARY);
  // Windows hands out no handle that a standard one could be taken for: a
  // closed one is only noted.
  auto closed = [](DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle == nullptr || handle == INVALID_HANDLE_VALUE;
  };
  return {closed(STD_INPUT_HANDLE), closed(STD_OUTPUT_HANDLE),
          closed(STD_ERROR_HANDLE)};
}

void NoteTerminalModes() {}

void HandleEndingSignals() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

void HoldEndingSignals(bool hold) {
  if (hold) {
    AcquireSRWLockExclusive(&ending_hold);
  } else {
    ReleaseSRWLockExclusive(&ending_hold);
  }
}

void HoldFileSizeSignal(bool) {}

long ReadStandardInput(char* buffer, std::size_t size) {
  // The same read on every kind of input but the console, which the line
  // editor reads as Unicode.
  return _read(0, buffer, static_cast<unsigned>(size));
}

bool StandardInputIsTerminal() { return IsConsole(STD_INPUT_HANDLE); }

bool StandardOutputIsTerminal() { return IsConsole(STD_OUTPUT_HANDLE); }

bool StandardErrorIsTerminal() { return IsConsole(STD_ERROR_HANDLE); }

bool WaitForKeyPress(std::string*, std::string*) {
  // Keys typed ahead wait in the console input for the next answers, to be
  // read with the console's line editing: they are taken out while the
  // pause waits for a key pressed after it began, then put back, in order,
  // ahead of whatever came after that key.
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  std::vector<INPUT_RECORD> kept = TakeWaitingEvents(in);
  // The pause follows a hint to copy the result with Ctrl+C: that key ends
  // the pause, as any key does, and never the program (Ctrl+Break still
  // interrupts it).
  DWORD modes = 0;
  const bool have_modes = GetConsoleMode(in, &modes) != 0;
  if (have_modes) SetConsoleMode(in, modes & ~ENABLE_PROCESSED_INPUT);
  pause_takes_ctrl_c = true;
  bool pressed = false;
  INPUT_RECORD event;
  DWORD read = 0;
  while (!pressed && ReadConsoleInputW(in, &event, 1, &read) && read == 1) {
    pressed = IsKeyPress(event);
  }
  pause_takes_ctrl_c = false;
  if (have_modes) SetConsoleMode(in, modes);
  const std::vector<INPUT_RECORD> after = TakeWaitingEvents(in);
  kept.insert(kept.end(), after.begin(), after.end());
  DWORD written = 0;
  if (!kept.empty()) {
    WriteConsoleInputW(in, kept.data(), static_cast<DWORD>(kept.size()),
                       &written);
  }
  return pressed;
}

PathSyntax TypedPathSyntax() { return kWindowsPathSyntax; }

const char* WhereTheManualIs() {
  return "le guide LISEZMOI.txt, a cote de velmora.exe";
}

namespace {

// A console in code page 65001 is a UTF-8 terminal: code page 850 stands
// for the bytes there, as at a POSIX one.
unsigned TextCodePage(unsigned console_code_page) {
  return console_code_page == CP_UTF8 ? 850 : console_code_page;
}

}  // namespace

unsigned TypedCodePage() {
  return IsConsole(STD_INPUT_HANDLE) ? TextCodePage(GetConsoleCP()) : 0;
}

unsigned ShownCodePage() {
  return IsConsole(STD_OUTPUT_HANDLE) ? TextCodePage(GetConsoleOutputCP()) : 0;
}

bool CodePageUpperHalf(unsigned code_page, UpperHalf* upper) {
  for (int byte = 0x80; byte < 0x100; ++byte) {
    const char c = static_cast<char>(byte);
    wchar_t character = 0;
    // A byte that the code page leaves undefined shows as the replacement
    // character, which nothing types back to it.
    if (MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, &c, 1, &character,
                            1) != 1) {
      character = 0xFFFD;
    }
    (*upper)[static_cast<std::size_t>(byte - 0x80)] = character;
  }
  return true;
}

TerminalCharacters CharactersOfTerminal() { return TerminalCharacters::kUtf8; }

bool AnswersTypedAsUnicode() { return IsConsole(STD_INPUT_HANDLE); }

bool NameFromCodePage(std::string_view bytes, unsigned code_page,
                      std::string* name) {
  if (bytes.empty()) {
    name->clear();
    return true;
  }
  const int length = static_cast<int>(bytes.size());
  DWORD flags = MB_ERR_INVALID_CHARS;
  int size =
      MultiByteToWideChar(code_page, flags, bytes.data(), length, nullptr, 0);
  if (size <= 0 && GetLastError() == ERROR_INVALID_FLAGS) {
    flags = 0;  // a code page that cannot tell: every byte is a character
    size =
        MultiByteToWideChar(code_page, flags, bytes.data(), length, nullptr, 0);
  }
  if (size <= 0) return false;
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  if (MultiByteToWideChar(code_page, flags, bytes.data(), length, wide.data(),
                          size) != size) {
    return false;
  }
  *name = Utf8(wide);
  return true;
}

bool NameFromTypedBytes(std::string_view bytes, std::string* name) {
  // As Windows programs take bytes.
  return NameFromCodePage(bytes, GetACP(), name);
}

}  // namespace velmora
