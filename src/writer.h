// The console's one writer: everything the program writes reaches the
// terminal (or whatever standard output and error are) through here, at
// once and in order, texts, decimal numbers and result bytes alike; only
// an ending signal's handler, which must not wait for anything, writes
// its few bytes itself (platform.h), and on Windows Tab moves the cursor
// and blanks cells of the line the console edits (line_editor.h). It
// holds the current row for the line editor, decides how a text screen's
// bytes are shown, and notes that some output could not be written: a
// write that fails does not stop the dialogue; FinishWriter tells of it at
// the end.
#ifndef VELMORA_WRITER_H_
#define VELMORA_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "alphabet.h"
#include "shown_text.h"
#include "terminal.h"

namespace velmora {

// How a run's output is written.
struct WriterSetup {
  Terminal* terminal = nullptr;  // where it goes; it outlives the run
  bool is_terminal = false;      // standard output is a terminal
  bool error_is_terminal = false;
  // Answers are typed with the line editor, which writes the current row
  // (what was written since the last line end) itself, as its prompt, once
  // it holds the terminal: a line typed as soon as the prompt shows is
  // then never echoed twice (by the terminal, then by the editor).
  bool hold_rows = false;
  // Where standard output shows characters: the characters that a text
  // screen's bytes are shown as. Empty: bytes go as they are.
  std::optional<Alphabet> alphabet;
  // How the terminal reads the bytes of a name written to it.
  TerminalCharacters characters = TerminalCharacters::kUtf8;
  bool lost = false;  // output lost already (a stream closed at start)
};

// Begins a run's output afresh: nothing of an earlier run carries over.
void StartWriter(const WriterSetup& setup);

// The program's own text, ASCII but for the About screen's one letter.
void Write(std::string_view text);
void WriteLine(std::string_view text = {});
void WriteNumber(std::int32_t value);

// A file's name in a screen's text: where standard output is a terminal,
// made harmless (shown_text.h's ShownName, as the terminal reads
// characters) and written as the characters it stands for; elsewhere its
// bytes as they are.
void WriteName(std::string_view name);

// A line of ISO 8859-1 text: its bytes as they are where the terminal does
// not show characters (so recorded dialogues keep them), else the
// characters they stand for.
void WriteLatin1Line(std::string_view text);

// The bytes of a text screen's result: as they are through a pipe, a file
// or a terminal of another character set; where the terminal shows
// characters, each as its character in the run's alphabet (alphabet.h), so
// that what the screen shows can be copied and typed back.
void WriteResult(std::string_view bytes);

// Clear screen: the terminal erased, or off a terminal one form feed, the
// classic page break, so that a recorded dialogue keeps its screens.
void ClearScreen();

// The progress line: the columns it may take now, the terminal's less one
// to spare so that it never wraps, 0 off a terminal, where none is shown so
// that recorded dialogues stay the same; shown in place of the previous
// one; erased.
std::size_t ProgressRoom();
void WriteProgressLine(std::string_view line);
void EraseProgressLine();

// Writes `message`, a failure of the screen, as a line of its own, and
// remembers that the run had a failure.
void ReportFailure(std::string_view message);

// True once a screen of this run reported a failure.
bool FailureReported();

// Writes `line` and a line end on standard error, for what a user must
// know beyond the screen.
void WriteErrorLine(std::string_view line);

// A file name as a line on standard error shows it: made harmless where
// standard error is a terminal (shown_text.h's ShownName, as the
// terminal reads characters), as it is elsewhere.
std::string ShownOnError(std::string_view name);

// How the terminal reads the bytes of a name written to it.
TerminalCharacters TerminalReads();

// The terminal's width in columns: 80 when unknown.
std::size_t TerminalColumns();

// A line typed at a terminal moved the cursor to a new row while the same
// answer is still awaited: what the program wrote on the row it left (the
// prompt marker, a key's prompt) is written again, so that the person sees
// the question still stands. Nothing where it wrote nothing there.
void WriteRowAgain();

// The line editor's side. The row held for it, which it writes as its
// prompt, is handed over and forgotten here.
std::string TakeHeldRow();

// What the line editor draws: the prompt, the line, listings; as bytes, or
// as characters in UTF-8 where the terminal shows characters.
void WriteForEditor(std::string_view bytes);
void WriteCharactersForEditor(std::string_view utf8);

// Sends the held row now, before the program waits for anything but a
// typed line (the pause's key).
void SendHeldRow();

// No line editor could be had: the held row is sent, and none is held
// from now on.
void StopHoldingRows();

// At the end of a run: sends the held row and, when some output could not
// be written (a closed pipe, a full disk, a stream closed at start), says
// so in one line on standard error and returns true.
bool FinishWriter();

}  // namespace velmora

#endif  // VELMORA_WRITER_H_
