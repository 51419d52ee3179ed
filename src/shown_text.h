// How text meets a terminal: the character set that the environment names
// for it, and the length of one key in what it delivered.
#ifndef VELMORA_SHOWN_TEXT_H_
#define VELMORA_SHOWN_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

// Whether the first of LC_ALL, LC_CTYPE and LANG that is set (not empty)
// names the UTF-8 character set: "fr_FR.UTF-8", "C.utf8@euro", any case.
// The name alone counts, whether or not that locale is installed.
bool NamesUtf8(const char* lc_all, const char* lc_ctype, const char* lang);

// ISO 8859-1 text in UTF-8.
std::string Latin1ToUtf8(std::string_view latin1_text);

// How a terminal reads the bytes 0x80 and above.
enum class TerminalCharacters {
  kUtf8,   // UTF-8
  kBytes,  // one byte a character (ISO 8859-1, say), 0x80 to 0x9F the C1
           // controls
};

// `name`, a file name, as it may be written to a terminal that reads
// `characters`: no character of it can retitle, clear or answer the
// terminal. The C0 controls and DEL in caret notation (^[ for ESC, ^? for
// DEL); the C1 controls as \xHH: at a UTF-8 terminal U+0080 to U+009F and
// the bytes 0x80 to 0x9F that are no part of a valid UTF-8 character; at a
// terminal of one byte a character, every byte 0x80 to 0x9F, whatever UTF-8
// character it belongs to. Everything else as it is.
std::string ShownName(std::string_view name, TerminalCharacters characters);

// The columns that `text` takes on a terminal: one for each character,
// UTF-8 read where it is valid, one for each other byte.
std::size_t TextColumns(std::string_view text);

// Length of the first key in `bytes` read from a terminal: an escape
// sequence, a UTF-8 character, or one byte.
std::size_t KeyLength(std::string_view bytes);

}  // namespace velmora

#endif  // VELMORA_SHOWN_TEXT_H_
