// Platform code: the standard streams, the terminal and the signals that
// end the process. One source file per platform implements this header
// (platform_posix.cpp, platform_windows.cpp); CMake picks one. These
// functions make the system calls and no more: what to do with the results
// is their callers' business.
#ifndef VELMORA_PLATFORM_H_
#define VELMORA_PLATFORM_H_

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

#include "path_answer.h"

// Which standard streams were closed when the program started.
struct ClosedStreams {
  bool input = false;
  bool output = false;
  bool error = false;
};

// Prepares the process's standard streams for the console: output in the
// platform's text mode, nothing held back, and a write to a closed pipe
// failing instead of ending the process. A standard stream closed at start
// is held by the null device for the whole run (POSIX), so that no file
// the program opens takes its number and is taken for it; which were
// closed is given back.
ClosedStreams PrepareStandardStreams();

// Takes note of the terminal's modes as the user set them, before the
// program sets any of its own: they are the ones it gives back (POSIX;
// the Windows console keeps its own).
void NoteTerminalModes();

// Makes every signal (Windows: console event) that ends the process undo
// what interrupt.h names, once, before it ends the process as it would
// have. A signal inherited as ignored stays ignored.
void HandleEndingSignals();

// While held, an ending signal (Windows: console event) waits, on the
// calling thread, until it is released: for a short stretch that must not
// be cut in two.
void HoldEndingSignals(bool hold);

// Reads from the process's standard input, waiting for at least one byte:
// the count read, 0 at its end, -1 on an error. An input opened non-blocking
// is waited on, not taken for its end.
long ReadStandardInput(char* buffer, std::size_t size);

// Writes all `size` bytes to the process's standard output (Windows: in
// its text mode, line ends as CR LF); false when they could not be written.
bool WriteStandardOutput(const char* data, std::size_t size);

// The stream that reaches the process's standard error.
std::ostream& StandardError();

bool StandardInputIsTerminal();
bool StandardOutputIsTerminal();
bool StandardErrorIsTerminal();

// Erases the terminal display and its scrollback and puts the cursor at the
// top left. Only called when standard output is a terminal.
void ClearTerminal();

// Waits for a key pressed from now on, read straight from the terminal,
// without echo and without Enter. What the terminal delivered meanwhile is
// given back: the bytes typed before the wait in `typed_ahead`, then the
// bytes of the read that ended it, the key first, in `with_key` (the
// Windows console keeps both in its own input instead). The terminal's
// modes are given back before the program stops or is ended by a signal,
// and set again when it continues. False when the terminal has no such
// mode, or the input ended. Only called when standard input is a terminal.
bool WaitForKeyPress(std::string* typed_ahead, std::string* with_key);

// Columns of the terminal that standard output is: 80 when unknown.
std::size_t TerminalColumns();

// Shows `text`, one row of the terminal that standard output is, in place
// of the status shown before, and leaves the cursor at its start, so that
// whatever the terminal does meanwhile (narrowing and re-flowing it onto
// more rows, echoing a key on it) EraseTerminalStatus clears it all and no
// more. Only called when standard output is a terminal.
void ShowTerminalStatus(std::string_view text);
void EraseTerminalStatus();

// Writes ISO 8859-1 text to the terminal in the terminal's own characters
// (UTF-8 where its character set is). Only called on a terminal.
void WriteToTerminal(std::string_view latin1_text);

// How a path answer typed on this platform is quoted.
PathSyntax TypedPathSyntax();

#endif  // VELMORA_PLATFORM_H_
