/*
 * Converts between bytes and the UTF-8 characters that show them, through a table of 256 code
 * points indexed by byte. AlphabetWith builds the table from fixed lower entries and a given upper
 * half; ShownCharacters looks bytes up in it, and TypedBytes goes back through ByteOf. The way
 * back searches only the table's upper half, since the lower entries follow from arithmetic on the
 * code point. No state is shared but the constant code page table.
 */
#include "alphabet.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "utf8.h"

namespace velmora {

namespace {

constexpr char32_t kFirstPicture = 0x2400;   // ␀, the picture of 0x00
constexpr char32_t kBlankPicture = 0x2420;   // ␠
constexpr char32_t kDeletePicture = 0x2421;  // ␡

// The byte that `c`, typed, stands for in `alphabet`, or -1 for none.
int ByteOf(char32_t c, const Alphabet& alphabet) {
  // Tested before the pictures, so a control character or blank typed raw also gives its byte:
  // both U+0001 and U+2401 read as 0x01.
  if (c < 0x80) return static_cast<int>(c);
  if (c >= kFirstPicture && c < kBlankPicture) {
    return static_cast<int>(c - kFirstPicture);
  }
  if (c == kBlankPicture) return ' ';
  if (c == kDeletePicture) return 0x7F;
  // The search skips the lower half, but the index is counted from the table's start, so it is the
  // byte itself: U+00E9 is found at 0x82.
  const auto* const found =
      std::find(alphabet.begin() + 0x80, alphabet.end(), c);
  return found == alphabet.end() ? -1
                                 : static_cast<int>(found - alphabet.begin());
}

// Whether `list`, characters a blank apart, holds `character`.
bool ListHolds(std::string_view list, std::string_view character) {
  for (std::size_t at = 0; at < list.size();) {
    // For the last character find gives npos, which min turns into the list's end.
    const std::size_t end = std::min(list.find(' ', at), list.size());
    if (list.substr(at, end - at) == character) return true;
    at = end + 1;
  }
  return false;
}

}  // namespace

const UpperHalf& Cp850UpperHalf() {
  static const UpperHalf kCp850 = {
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
      0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
      0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
      0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
      0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
      0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
      0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
      0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
      0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
      0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
      0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
      0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
      0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
      0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
      0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
      0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
  };
  return kCp850;
}

Alphabet AlphabetWith(const UpperHalf& upper) {
  Alphabet alphabet;
  for (char32_t byte = 0; byte < 0x80; ++byte) {
    alphabet[byte] = byte < 0x20 ? kFirstPicture + byte : byte;
  }
  // Must follow the loop, which has just set the blank to itself.
  alphabet[' '] = kBlankPicture;
  alphabet[0x7F] = kDeletePicture;
  std::copy(upper.begin(), upper.end(), alphabet.begin() + 0x80);
  return alphabet;
}

std::string ShownCharacters(std::string_view bytes, const Alphabet& alphabet) {
  std::string shown;
  for (const char byte : bytes) {
    // Where char is signed, 0x82 would be a negative index without this cast.
    AppendUtf8(alphabet[static_cast<unsigned char>(byte)], &shown);
  }
  return shown;
}

std::string TypedBytes(std::string_view typed, const Alphabet& alphabet,
                       std::string* lacking) {
  std::string bytes;
  for (std::size_t i = 0; i < typed.size();) {
    const std::size_t length = Utf8Length(typed, i);
    if (length == 0) {
      // Advancing one byte lets a valid character right after a stray byte still be decoded.
      bytes += typed[i++];
      continue;
    }
    const int byte = ByteOf(Utf8CodePoint(typed, i, length), alphabet);
    bytes += byte < 0 ? '?' : static_cast<char>(byte);
    const std::string_view character = typed.substr(i, length);
    // The list is never cleared here, so characters the caller left in it are not added again.
    if (byte < 0 && lacking != nullptr && !ListHolds(*lacking, character)) {
      if (!lacking->empty()) *lacking += ' ';
      *lacking += character;
    }
    i += length;
  }
  return bytes;
}

}  // namespace velmora
