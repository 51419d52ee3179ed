/*
 * Turns text into what a terminal may be sent, and terminal input into keys; no function keeps
 * state between calls. ShownName and TextColumns leave it to utf8.h to say what a valid character
 * is. KeyLength reads the lead byte itself instead, so that a character cut short still counts as
 * one key.
 */
#include "shown_text.h"

#include <algorithm>

#include "utf8.h"

namespace velmora {

namespace {

bool IsSet(const char* value) { return value != nullptr && value[0] != '\0'; }

// Changes A to Z only, whatever the process's locale.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

}  // namespace

bool NamesUtf8(const char* lc_all, const char* lc_ctype, const char* lang) {
  const char* name = IsSet(lc_all)     ? lc_all
                     : IsSet(lc_ctype) ? lc_ctype
                     : IsSet(lang)     ? lang
                                       : nullptr;
  if (name == nullptr) return false;
  // language_TERRITORY.charset@modifier: the part after the dot.
  std::string_view charset(name);
  const std::size_t dot = charset.find('.');
  if (dot == std::string_view::npos) return false;
  charset.remove_prefix(dot + 1);
  // Without an '@', find gives npos and substr keeps the whole rest.
  charset = charset.substr(0, charset.find('@'));
  return EqualsIgnoringCase(charset, "UTF-8") ||
         EqualsIgnoringCase(charset, "UTF8");
}

std::string Latin1ToUtf8(std::string_view latin1_text) {
  std::string text;
  for (const char c : latin1_text) {
    // ISO 8859-1 bytes equal their code points. Where char is signed, 0xE8 without the cast would
    // widen to a negative number, not U+00E8.
    AppendUtf8(static_cast<unsigned char>(c), &text);
  }
  return text;
}

std::string ShownName(std::string_view name, TerminalCharacters characters) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (std::size_t i = 0; i < name.size();) {
    // A whole UTF-8 character where the terminal reads them; else a byte.
    const std::size_t utf8 =
        characters == TerminalCharacters::kUtf8 ? Utf8Length(name, i) : 0;
    const std::size_t length = utf8 > 0 ? utf8 : 1;
    const char32_t c = utf8 > 0 ? Utf8CodePoint(name, i, utf8)
                                : static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F) {
      shown += '^';
      // ESC, 0x1B, plus 0x40 is 0x5B, '['. DEL would give 0xBF, hence its own case.
      shown += static_cast<char>(c == 0x7F ? '?' : c + 0x40);
    } else if (c >= 0x80 && c <= 0x9F) {
      shown += "\\x";
      // Two digits are enough, as c is at most 0x9F here: 0x9B gives 9, then B.
      shown += kHex[c >> 4];
      shown += kHex[c & 0xF];
    } else {
      shown.append(name, i, length);
    }
    i += length;
  }
  return shown;
}

std::size_t TextColumns(std::string_view text) { return Utf8Characters(text); }

std::size_t KeyLength(std::string_view bytes) {
  if (bytes.empty()) return 0;
  const auto first = static_cast<unsigned char>(bytes[0]);
  std::size_t length = 1;
  if (first == 0x1B && bytes.size() > 1) {
    // An escape sequence: ESC [ parameters final, ESC O final, or ESC and
    // one character (Alt with a key).
    if (bytes[1] == '[') {
      length = 2;
      while (length < bytes.size() &&
             !(bytes[length] >= 0x40 && bytes[length] <= 0x7E)) {
        ++length;
      }
      // The final byte counts too: ESC [ A stops the loop at 2 and gives 3. A bare ESC [ would
      // also give 3, so the size caps it at 2.
      return std::min(length + 1, bytes.size());
    }
    return std::min<std::size_t>(bytes[1] == 'O' ? 3 : 2, bytes.size());
  }
  // A UTF-8 character: its lead byte says how many continuation bytes
  // follow; only those that are there count.
  const std::size_t continuation = first >= 0xF0   ? 3
                                   : first >= 0xE0 ? 2
                                   : first >= 0xC0 ? 1
                                                   : 0;
  // 0xE9 announces two continuation bytes, but a '1' after it ends the loop at length 1.
  while (length <= continuation && length < bytes.size() &&
         (static_cast<unsigned char>(bytes[length]) & 0xC0) == 0x80) {
    ++length;
  }
  return length;
}

}  // namespace velmora
