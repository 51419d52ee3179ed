// How a typed path answer names a file: a path in quotes may hold blanks,
// a backslash may stand before a blank or a character that the shells
// escape, and anything else is a plain word, handed over as typed.
#ifndef VELMORA_PATH_ANSWER_H_
#define VELMORA_PATH_ANSWER_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

// The quoting that path answers understand on a platform.
struct PathSyntax {
  bool single_quotes = false;      // '...' as well as "..."
  bool backslash_escapes = false;  // "\ " stands for a blank, and so on
};

// POSIX: both quotes and backslash escapes. Windows: double quotes alone,
// the backslash separating folders.
inline constexpr PathSyntax kPosixPathSyntax{true, true};
inline constexpr PathSyntax kWindowsPathSyntax{false, false};

// Whether `c` ends a word of the answers typed on a line: a blank, a tab,
// a line end, a carriage return, a vertical tab or a form feed.
bool IsWhitespace(char c);

// Whether a quote followed by `next` closes a quoted path: a blank, a tab
// or the line end (with the carriage return that a line end from Windows
// brings) follows it.
bool ClosesQuotedPath(char next);

// Whether `c` opens a quoted path under `syntax`.
bool IsPathQuote(char c, const PathSyntax& syntax);

// Whether a backslash before `c` stands for `c` (where escapes are
// understood): a blank, a tab, and the characters that Tab completion
// escapes, ' " ( ) [ { } < > | & ; $ # ? * = @ ` and the backslash.
bool IsEscapedInPaths(char c);

// What a path answer names, and how many characters of the input it takes.
struct PathAnswer {
  std::string path;
  std::size_t taken = 0;
  bool quoted = false;  // named in quotes, which it took
};

// Reads the path answer at the start of `line`: the input from the
// answer's first non-blank character to its line end, included when
// there is one. `ends_line`: nothing follows `line` on its input line (it
// ends with the line end, or the input ends there).
//
// A path that opens with a quote, closed by the same quote that a blank, a
// tab or the line end follows on that line, names the text between them;
// otherwise the path is a word up to the next whitespace, in which a
// backslash before a character of IsEscapedInPaths stands for it. What
// follows is left for the next answer.
PathAnswer ParsePathAnswer(std::string_view line, bool ends_line,
                           const PathSyntax& syntax);

}  // namespace velmora

#endif  // VELMORA_PATH_ANSWER_H_
