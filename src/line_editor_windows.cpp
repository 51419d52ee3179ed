// The Windows console edits a typed line itself (arrows, F7 and its
// history): the line is read from it as Unicode characters, so that a path
// names its file by the characters typed whatever the code page can hold,
// and handed over in UTF-8. At a path answer, Tab wakes the read up (its
// control-key wake-up mask) and completes the file name as the command
// processor does (name_cycle.h); the line is then put back in the
// console's hands with its initial characters.
#include "line_editor.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "name_cycle.h"
#include "utf16_windows.h"
#include "writer.h"

namespace velmora {

struct LineEditor {
  HANDLE input = nullptr;
  HANDLE output = nullptr;
  bool completes = false;  // the console both reads and shows the line
  long home = -1;          // the cell the line starts at, past the prompt
  NameCycle cycle;
  std::wstring written;         // what the last Tab left before the cursor
  FileSystem* files = nullptr;  // where Tab lists folders
};

void LineEditorCloser::operator()(LineEditor* editor) const { delete editor; }

namespace {

constexpr wchar_t kTab = L'\t';
constexpr DWORD kLineRoom = 32768;  // characters a read may bring

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// `text` as Windows compares names without regard to case.
std::string Key(std::string_view text) {
  std::wstring wide = Utf16(text);
  if (!wide.empty())
    CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  return Utf8(wide);
}

// The most console cells that `text` may take: two a character (a wide
// one takes two), a surrogate pair being one.
long MostCells(std::wstring_view text) {
  return 2 * static_cast<long>(std::count_if(
                 text.begin(), text.end(),
                 [](wchar_t c) { return c < 0xDC00 || c > 0xDFFF; }));
}

// The cursor's place, as one count of cells from the top of the buffer.
long CursorCell(HANDLE output, SHORT* width) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(output, &info)) return -1;
  *width = info.dwSize.X;
  return static_cast<long>(info.dwCursorPosition.Y) * info.dwSize.X +
         info.dwCursorPosition.X;
}

void MoveCursorTo(HANDLE output, long cell, SHORT width) {
  if (cell < 0 || width <= 0) return;
  SetConsoleCursorPosition(output, {static_cast<SHORT>(cell % width),
                                    static_cast<SHORT>(cell / width)});
}

// The console shows the line from its start to the cursor and, past the
// cursor, `after`: `text` is shown in place of it all, with the cursor
// after it. Where it starts and ends is read off the console, which knows
// how wide each character is; what is left of the old line is blanked
// without moving the cursor or scrolling.
void ShowInstead(LineEditor* editor, std::wstring_view after,
                 const std::wstring& text) {
  SHORT width = 0;
  const long cursor = CursorCell(editor->output, &width);
  if (cursor < 0 || editor->home < 0) return;
  MoveCursorTo(editor->output, editor->home, width);
  WriteCharactersForEditor(Utf8(text));
  const long end = CursorCell(editor->output, &width);
  const long shown_end = cursor + MostCells(after);
  if (end < 0 || shown_end <= end) return;
  DWORD blanked = 0;
  FillConsoleOutputCharacterW(
      editor->output, L' ', static_cast<DWORD>(shown_end - end),
      {static_cast<SHORT>(end % width), static_cast<SHORT>(end / width)},
      &blanked);
}

// Tab (or Shift+Tab) at `tab` in the line as read: the next name of the
// cycle, or of a new one where the line changed since the last Tab. What
// the line holds before the cursor afterwards.
std::wstring Complete(LineEditor* editor, const std::wstring& read,
                      std::size_t tab, bool backwards) {
  const std::wstring before = read.substr(0, tab);
  std::wstring after = read.substr(tab + 1);
  while (!after.empty() && (after.back() == L'\n' || after.back() == L'\r')) {
    after.pop_back();
  }
  if (!editor->written.empty() && before == editor->written) {
    StepCycle(&editor->cycle, backwards);
  } else {
    // A folder that cannot be listed leaves the line as typed, as the
    // command processor does.
    Status listing;
    editor->cycle =
        CycleFrom(*editor->files, Utf8(before), Key, backwards, &listing);
  }
  const std::wstring text = Utf16(CycleText(editor->cycle));
  ShowInstead(editor, after, text);
  editor->written = editor->cycle.names.empty() ? std::wstring() : text;
  return text;
}

}  // namespace

bool LineEditingWanted() { return IsConsole(GetStdHandle(STD_INPUT_HANDLE)); }

LineEditorHandle OpenLineEditor(FileSystem* files) {
  LineEditorHandle editor(new LineEditor);
  editor->files = files;
  editor->input = GetStdHandle(STD_INPUT_HANDLE);
  editor->output = GetStdHandle(STD_OUTPUT_HANDLE);
  editor->completes = files != nullptr && IsConsole(editor->output);
  return editor;
}

bool ReadEditedLine(LineEditor* editor, std::string_view prompt,
                    AnswerKind kind, std::string* line) {
  WriteForEditor(prompt);
  SHORT width = 0;
  editor->home = CursorCell(editor->output, &width);
  const bool complete = kind == AnswerKind::kPath && editor->completes;
  editor->written.clear();
  std::vector<wchar_t> buffer(kLineRoom);
  std::wstring initial;  // put back in the console's hands after a Tab
  std::wstring typed;
  while (typed.empty() || typed.back() != L'\n') {
    initial.copy(buffer.data(), initial.size());
    CONSOLE_READCONSOLE_CONTROL control = {};
    control.nLength = sizeof control;
    control.nInitialChars = static_cast<ULONG>(initial.size());
    control.dwCtrlWakeupMask = complete ? 1u << kTab : 0;
    DWORD read = 0;
    const bool done = ReadConsoleW(editor->input, buffer.data(), kLineRoom,
                                   &read, &control) != 0;
    // Ctrl+C cuts the read short: its handler ends the process, and the
    // line is no end of the input meanwhile.
    if ((!done || read == 0) && GetLastError() == ERROR_OPERATION_ABORTED) {
      continue;
    }
    if (!done || read == 0) break;
    const std::wstring part(buffer.data(), read);
    const std::size_t tab = complete ? part.find(kTab) : std::wstring::npos;
    if (tab == std::wstring::npos) {
      typed += part;
      initial.clear();
      continue;
    }
    initial = Complete(editor, part, tab,
                       (control.dwControlKeyState & SHIFT_PRESSED) != 0);
  }
  // Ctrl+Z first on a line is the end of the input, as the console's own
  // programs take it.
  if (typed.empty() || typed[0] == L'\x1a') return false;
  *line = Utf8(typed);
  return true;
}

}  // namespace velmora
