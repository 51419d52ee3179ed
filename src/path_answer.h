// How a typed path answer names a file, as the shells and the Windows
// command processor read a word: a part in quotes may hold blanks and is
// joined to what comes before and after it up to the next blank outside
// quotes ("Mes notes.pdf".vel), a backslash may stand before a blank or a
// character that the shells escape, and anything else is handed over as
// typed. The same reading tells Tab which path the cursor is in.
#ifndef VELMORA_PATH_ANSWER_H_
#define VELMORA_PATH_ANSWER_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

// The quoting that path answers understand on a platform.
struct PathSyntax {
  bool single_quotes = false;      // '...' at a word's start, as well as "..."
  bool backslash_escapes = false;  // "\ " stands for a blank, and so on
  bool home_tilde = false;         // "~/" and "~name/" name home folders
};

// POSIX: both quotes, backslash escapes and the shells' "~". Windows:
// double quotes alone, the backslash separating folders, "~" a character.
inline constexpr PathSyntax kPosixPathSyntax{true, true, true};
inline constexpr PathSyntax kWindowsPathSyntax{false, false, false};

// Whether `c` ends a word of the answers typed on a line: a blank, a tab,
// a line end, a carriage return, a vertical tab or a form feed.
bool IsWhitespace(char c);

// Whether a backslash before `c` stands for `c` (where escapes are
// understood): a blank, a tab, and the characters that Tab completion
// escapes, ' " ( ) [ { } < > | & ; $ # ? * = @ ~ ` and the backslash.
bool IsEscapedInPaths(char c);

// Whether the quote `c` at `at` in a word opens a quoted part under
// `syntax` (when it is closed later on its line): a double quote anywhere,
// a single quote only at the word's start, where escapes are read. A single
// quote inside a word is a character of the name (l'art.txt).
bool OpensQuote(char c, std::size_t at, const PathSyntax& syntax);

// What a path answer names, and how many characters of the input it takes.
struct PathAnswer {
  std::string path;  // its quotes and escapes read
  std::size_t taken = 0;
  // The word ends within what was read: false when it goes on past the end
  // of a line read only in part, or a quote opens whose closing quote, if
  // any, lies past it. `path` and `taken` then hold what was read.
  bool complete = true;
  char open_quote = '\0';  // not complete: the quote opened last, if any
  // Where the home folder is read: the length of the "~" or "~name" that
  // begins `path`, typed with neither quotes nor escapes and followed by
  // its first "/" or its end, as the shells read it; 0 for none.
  std::size_t home_prefix = 0;
};

// Reads the path answer at the start of `line`: the input from the
// answer's first non-blank character to its line end, included when
// there is one. `ends_line`: nothing follows `line` on its input line (it
// ends with the line end, or the input ends there).
//
// The path is a word up to the next blank, tab or line end outside quotes.
// A quote that opens a part (OpensQuote) and is closed by the same quote
// further on the line names the text between, blanks included; one closed
// nowhere on the line is a character. Outside quotes, a backslash before a
// character of IsEscapedInPaths stands for it. What follows is left for
// the next answer. Where the syntax reads "~", a word that begins with one
// has its home_prefix told.
PathAnswer ParsePathAnswer(std::string_view line, bool ends_line,
                           const PathSyntax& syntax);

// The path being typed where the cursor is.
struct TypedPath {
  std::size_t start = 0;  // where its word starts on the line
  char quote = '\0';      // the quote it opened and has not closed, if any
  std::string name;       // the path named so far, its quotes and escapes read
  // It ends with a backslash that escapes whatever is typed next: what it
  // names is not known yet.
  bool escape_pending = false;
  std::size_t home_prefix = 0;  // as a PathAnswer's
};

// The path that ends at the end of `before_cursor` (the line typed so far,
// up to the cursor), read as a path answer reads the words of a line; a
// quote opened and not closed before the cursor holds the cursor.
TypedPath PathBeforeCursor(std::string_view before_cursor,
                           const PathSyntax& syntax);

}  // namespace velmora

#endif  // VELMORA_PATH_ANSWER_H_
