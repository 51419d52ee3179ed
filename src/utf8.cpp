/*
 * Utf8Length is the one validator here: the counting functions step by its result, and
 * Utf8CodePoint relies on a length already checked, decoding without checks of its own. Positions
 * are byte offsets, and a character's start must lie inside the text. Nothing is kept between
 * calls.
 */
#include "utf8.h"

namespace velmora {

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::size_t Utf8Length(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;  // the range the second byte must be in
  unsigned char high = 0xBF;
  // 0xC0 and 0xC1 are left out: they could only begin overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong form
    if (lead == 0xED) high = 0x9F;  // no surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // no overlong form
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  // Comes before any further byte is read; `at` is within the text, so the subtraction cannot
  // wrap.
  if (text.size() - at < length) return 0;
  const auto second = static_cast<unsigned char>(text[at + 1]);
  if (second < low || second > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!IsContinuation(static_cast<unsigned char>(text[at + i]))) return 0;
  }
  return length;
}

std::size_t Utf8Characters(std::string_view text) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++characters) {
    const std::size_t length = Utf8Length(text, i);
    // A byte of no valid character still advances by one, or the loop would never end.
    i += length > 0 ? length : 1;
  }
  return characters;
}

std::size_t Utf8PrefixBytes(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t n = 0; n < count && at < text.size(); ++n) {
    const std::size_t length = Utf8Length(text, at);
    at += length > 0 ? length : 1;
  }
  return at;
}

char32_t Utf8CodePoint(std::string_view text, std::size_t at,
                       std::size_t length) {
  const auto lead = static_cast<unsigned char>(text[at]);
  // The mask below would drop a bit of ASCII: 0x7F >> 1 is 0x3F, turning 'a' (0x61) into 0x21.
  if (length == 1) return lead;
  // Strips the lead's length bits: 0xE2 0x96 0x88 gives 0x2, then 0x96, then 0x2588.
  char32_t code_point = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    code_point =
        (code_point << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  }
  return code_point;
}

void AppendUtf8(char32_t code_point, std::string* text) {
  auto put = [text](unsigned bits) {
    text->push_back(static_cast<char>(bits));
  };
  if (code_point < 0x80) {
    put(code_point);
  } else if (code_point < 0x800) {
    put(0xC0 | (code_point >> 6));
    put(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    // U+20AC gives 0xE2 0x82 0xAC.
    put(0xE0 | (code_point >> 12));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  } else {
    put(0xF0 | (code_point >> 18));
    put(0x80 | ((code_point >> 12) & 0x3F));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  }
}

}  // namespace velmora
