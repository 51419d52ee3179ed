// Fuzz target: the reading of typed characters. In a UTF-8 locale and in
// the C locale alike, the bytes typed come back exactly from the characters
// read, whether decoded at once or a byte at a time as a terminal gives
// them; and UTF-8 is counted a character for each valid one, a byte for
// each other.
#include <clocale>
#include <cstdint>
#include <string>

#include "typed_characters.h"
#include "utf8.h"

namespace velmora {
namespace {

[[noreturn]] void Broken() { __builtin_trap(); }

void Check(const std::string& bytes) {
  const std::wstring whole = Characters(bytes);
  if (Bytes(whole) != bytes) Broken();
  std::string pending;
  std::wstring decoded;
  for (const char byte : bytes) {
    pending += byte;
    Decode(&pending, &decoded);
  }
  decoded += Characters(pending);
  if (Bytes(decoded) != bytes) Broken();
}

}  // namespace
}  // namespace velmora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace velmora;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (const char* locale : {"C.UTF-8", "C"}) {
    std::setlocale(LC_CTYPE, locale);
    Check(bytes);
  }
  std::size_t characters = 0;
  for (std::size_t at = 0; at < bytes.size(); ++characters) {
    const std::size_t length = Utf8Length(bytes, at);
    at += length > 0 ? length : 1;
  }
  if (characters != Utf8Characters(bytes)) Broken();
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }
