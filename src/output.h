// What the screens write: it reaches the console at once and in order,
// texts, decimal numbers and raw bytes alike. A write that fails does not
// stop the dialogue; ReportLostOutput tells of it at the end.
#ifndef VELMORA_OUTPUT_H_
#define VELMORA_OUTPUT_H_

#include <cstdint>
#include <string>
#include <string_view>

void Write(std::string_view text);
void WriteLine(std::string_view text = {});
void WriteByte(unsigned char byte);
void WriteNumber(std::int32_t value);

// Writes a line of ISO 8859-1 text: its bytes as they are off a terminal,
// so that recorded dialogues keep them; in the terminal's own characters on
// one (UTF-8 where the terminal's character set is).
void WriteLatin1Line(std::string_view text);

// Writes `message`, a failure of the screen, as a line of its own, and
// remembers that the run had a failure.
void ReportFailure(std::string_view message);

// True once a screen of this run reported a failure.
bool FailureReported();

// When some output could not be written (a closed pipe, a full disk), says
// so in one line on standard error and returns true.
bool ReportLostOutput();

// Writes `line` and a line end on standard error, for what a user must
// know beyond the screen.
void WriteErrorLine(std::string_view line);

// A file name as a line on standard error shows it: made harmless where
// standard error is a terminal (terminal_text.h's ShownName), as it is
// elsewhere.
std::string ShownOnError(std::string_view name);

// Where answers are typed with the line editor, the text of the current
// row (what was written since the last line end) is not sent at once: the
// editor writes it, as its prompt, once it holds the terminal, so that a
// line typed as soon as the prompt shows is never echoed twice (by the
// terminal, then by the editor). Anything else written sends it first.

// The text of the current row that the editor is to write.
std::string_view HeldRow();

// The editor wrote the held row, and a line after it.
void ForgetHeldRow();

// Sends the held row now: before the terminal is cleared, paused, or
// written to other than through this unit, and at the end of the run.
void SendHeldRow();

#endif  // VELMORA_OUTPUT_H_
