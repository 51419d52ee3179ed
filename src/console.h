// Console helpers shared by every screen: output that is never held back,
// the screen furniture, and the answers read from one buffered input.
#ifndef VELMORA_CONSOLE_H_
#define VELMORA_CONSOLE_H_

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string_view>

// Connects the console to the process's standard input and output,
// clearing and pausing natively when they are terminals.
void UseStandardConsole();

// Connects the console to the given streams, as a pipe would be: clear
// screen is a form feed and the pause does not wait. Used by tests.
void UseConsoleStreams(std::istream& in, std::ostream& out);

// Every write reaches the console at once. A write that fails does not stop
// the dialogue; ReportLostOutput tells of it at the end.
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

// Shows `line` in place of the previous progress line, on a terminal only
// and never wider than it, one column to spare: off a terminal nothing is
// written, so recorded dialogues stay the same.
void ShowProgress(std::string_view line);

// Blanks the progress line, if one is shown, and leaves the cursor at its
// start, so that the screen reads as if it had never been there.
void EraseProgress();

// Erases the console; off a terminal, one form feed marks the new screen.
void ClearScreen();

// The three banner lines, then empty_lines empty lines.
void ScreenHeader(int empty_lines);

// ">" written just before an answer is read.
void PromptMarker();

// Waits for a key press on a terminal (never off one), with its own prompt.
// The pause takes that one key: whatever arrives with it, or was typed
// before it, stays in the input for the next answers.
void Pause();

// Length of the first key in `bytes` read from a terminal: an escape
// sequence, a UTF-8 character, or one byte.
std::size_t KeyLength(std::string_view bytes);

// Reads a signed decimal integer: leading whitespace skipped, an optional
// sign, digits up to the first character that cannot continue the number,
// which stays in the input. Returns false when no number is read: then
// `value` is unchanged and, unless the input has ended, the rest of that
// line, its line end included, is discarded.
bool ReadNumber(std::int32_t& value);

// Reads the numeric answer of a key prompt. An answer that yields no number
// is reported as a failure, and the caller's screen ends without a result.
bool ReadKey(std::int32_t& key);

// Reads the key of a file screen, which must be a whole word: a number
// followed directly by anything but whitespace ("2024.vel", "12abc") is no
// number, so that a path typed with a blank never lends its second half as
// the key. Otherwise as ReadKey.
bool ReadWholeKey(std::int32_t& key);

// Length of the text buffers of the text screens, which ReadWord fills.
constexpr std::size_t kTextSize = 100;

// Reads a run of non-whitespace characters, leading whitespace skipped, into
// buffer[0..size); characters past size are discarded up to the next
// whitespace, which stays in the input. Returns the full length of the word
// as typed (so a result above size means it was cut), or 0 when the input
// ended before a word.
std::size_t ReadWord(char* buffer, std::size_t size);

// True once an answer met the end of input (or an input error).
bool InputEnded();

#endif  // VELMORA_CONSOLE_H_
