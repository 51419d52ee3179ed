#include "console.h"

#include <istream>
#include <optional>

#include "alphabet.h"
#include "line_editor.h"
#include "platform.h"
#include "stream_terminal.h"
#include "terminal.h"

namespace velmora {

namespace {

// The alphabet of a terminal that types or shows characters in
// `code_page`; none for 0, where bytes go as they are.
std::optional<Alphabet> AlphabetOf(unsigned code_page) {
  if (code_page == 0) return std::nullopt;
  if (code_page == 850) return AlphabetWith(Cp850UpperHalf());
  UpperHalf upper;
  if (!CodePageUpperHalf(code_page, &upper)) return std::nullopt;
  return AlphabetWith(upper);
}

}  // namespace

void UseStandardConsole(FileSystem& files) {
  const ClosedStreams closed = PrepareStandardStreams();
  NoteTerminalModes();
  static SystemTerminal terminal;
  const bool editing = LineEditingWanted();
  ConsoleSetup setup;
  setup.output.terminal = &terminal;
  setup.output.is_terminal = StandardOutputIsTerminal();
  setup.output.error_is_terminal = StandardErrorIsTerminal();
  setup.output.hold_rows = editing;
  setup.output.alphabet = AlphabetOf(ShownCodePage());
  setup.output.characters = CharactersOfTerminal();
  // An output closed from the start is output lost.
  setup.output.lost = closed.output || closed.error;
  setup.input.is_terminal = StandardInputIsTerminal();
  setup.input.line_editing = editing;
  setup.input.files = &files;
  setup.input.path_syntax = TypedPathSyntax();
  setup.input.word_code_page = TypedCodePage();
  setup.input.word_alphabet = AlphabetOf(setup.input.word_code_page);
  setup.input.unicode = AnswersTypedAsUnicode();
  UseConsole(setup);
  HandleEndingSignals();
}

void UseConsole(const ConsoleSetup& setup) {
  StartWriter(setup.output);
  BeginInput(setup.input);
}

void UseConsoleStreams(std::istream& in, std::ostream& out) {
  // One for the run, which outlives it.
  static std::optional<StreamTerminal> terminal;
  terminal.emplace(out);
  ConsoleSetup setup;
  setup.output.terminal = &*terminal;
  setup.input.stream = in.rdbuf();
  setup.input.path_syntax = TypedPathSyntax();
  UseConsole(setup);
}

}  // namespace velmora
