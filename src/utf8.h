// UTF-8, as names and typed text meet it: how long a valid character is,
// and code points to bytes and back.
#ifndef VELMORA_UTF8_H_
#define VELMORA_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

// The bytes of the longest UTF-8 character: n characters take at most n
// times as many.
inline constexpr std::size_t kUtf8LongestCharacter = 4;

// The length of the valid UTF-8 character at `text[at]` (1 for ASCII, 2 to
// 4 for others), or 0 when the bytes there are no part of one: a stray
// continuation byte, a character cut short, an overlong form, a surrogate,
// a code point past U+10FFFF.
std::size_t Utf8Length(std::string_view text, std::size_t at);

// How many characters `text` holds: one for each valid UTF-8 character,
// one for each other byte.
std::size_t Utf8Characters(std::string_view text);

// The bytes that the first `count` characters of `text` take, each byte
// that is no part of a valid character counting as one.
std::size_t Utf8PrefixBytes(std::string_view text, std::size_t count);

// The code point of the valid character of `length` bytes at `text[at]`.
char32_t Utf8CodePoint(std::string_view text, std::size_t at,
                       std::size_t length);

// Appends `code_point` to `text` in UTF-8.
void AppendUtf8(char32_t code_point, std::string* text);

}  // namespace velmora

#endif  // VELMORA_UTF8_H_
