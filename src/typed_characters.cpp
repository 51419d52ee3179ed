/*
 * Converts one character at a time through the C library, in the LC_CTYPE locale set at the time
 * of the call. Characters is Decode plus raw values for the unfinished ending that Decode leaves.
 * Bytes reverses it, given the same locale.
 */
#include "typed_characters.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <iterator>

namespace velmora {

namespace {

// A byte that makes no character stands for itself as kRawByte plus its
// value.
constexpr wchar_t kRawByte = 0xDC00;

wchar_t RawByte(char byte) {
  return static_cast<wchar_t>(kRawByte + static_cast<unsigned char>(byte));
}

}  // namespace

bool IsRawByte(wchar_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

void Decode(std::string* bytes, std::wstring* characters) {
  while (!bytes->empty()) {
    std::mbstate_t state{};
    wchar_t c = 0;
    std::size_t n = std::mbrtowc(&c, bytes->data(), bytes->size(), &state);
    if (n == static_cast<std::size_t>(-2)) return;
    if (n == static_cast<std::size_t>(-1)) {
      // Gives up one byte only, so decoding resumes at the next: 0xFF becomes 0xDCFF.
      c = RawByte((*bytes)[0]);
      n = 1;
    } else if (n == 0) {
      // mbrtowc returned 0 here, and erasing nothing would loop forever.
      n = 1;  // a zero byte
    }
    characters->push_back(c);
    bytes->erase(0, n);
  }
}

std::wstring Characters(std::string_view bytes) {
  std::string rest(bytes);
  std::wstring characters;
  Decode(&rest, &characters);
  std::transform(rest.begin(), rest.end(), std::back_inserter(characters),
                 RawByte);
  return characters;
}

std::string Bytes(std::wstring_view characters) {
  std::string bytes;
  char buffer[MB_LEN_MAX];
  for (const wchar_t c : characters) {
    if (IsRawByte(c)) {
      bytes += static_cast<char>(c - kRawByte);
      continue;
    }
    std::mbstate_t state{};
    const std::size_t n = std::wcrtomb(buffer, c, &state);
    // A character that the locale cannot encode is left out.
    if (n != static_cast<std::size_t>(-1)) bytes.append(buffer, n);
  }
  return bytes;
}

}  // namespace velmora
