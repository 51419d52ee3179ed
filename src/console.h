// The console that every screen reads its answers from (input.h) and
// writes to (writer.h): standard input and output, or streams and a fake
// terminal in their place. Its other helpers are in screen_furniture.h
// (clearing, the banner, the pause) and progress_line.h.
#ifndef VELMORA_CONSOLE_H_
#define VELMORA_CONSOLE_H_

#include <iosfwd>

#include "file_system.h"
#include "input.h"
#include "writer.h"

namespace velmora {

// A run's console, its input and its output.
struct ConsoleSetup {
  InputSetup input;
  WriterSetup output;
};

// Begins a run on the process's standard input and output: clearing and
// pausing natively where they are terminals, answers typed with line
// editing where the terminal allows, a text screen's bytes typed and shown
// as characters where the terminal types and shows characters. Standard
// streams closed at start are held by the null device and their output
// counted as lost. Tab lists folders through `files`.
void UseStandardConsole(FileSystem& files);

// Begins a run as `setup` has it: nothing of an earlier run carries over.
// Used by tests.
void UseConsole(const ConsoleSetup& setup);

// Begins a run on the given streams, as on a pipe: clear screen is a form
// feed, the pause does not wait, an answer is read a line at a time, bytes
// are read and written as they are; standard error stays std::cerr. Used
// by tests.
void UseConsoleStreams(std::istream& in, std::ostream& out);

}  // namespace velmora

#endif  // VELMORA_CONSOLE_H_
