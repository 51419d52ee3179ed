// Platform code for the console: terminal detection, clearing, the key-press
// wait and the standard input buffer. One source file per platform implements
// this header (platform_posix.cpp, platform_windows.cpp); CMake picks one.
#ifndef VELMORA_PLATFORM_H_
#define VELMORA_PLATFORM_H_

#include <cstdio>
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

// Opens a file to read its raw bytes, unbuffered (the caller reads in
// blocks). Returns nullptr when it cannot be opened or is a directory.
std::FILE* OpenFileForReading(const char* path);

// Opens a file to write raw bytes, unbuffered, creating it or emptying it.
// A file that is `source` itself, under any name (another spelling, a hard
// or symbolic link), is left untouched and counts as one that cannot be
// opened: nullptr. *regular tells whether the file is a regular one (not a
// device or a pipe), which alone may be removed after a failure.
std::FILE* OpenFileForWriting(const char* path, std::FILE* source,
                              bool* regular);

#endif  // VELMORA_PLATFORM_H_
