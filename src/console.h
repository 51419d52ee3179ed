// The console that every screen reads its answers from and writes to:
// standard input and output, or streams in their place. Its helpers are
// in input.h (the answers), output.h (writing), screen.h (clearing, the
// banner, the pause) and progress_line.h.
#ifndef VELMORA_CONSOLE_H_
#define VELMORA_CONSOLE_H_

#include <iosfwd>

// Begins a run on the process's standard input and output, clearing and
// pausing natively when they are terminals, answers typed with line
// editing where they both are.
void UseStandardConsole();

// Begins a run on the given streams, as on a pipe: clear screen is a form
// feed, the pause does not wait, and an answer is read a line at a time.
// Used by tests.
void UseConsoleStreams(std::istream& in, std::ostream& out);

#endif  // VELMORA_CONSOLE_H_
