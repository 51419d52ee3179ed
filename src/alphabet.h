// The characters that the text screens' bytes are shown as at a terminal
// that shows characters, and typed back from: code page 850 (or, in the
// Windows console, the console's own code page) for the bytes 0x80 to
// 0xFF, ASCII for the printable ones below, and the Unicode control
// pictures for the control bytes and the blank (U+2400 to U+241F for 0x00
// to 0x1F, U+2420 for the blank, U+2421 for DEL), which a terminal would
// otherwise obey or drop, and a typed word would end at. Every byte then
// shows as one character that can be copied and typed back.
#ifndef VELMORA_ALPHABET_H_
#define VELMORA_ALPHABET_H_

#include <array>
#include <string>
#include <string_view>

namespace velmora {

// The character that each byte is shown as.
using Alphabet = std::array<char32_t, 256>;

// The characters of the bytes 0x80 to 0xFF in a code page.
using UpperHalf = std::array<char32_t, 128>;

// Code page 850 (the standard IBM table), the Western European code page
// of a French Windows console.
const UpperHalf& Cp850UpperHalf();

// The alphabet whose bytes 0x80 to 0xFF are `upper`'s characters.
Alphabet AlphabetWith(const UpperHalf& upper);

// Result bytes as the characters they are shown as, in UTF-8.
std::string ShownCharacters(std::string_view bytes, const Alphabet& alphabet);

// Text typed as characters (in UTF-8) back to the bytes they stand for:
// each character its byte in `alphabet` (an ASCII character itself, a
// picture the byte it pictures), `?` for a character it lacks (as the
// Windows console gives it); a byte that is no part of a valid UTF-8
// character is taken as it is. Where `lacking` is given, it receives the
// characters read as `?`, each once, in the order typed, a blank apart.
std::string TypedBytes(std::string_view typed, const Alphabet& alphabet,
                       std::string* lacking = nullptr);

}  // namespace velmora

#endif  // VELMORA_ALPHABET_H_
