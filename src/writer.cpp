#include "writer.h"

#include <string>

#include "shown_text.h"

namespace velmora {

namespace {

// The longest row held for the editor: far more than any prompt.
constexpr std::size_t kMaxHeldRow = 1024;

struct OutputState {
  WriterSetup setup;
  std::string held_row;
  // What the program wrote since its last line end, held or sent: the
  // start of the row an answer is typed on (the prompt marker, a key's
  // prompt). Empty where it was no text of the program's (result
  // characters) or too long to be a prompt.
  std::string row;
  bool lost = false;
  bool failure_reported = false;
};

OutputState state;

// Takes note of a write that failed; the dialogue goes on.
void Count(bool written) {
  if (!written) state.lost = true;
}

// Sends bytes to the terminal at once.
void SendNow(std::string_view bytes) {
  if (!bytes.empty()) Count(state.setup.terminal->Write(bytes));
}

// Takes note of the row that `bytes` leave the cursor on.
void NoteRow(std::string_view bytes) {
  const std::size_t line_end = bytes.rfind('\n');
  if (line_end == std::string_view::npos) {
    state.row += bytes;
  } else {
    state.row.assign(bytes.substr(line_end + 1));
  }
  if (state.row.size() > kMaxHeldRow) state.row.clear();
}

// Sends bytes on their way: at once, or up to their last line end with
// the rest held for the editor.
void Send(std::string_view bytes) {
  NoteRow(bytes);
  if (!state.setup.hold_rows) {
    SendNow(bytes);
    return;
  }
  std::string& held = state.held_row;
  held += bytes;
  const std::size_t line_end = held.rfind('\n');
  if (line_end != std::string::npos) {
    SendNow(std::string_view(held).substr(0, line_end + 1));
    held.erase(0, line_end + 1);
  }
  if (held.size() > kMaxHeldRow) SendHeldRow();
}

// Writes characters, in UTF-8, where the terminal shows them, after
// whatever is held: they go through the terminal's own call for them.
void SendCharacters(std::string_view utf8) {
  SendHeldRow();
  state.row.clear();
  if (!utf8.empty()) Count(state.setup.terminal->WriteCharacters(utf8));
}

}  // namespace

void StartWriter(const WriterSetup& setup) {
  state = OutputState();
  state.setup = setup;
  state.lost = setup.lost;
}

void Write(std::string_view text) { Send(text); }

void WriteLine(std::string_view text) {
  std::string line(text);
  line += '\n';
  Send(line);
}

void WriteNumber(std::int32_t value) { Write(std::to_string(value)); }

void WriteName(std::string_view name) {
  if (state.setup.is_terminal) {
    SendCharacters(ShownName(name, state.setup.characters));
  } else {
    Send(name);
  }
}

void WriteLatin1Line(std::string_view text) {
  if (state.setup.alphabet) {
    SendCharacters(Latin1ToUtf8(text));
    WriteLine();
  } else {
    WriteLine(text);
  }
}

void WriteResult(std::string_view bytes) {
  if (state.setup.alphabet) {
    SendCharacters(ShownCharacters(bytes, *state.setup.alphabet));
  } else {
    Send(bytes);
  }
}

void ClearScreen() {
  if (!state.setup.is_terminal) {
    Write("\f");
    return;
  }
  SendHeldRow();
  state.row.clear();
  Count(state.setup.terminal->Clear());
}

std::size_t ProgressRoom() {
  if (!state.setup.is_terminal) return 0;
  const std::size_t columns = state.setup.terminal->Columns();
  return columns > 1 ? columns - 1 : 0;
}

void WriteProgressLine(std::string_view line) {
  if (!state.setup.is_terminal) return;
  SendHeldRow();
  Count(state.setup.terminal->ShowProgressLine(line));
}

void EraseProgressLine() {
  if (state.setup.is_terminal) Count(state.setup.terminal->EraseProgressLine());
}

void ReportFailure(std::string_view message) {
  WriteLine(message);
  state.failure_reported = true;
}

bool FailureReported() { return state.failure_reported; }

void WriteErrorLine(std::string_view line) {
  std::string text(line);
  text += '\n';
  state.setup.terminal->WriteError(text);
}

std::string ShownOnError(std::string_view name) {
  return state.setup.error_is_terminal ? ShownName(name, state.setup.characters)
                                       : std::string(name);
}

TerminalCharacters TerminalReads() { return state.setup.characters; }

std::size_t TerminalColumns() { return state.setup.terminal->Columns(); }

void WriteRowAgain() {
  std::string row;
  row.swap(state.row);
  Send(row);
}

std::string TakeHeldRow() {
  std::string row;
  row.swap(state.held_row);
  return row;
}

void WriteForEditor(std::string_view bytes) { SendNow(bytes); }

void WriteCharactersForEditor(std::string_view utf8) {
  if (!utf8.empty()) Count(state.setup.terminal->WriteCharacters(utf8));
}

void SendHeldRow() {
  SendNow(state.held_row);
  state.held_row.clear();
}

void StopHoldingRows() {
  SendHeldRow();
  state.setup.hold_rows = false;
}

bool FinishWriter() {
  SendHeldRow();
  if (!state.lost) return false;
  WriteErrorLine("velmora : la sortie standard n'a pas pu etre ecrite.");
  return true;
}

}  // namespace velmora
