// The Windows console edits a typed line itself (arrows, F7 and its
// history): the line is read from it as Unicode characters, so that a path
// names its file by the characters typed whatever the code page can hold,
// and handed over in UTF-8.
#include <windows.h>

#include <string>

#include "line_editor.h"
#include "output.h"
#include "utf16_windows.h"

struct LineEditor {
  HANDLE console = nullptr;
};

void LineEditorCloser::operator()(LineEditor* editor) const { delete editor; }

bool LineEditingWanted() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

LineEditorHandle OpenLineEditor() {
  LineEditorHandle editor(new LineEditor);
  editor->console = GetStdHandle(STD_INPUT_HANDLE);
  return editor;
}

bool ReadEditedLine(LineEditor* editor, std::string_view prompt, AnswerKind,
                    std::string* line) {
  WriteForEditor(prompt);
  std::wstring typed;
  while (typed.empty() || typed.back() != L'\n') {
    wchar_t chunk[1024];
    DWORD read = 0;
    if (!ReadConsoleW(editor->console, chunk, 1024, &read, nullptr) ||
        read == 0) {
      break;
    }
    typed.append(chunk, read);
  }
  // Ctrl+Z first on a line is the end of the input, as the console's own
  // programs take it.
  if (typed.empty() || typed[0] == L'\x1a') return false;
  *line = Utf8(typed);
  return true;
}
