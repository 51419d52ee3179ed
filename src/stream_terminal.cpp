#include "stream_terminal.h"

#include <iostream>

namespace velmora {

namespace {

// Writes and flushes: false when the stream failed, which is then made
// usable again.
bool Put(std::ostream& stream, std::string_view bytes) {
  stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  stream.flush();
  const bool written = stream.good();
  stream.clear();
  return written;
}

}  // namespace

bool StreamTerminal::Write(std::string_view bytes) { return Put(*out_, bytes); }

bool StreamTerminal::WriteCharacters(std::string_view utf8) {
  return Put(*out_, utf8);
}

bool StreamTerminal::WriteError(std::string_view bytes) {
  return Put(std::cerr, bytes);
}

}  // namespace velmora
