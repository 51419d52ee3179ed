#include "console.h"

#include <istream>
#include <ostream>

#include "console_run.h"
#include "platform.h"

namespace {

ConsoleRun current;

}  // namespace

ConsoleRun& CurrentRun() { return current; }

void UseStandardConsole() {
  const ClosedStreams closed = PrepareStandardStreams();
  NoteTerminalModes();
  current = ConsoleRun();
  // An output closed from the start is output lost.
  current.output_lost = closed.output || closed.error;
  current.input_is_terminal = StandardInputIsTerminal();
  current.output_is_terminal = StandardOutputIsTerminal();
  current.error_is_terminal = StandardErrorIsTerminal();
  current.line_editing = LineEditingWanted();
  current.path_syntax = TypedPathSyntax();
  HandleEndingSignals();
}

void UseConsoleStreams(std::istream& in, std::ostream& out) {
  current = ConsoleRun();
  current.stream_input = in.rdbuf();
  current.stream_output = &out;
  current.path_syntax = TypedPathSyntax();
}
