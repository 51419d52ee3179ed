// Output to a stream, as to a pipe or a file: what a run begun on streams
// writes to (console.h's UseConsoleStreams), in tests and the fuzzer.
#ifndef VELMORA_STREAM_TERMINAL_H_
#define VELMORA_STREAM_TERMINAL_H_

#include <ostream>
#include <string_view>

#include "terminal.h"

namespace velmora {

// Writes standard output's bytes to a stream, and standard error's to
// std::cerr, where tests may catch them. No terminal: nothing is cleared
// and no progress line shown.
class StreamTerminal final : public Terminal {
 public:
  explicit StreamTerminal(std::ostream& out) : out_(&out) {}

  bool Write(std::string_view bytes) override;
  bool WriteCharacters(std::string_view utf8) override;
  bool WriteError(std::string_view bytes) override;
  bool Clear() override { return true; }
  std::size_t Columns() override { return 80; }
  bool ShowProgressLine(std::string_view) override { return true; }
  bool EraseProgressLine() override { return true; }

 private:
  std::ostream* out_;
};

}  // namespace velmora

#endif  // VELMORA_STREAM_TERMINAL_H_
