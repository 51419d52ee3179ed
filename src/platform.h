// Platform code: the standard streams, the terminal's input and modes, the
// code pages it types and shows characters in, and the signals that end
// the process. One source file per platform implements this header
// (platform_posix.cpp, platform_windows.cpp), with the SystemTerminal of
// terminal.h; CMake picks one. These functions make the system calls; the
// ending-signal handler they install also undoes, from interrupt.h's list,
// what a run must not leave behind.
#ifndef VELMORA_PLATFORM_H_
#define VELMORA_PLATFORM_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "alphabet.h"
#include "path_answer.h"
#include "shown_text.h"

namespace velmora {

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

// While held, an ending signal (Windows: console event) waits until it is
// released, for a short stretch that must not be cut in two: POSIX, the
// signals are blocked on the calling thread (and for good on any thread it
// starts meanwhile); Windows, the handler's thread waits, and once it has
// taken an interruption a new hold waits for the process to end. Not
// nested.
void HoldEndingSignals(bool hold);

// Holds ending signals off for as long as it lives.
class HeldEndingSignals {
 public:
  HeldEndingSignals() { HoldEndingSignals(true); }
  ~HeldEndingSignals() { HoldEndingSignals(false); }
  HeldEndingSignals(const HeldEndingSignals&) = delete;
  HeldEndingSignals& operator=(const HeldEndingSignals&) = delete;
};

// While held, the signal of the file size limit (POSIX: SIGXFSZ, `ulimit
// -f`) does not end the program: a write past the limit fails instead, as
// a conversion can report. Nothing on Windows.
void HoldFileSizeSignal(bool hold);

// Holds the file size limit's signal off for as long as it lives.
class HeldFileSizeSignal {
 public:
  HeldFileSizeSignal() { HoldFileSizeSignal(true); }
  ~HeldFileSizeSignal() { HoldFileSizeSignal(false); }
  HeldFileSizeSignal(const HeldFileSizeSignal&) = delete;
  HeldFileSizeSignal& operator=(const HeldFileSizeSignal&) = delete;
};

// Reads from the process's standard input, waiting for at least one byte:
// the count read, 0 at its end, -1 on an error. An input opened non-blocking
// is waited on, not taken for its end.
long ReadStandardInput(char* buffer, std::size_t size);

bool StandardInputIsTerminal();
bool StandardOutputIsTerminal();
bool StandardErrorIsTerminal();

// Waits for a key pressed from now on, read straight from the terminal,
// without echo and without Enter. What the terminal delivered meanwhile is
// given back: the bytes typed before the wait in `typed_ahead`, then the
// bytes of the read that ended it, the key first, in `with_key` (the
// Windows console keeps both in its own input instead). The terminal's
// modes are given back before the program stops or is ended by a signal,
// and set again when it continues. False when the terminal has no such
// mode, or the input ended. The interrupt key (Ctrl+C) is a key like any
// other meanwhile; the quit and suspend keys (Windows: Ctrl+Break) keep
// their meaning. Only called when standard input is a terminal.
bool WaitForKeyPress(std::string* typed_ahead, std::string* with_key);

// How a path answer typed on this platform is quoted.
PathSyntax TypedPathSyntax();

// Where the whole manual is, as the usage names it: the manual page
// (POSIX), the guide installed beside the program (Windows).
const char* WhereTheManualIs();

// The code page whose characters stand for the text screens' bytes where
// the terminal types (standard input) or shows (standard output)
// characters: 850 at a UTF-8 terminal (POSIX: the character set that
// LC_ALL, LC_CTYPE or LANG names; the Windows console in code page 65001),
// the Windows console's own code page otherwise; 0 where bytes go as they
// are (a pipe, a file, a terminal of another character set).
unsigned TypedCodePage();
unsigned ShownCodePage();

// The characters of the bytes 0x80 to 0xFF of `code_page`, one that is
// not code page 850 (Windows, from the system's tables). False where the
// platform has none.
bool CodePageUpperHalf(unsigned code_page, UpperHalf* upper);

// How the terminal reads the bytes of names written to it: POSIX, UTF-8
// where the environment names it (as for the code pages above), else one
// byte a character; the Windows console, UTF-8 (names go to it as Unicode).
TerminalCharacters CharactersOfTerminal();

// Whether answers come as Unicode characters, held in UTF-8 (the Windows
// console, read with its wide-character call): a path is then named by
// the characters typed, whatever a code page can hold.
bool AnswersTypedAsUnicode();

// The name that the bytes of a path from a pipe or a file give a file, as
// the file system takes names: POSIX the bytes as they are; Windows the
// characters they are in the ANSI code page, held in UTF-8. False when a
// byte is no character there.
bool NameFromTypedBytes(std::string_view bytes, std::string* name);

// The name that bytes in `code_page` give a file, held in UTF-8 (Windows;
// POSIX has no code pages: the bytes as they are). False when a byte is no
// character there.
bool NameFromCodePage(std::string_view bytes, unsigned code_page,
                      std::string* name);

}  // namespace velmora

#endif  // VELMORA_PLATFORM_H_
