// Platform code for the console: terminal detection, clearing, the key-press
// wait and the standard input buffer. One source file per platform implements
// this header (terminal_posix.cpp, terminal_win.cpp); CMake picks one.
#ifndef VELMORA_TERMINAL_H_
#define VELMORA_TERMINAL_H_

#include <iosfwd>
#include <streambuf>

// Prepares the process's standard streams for the console: output in the
// platform's text mode, nothing held back.
void PrepareStandardStreams();

// The buffer over the process's standard input that every answer is read
// from. The key-press wait keeps answers typed ahead of it in this buffer.
std::streambuf* StandardInputBuffer();

// The stream that reaches the process's standard output.
std::ostream& StandardOutput();

bool StandardInputIsTerminal();
bool StandardOutputIsTerminal();

// Erases the terminal display and its scrollback and puts the cursor at the
// top left. Only called when standard output is a terminal.
void ClearTerminal();

// Waits for one key press read straight from the terminal, without echo and
// without Enter. Only called when standard input is a terminal.
void WaitForKeyPress();

#endif  // VELMORA_TERMINAL_H_
