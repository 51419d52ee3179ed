/*
 * Works on its arguments alone and keeps no state. The locale variables' values come in as
 * parameters, and nothing here reads the environment. Case is folded by hand for A to Z only, so
 * the program's current locale cannot change the comparison.
 */
#include "terminal_text.h"

namespace {

bool IsSet(const char* value) { return value != nullptr && value[0] != '\0'; }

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

std::size_t RowsTaken(std::size_t width, std::size_t columns) {
  if (width == 0 || columns == 0) return 1;
  // Rounds up: on 80 columns, width 80 gives 159 / 80 = 1 and width 81 gives 160 / 80 = 2.
  return (width + columns - 1) / columns;
}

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
  // Without an '@', find gives npos and substr keeps everything.
  charset = charset.substr(0, charset.find('@'));
  return EqualsIgnoringCase(charset, "UTF-8") ||
         EqualsIgnoringCase(charset, "UTF8");
}

std::string Latin1ToUtf8(std::string_view latin1_text) {
  std::string text;
  for (const char c : latin1_text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      // 0xE9 becomes 0xC3 0xA9: two bits in the lead byte, six in the second.
      text += static_cast<char>(0xC0 | (byte >> 6));
      text += static_cast<char>(0x80 | (byte & 0x3F));
    } else {
      text += c;
    }
  }
  return text;
}
