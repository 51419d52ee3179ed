// The console's state for one run of the dialogue, in one value, begun
// afresh and whole by UseStandardConsole or UseConsoleStreams (console.h):
// nothing of an earlier run in the same process carries over. Only the
// console's own units (input, output, screen, progress_line) use it.
#ifndef VELMORA_CONSOLE_RUN_H_
#define VELMORA_CONSOLE_RUN_H_

#include <cstddef>
#include <iosfwd>
#include <string>

#include "line_editor.h"
#include "path_answer.h"

struct ConsoleRun {
  // Where answers come from: standard input, or in tests a stream, read a
  // line at a time as a terminal gives it.
  std::streambuf* stream_input = nullptr;
  bool input_is_terminal = false;
  bool line_editing = false;  // answers are typed with line editing
  LineEditorHandle editor;    // opened for the first edited line
  PathSyntax path_syntax;
  // The one input queue: the bytes read that no answer has taken yet, from
  // queue_start on.
  std::string queue;
  std::size_t queue_start = 0;
  bool reading_path = false;  // the answer read is a path: Tab completes
  bool input_ended = false;

  // Where output goes: standard output, or in tests a stream.
  std::ostream* stream_output = nullptr;
  bool output_is_terminal = false;
  bool error_is_terminal = false;
  std::string held_row;  // the current row, for the line editor to write
  bool output_lost = false;
  bool failure_reported = false;
  bool progress_shown = false;
};

// The run under way.
ConsoleRun& CurrentRun();

#endif  // VELMORA_CONSOLE_RUN_H_
