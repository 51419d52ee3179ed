// Fuzz target: the alphabet of the text screens. Every byte string shown
// as characters (code page 850, the control pictures) and typed back gives
// the same bytes; and any typed text is read without a character lost or
// invented: each character one byte, a character the alphabet lacks read
// as '?' and named among those lacking.
#include <algorithm>
#include <cstdint>
#include <string>

#include "alphabet.h"
#include "utf8.h"

namespace velmora {
namespace {

[[noreturn]] void Broken() { __builtin_trap(); }

}  // namespace
}  // namespace velmora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace velmora;
  static const Alphabet alphabet = AlphabetWith(Cp850UpperHalf());
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // Shown, then typed back.
  const std::string shown = ShownCharacters(bytes, alphabet);
  std::string lacking;
  if (TypedBytes(shown, alphabet, &lacking) != bytes) Broken();
  if (!lacking.empty()) Broken();
  // Typed as it comes: one byte a character, '?' for those lacking.
  const std::string typed = TypedBytes(bytes, alphabet, &lacking);
  if (typed.size() != Utf8Characters(bytes)) Broken();
  const auto questions_typed = std::count(bytes.begin(), bytes.end(), '?');
  const auto questions_read = std::count(typed.begin(), typed.end(), '?');
  if (questions_read < questions_typed) Broken();
  if (questions_read > questions_typed && lacking.empty()) Broken();
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }
