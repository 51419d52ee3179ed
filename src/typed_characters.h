// The characters of a typed line, as a line editor handles them, and back
// to the bytes typed: in the locale's character set, each byte that makes
// no character there standing for itself, so that the bytes come back
// exactly as typed whatever the locale.
#ifndef VELMORA_TYPED_CHARACTERS_H_
#define VELMORA_TYPED_CHARACTERS_H_

#include <string>
#include <string_view>

namespace velmora {

// Whether `c` stands for a byte that made no character (U+DC80 to
// U+DCFF, code points that no character set produces).
bool IsRawByte(wchar_t c);

// Decodes the front of `bytes` into `characters` while it makes whole
// characters; an incomplete character at its end stays there.
void Decode(std::string* bytes, std::wstring* characters);

// All of `bytes` as characters, an incomplete character at the end as its
// raw bytes.
std::wstring Characters(std::string_view bytes);

// The bytes that `characters` were typed as.
std::string Bytes(std::wstring_view characters);

}  // namespace velmora

#endif  // VELMORA_TYPED_CHARACTERS_H_
