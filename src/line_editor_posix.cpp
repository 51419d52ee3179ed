// POSIX line editing, through the editline library (libedit). The library
// draws and edits the line; the program keeps its own signal handling (the
// library's would send signals on to the whole process group), reads the
// keys itself (so that a stop, a resize and a non-blocking input are met
// the program's way, and every byte comes back as typed), reads no
// configuration file and writes no history file. It draws through the
// console's writer: its output file is one whose writes go there.
#include "line_editor.h"

#include <histedit.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "path_completion.h"
#include "path_names.h"
#include "platform.h"
#include "reasons.h"
#include "shown_text.h"
#include "terminal_modes_posix.h"
#include "typed_characters.h"
#include "writer.h"

namespace velmora {

struct LineEditor {
  FILE* drawn = nullptr;  // writes to the console's writer
  EditLine* edit = nullptr;
  // The lines typed in this run, one history a kind of answer: Up at a
  // path recalls paths, at a number numbers. A question's answers are kept
  // in none: its history stays empty.
  HistoryW* histories[4] = {};
  std::wstring prompt;    // drawn before the line
  std::string undecoded;  // bytes read that make no character yet
  std::wstring decoded;   // characters read, not yet handed to the library
  bool modes_noted = false;
  std::wstring listed_at;       // the line when Tab last met several names
  FileSystem* files = nullptr;  // where Tab lists folders
};

void LineEditorCloser::operator()(LineEditor* editor) const {
  if (editor->edit != nullptr) el_end(editor->edit);
  for (HistoryW* history : editor->histories) {
    if (history != nullptr) history_wend(history);
  }
  if (editor->drawn != nullptr) std::fclose(editor->drawn);
  delete editor;
}

namespace {

// The editor's output file: what the library writes goes to the console's
// writer, which counts what could not be written.
ssize_t WriteDrawn(void*, const char* data, size_t size) {
  WriteForEditor(std::string_view(data, size));
  return static_cast<ssize_t>(size);
}

FILE* OpenDrawn() {
  const cookie_io_functions_t calls = {nullptr, WriteDrawn, nullptr, nullptr};
  FILE* drawn = fopencookie(nullptr, "w", calls);
  if (drawn != nullptr) std::setvbuf(drawn, nullptr, _IONBF, 0);
  return drawn;
}

LineEditor* EditorOf(EditLine* edit) {
  void* editor = nullptr;
  el_get(edit, EL_CLIENTDATA, &editor);
  return static_cast<LineEditor*>(editor);
}

wchar_t* Prompt(EditLine* edit) { return EditorOf(edit)->prompt.data(); }

// What happened to the terminal while a read waited: a continued program
// draws its line again (the shell wrote over it), a resized terminal is
// measured again.
void MeetTerminalEvents(EditLine* edit) {
  if (TakeResized()) el_resize(edit);
  if (TakeContinued()) el_set(edit, EL_REFRESH);
}

// Reads the next character for the library from standard input, a byte at
// a time, so that lines typed ahead stay in the terminal for the next
// answers. 1 with a character, 0 at the end of input, -1 on an error.
int ReadCharacter(EditLine* edit, wchar_t* c) {
  LineEditor* editor = EditorOf(edit);
  if (!editor->modes_noted) {
    // The library has set its modes by now: those a continue sets again.
    termios modes;
    if (tcgetattr(STDIN_FILENO, &modes) == 0) SetHeldModes(modes);
    editor->modes_noted = true;
  }
  while (editor->decoded.empty()) {
    MeetTerminalEvents(edit);
    if (!WaitForInput()) continue;
    char byte = 0;
    const ssize_t n = read(STDIN_FILENO, &byte, 1);
    if (n == 1) {
      editor->undecoded += byte;
      Decode(&editor->undecoded, &editor->decoded);
    } else if (n == 0) {
      if (editor->undecoded.empty()) return 0;
      editor->decoded = Characters(editor->undecoded);
      editor->undecoded.clear();
    } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
      return -1;
    }
  }
  *c = editor->decoded.front();
  editor->decoded.erase(0, 1);
  return 1;
}

// The line as it stands, with a mark where the cursor is.
std::wstring LineState(EditLine* edit) {
  const LineInfoW* line = el_wline(edit);
  std::wstring state(line->buffer, line->cursor);
  state += L'\0';
  state.append(line->cursor, line->lastchar);
  return state;
}

// The columns that `text` takes on the terminal.
std::size_t Width(std::wstring_view text) {
  std::size_t width = 0;
  for (const wchar_t c : text) {
    const int columns = IsRawByte(c) ? 4 : wcwidth(c);  // "\ooo" for a byte
    width += columns > 0 ? static_cast<std::size_t>(columns) : 0;
  }
  return width;
}

// Writes `rows` under the whole line, then draws the prompt and the line
// again below them.
void ListUnderLine(LineEditor* editor, EditLine* edit,
                   const std::vector<std::string>& rows) {
  const std::size_t columns = TerminalColumns();
  const LineInfoW* line = el_wline(edit);
  const std::size_t prompt = Width(editor->prompt);
  const std::size_t cursor =
      prompt +
      Width(std::wstring_view(line->buffer, line->cursor - line->buffer));
  const std::size_t end =
      prompt +
      Width(std::wstring_view(line->buffer, line->lastchar - line->buffer));
  std::string text;
  if (end / columns > cursor / columns) {
    text += "\x1b[" + std::to_string(end / columns - cursor / columns) + "B";
  }
  text += "\r\n";
  for (const std::string& row : rows) {
    text += row;
    text += "\r\n";
  }
  WriteForEditor(text);
  el_set(edit, EL_REFRESH);
}

// Tab at a path answer: completes the name before the cursor as far as the
// names that fit agree; where several fit, the next Tab lists them. Where
// the folder cannot be listed, the next Tab says why, as the screens do.
unsigned char CompleteFileName(EditLine* edit, int) {
  LineEditor* editor = EditorOf(edit);
  if (editor->files == nullptr) return CC_ERROR;
  const LineInfoW* line = el_wline(edit);
  const TypedPath typed = PathBeforeCursor(
      Bytes(std::wstring_view(line->buffer, line->cursor - line->buffer)),
      kPosixPathSyntax);
  Status listing;
  const Completion completion =
      CompleteFrom(*editor->files, typed, kPosixPathSyntax, &listing);
  if (!listing.ok() && editor->listed_at == LineState(edit)) {
    const std::string folder = ListedFolder(*editor->files, typed);
    ListUnderLine(
        editor, edit,
        {ReasonLine(ShownName(folder.empty() ? "." : folder, TerminalReads()),
                    listing, false)});
    return CC_NORM;
  }
  if (!completion.insert.empty()) {
    if (el_winsertstr(edit, Characters(completion.insert).c_str()) != 0) {
      return CC_ERROR;
    }
    editor->listed_at =
        completion.choices.size() > 1 ? LineState(edit) : std::wstring();
    return CC_REFRESH;
  }
  if (completion.choices.size() > 1 && editor->listed_at == LineState(edit)) {
    const std::size_t columns = TerminalColumns();
    ListUnderLine(editor, edit,
                  ChoiceRows(completion.choices, columns - 1, TerminalReads()));
    return CC_NORM;
  }
  editor->listed_at = LineState(edit);
  return CC_ERROR;
}

// Ctrl+D: the end of input on an empty line, which shows nothing, as at a
// terminal without the editor; otherwise it deletes the character under
// the cursor.
unsigned char EndOrDelete(EditLine* edit, int) {
  const LineInfoW* line = el_wline(edit);
  if (line->buffer == line->lastchar) return CC_EOF;
  if (line->cursor == line->lastchar) return CC_ERROR;
  el_cursor(edit, 1);
  el_deletestr(edit, 1);
  return CC_REFRESH;
}

// The editor reads and draws characters in the terminal's character set,
// as the environment names it; named but not installed, UTF-8 is read as
// such all the same.
void UseTerminalCharacterSet() {
  if (std::setlocale(LC_CTYPE, "") != nullptr &&
      std::strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") != 0) {
    return;
  }
  if (CharactersOfTerminal() == TerminalCharacters::kUtf8) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
}

// The keys: emacs, with the sequences of the Home, End and Delete keys and
// of Ctrl with the arrows that terminals send beside those the library
// knows.
void BindKeys(EditLine* edit) {
  el_set(edit, EL_EDITOR, "emacs");
  // Wide names: the library keeps them as given (it copies narrow ones,
  // and never frees the copies).
  el_wset(edit, EL_ADDFN, L"velmora-complete", L"Complete a file name",
          CompleteFileName);
  el_wset(edit, EL_ADDFN, L"velmora-end-or-delete",
          L"End the input on an empty line, else delete a character",
          EndOrDelete);
  const char* const bindings[][2] = {
      {"\\e[1~", "ed-move-to-beg"},  {"\\e[7~", "ed-move-to-beg"},
      {"\\e[4~", "ed-move-to-end"},  {"\\e[8~", "ed-move-to-end"},
      {"\\e[1;5D", "ed-prev-word"},  {"\\e[1;5C", "em-next-word"},
      {"^W", "ed-delete-prev-word"}, {"^D", "velmora-end-or-delete"},
  };
  for (const auto& binding : bindings) {
    el_set(edit, EL_BIND, binding[0], binding[1], nullptr);
  }
}

}  // namespace

bool LineEditingWanted() {
  termios modes;
  return StandardInputIsTerminal() && StandardOutputIsTerminal() &&
         tcgetattr(STDIN_FILENO, &modes) == 0 && (modes.c_lflag & ECHO) != 0;
}

LineEditorHandle OpenLineEditor(FileSystem* files) {
  UseTerminalCharacterSet();
  LineEditorHandle editor(new LineEditor);
  editor->files = files;
  editor->drawn = OpenDrawn();
  if (editor->drawn == nullptr) return nullptr;
  editor->edit = el_init_fd("velmora", stdin, editor->drawn, editor->drawn,
                            STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO);
  if (editor->edit == nullptr) return nullptr;
  for (HistoryW*& history : editor->histories) {
    history = history_winit();
    if (history == nullptr) return nullptr;
    HistEventW event;
    history_w(history, &event, H_SETSIZE, 100);
    history_w(history, &event, H_SETUNIQUE, 1);
  }
  EditLine* edit = editor->edit;
  el_set(edit, EL_CLIENTDATA, editor.get());
  el_set(edit, EL_SIGNAL, 0);
  el_wset(edit, EL_PROMPT, Prompt);
  el_wset(edit, EL_GETCFN, ReadCharacter);
  BindKeys(edit);
  // The library sets modes of its own as it opens: the user's come back
  // until a line is edited. Where the user turned signal keys off, they
  // stay off while editing too.
  GiveUserModesBack();
  termios user;
  if (UserModes(&user) && (user.c_lflag & ISIG) == 0) {
    el_set(edit, EL_SETTY, "-d", "-isig", nullptr);
  }
  return editor;
}

bool ReadEditedLine(LineEditor* editor, std::string_view prompt,
                    AnswerKind kind, std::string* line) {
  EditLine* edit = editor->edit;
  editor->prompt = Characters(prompt);
  editor->listed_at.clear();
  editor->modes_noted = false;
  el_set(edit, EL_BIND, "^I",
         kind == AnswerKind::kPath ? "velmora-complete" : "ed-insert", nullptr);
  HistoryW* history = editor->histories[static_cast<int>(kind)];
  el_wset(edit, EL_HIST, history_w, history);
  if (!HoldTerminal(kWaitForInput)) return false;
  // No echo from here on: the library draws the prompt before it sets its
  // own modes, and a line typed as soon as the prompt shows would otherwise
  // be echoed by the terminal as well.
  SetKeyModes(InterruptKey::kInterrupts);
  int count = 0;
  const wchar_t* typed = el_wgets(edit, &count);
  // The library sets modes of its own making when it ends a line: the
  // user's are set again.
  LetGoOfTerminal();
  if (typed == nullptr || count <= 0) return false;
  const std::wstring text(typed, static_cast<std::size_t>(count));
  const std::wstring entry = text.substr(0, text.find(L'\n'));
  if (!entry.empty() && kind != AnswerKind::kLine) {
    HistEventW event;
    history_w(history, &event, H_ENTER, entry.c_str());
  }
  *line = Bytes(text);
  return true;
}

}  // namespace velmora
