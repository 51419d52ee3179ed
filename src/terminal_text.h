// How text lands on a terminal: the rows a line takes there, and the
// character set that the environment names for it.
#ifndef VELMORA_TERMINAL_TEXT_H_
#define VELMORA_TERMINAL_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

// The rows that a line of `width` characters takes on a terminal of
// `columns` columns: a terminal that narrows re-flows a line that no longer
// fits onto more rows. At least one. Safe in a signal handler.
std::size_t RowsTaken(std::size_t width, std::size_t columns);

// Whether the first of LC_ALL, LC_CTYPE and LANG that is set (not empty)
// names the UTF-8 character set: "fr_FR.UTF-8", "C.utf8@euro", any case.
// The name alone counts, whether or not that locale is installed.
bool NamesUtf8(const char* lc_all, const char* lc_ctype, const char* lang);

// ISO 8859-1 text in UTF-8.
std::string Latin1ToUtf8(std::string_view latin1_text);

#endif  // VELMORA_TERMINAL_TEXT_H_
