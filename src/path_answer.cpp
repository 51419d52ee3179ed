#include "path_answer.h"

#include <algorithm>
#include <cstring>

namespace velmora {

bool IsWhitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

bool IsEscapedInPaths(char c) {
  return c != '\0' && std::strchr(" \t'\"()[{}<>|&;$#?*=@~`\\", c) != nullptr;
}

bool OpensQuote(char c, std::size_t at, const PathSyntax& syntax) {
  return c == '"' || (c == '\'' && at == 0 && syntax.single_quotes);
}

namespace {

// The length of the "~" or "~name" that begins `word` where it reads as a
// home folder: up to the first "/" or the word's end (where `whole`, the
// word goes no further), typed without quotes or escapes; 0 for none.
std::size_t HomePrefix(std::string_view word, bool whole,
                       const PathSyntax& syntax) {
  if (!syntax.home_tilde || word.empty() || word[0] != '~') return 0;
  const std::size_t slash = word.find('/');
  if (slash == std::string_view::npos && !whole) return 0;
  const std::size_t end = std::min(slash, word.size());
  const std::string_view prefix = word.substr(0, end);
  return prefix.find_first_of("\"'\\") == std::string_view::npos ? end : 0;
}

}  // namespace

PathAnswer ParsePathAnswer(std::string_view line, bool ends_line,
                           const PathSyntax& syntax) {
  // The line ends within `line` where its line end is there.
  const std::size_t line_end = line.find('\n');
  const std::string_view on_line = line.substr(0, line_end);
  const bool whole_line = ends_line || line_end != std::string_view::npos;
  PathAnswer answer;
  std::size_t i = 0;
  while (i < on_line.size() && !IsWhitespace(on_line[i])) {
    const char c = on_line[i];
    if (OpensQuote(c, i, syntax)) {
      const std::size_t closing = on_line.find(c, i + 1);
      if (closing != std::string_view::npos) {
        answer.path.append(on_line, i + 1, closing - i - 1);
        i = closing + 1;
        continue;
      }
      if (!whole_line) {
        // Closed, if at all, past what was read.
        answer.path.append(on_line, i + 1);
        answer.taken = on_line.size();
        answer.complete = false;
        answer.open_quote = c;
        answer.home_prefix = HomePrefix(on_line.substr(0, i), false, syntax);
        return answer;
      }
      // Closed nowhere on its line: a character of the name.
    } else if (c == '\\' && syntax.backslash_escapes &&
               i + 1 < on_line.size() && IsEscapedInPaths(on_line[i + 1])) {
      ++i;
    }
    answer.path += on_line[i++];
  }
  answer.taken = i;
  answer.complete = i < on_line.size() || whole_line;
  answer.home_prefix = HomePrefix(on_line.substr(0, i), true, syntax);
  return answer;
}

TypedPath PathBeforeCursor(std::string_view before_cursor,
                           const PathSyntax& syntax) {
  std::size_t i = 0;
  while (true) {
    while (i < before_cursor.size() && IsWhitespace(before_cursor[i])) ++i;
    const std::string_view rest = before_cursor.substr(i);
    const PathAnswer read = ParsePathAnswer(rest, false, syntax);
    if (read.taken == rest.size()) {
      std::size_t backslashes = 0;
      while (backslashes < rest.size() &&
             rest[rest.size() - 1 - backslashes] == '\\') {
        ++backslashes;
      }
      const bool pending = syntax.backslash_escapes &&
                           read.open_quote == '\0' && backslashes % 2 == 1;
      return {i, read.open_quote, read.path, pending, read.home_prefix};
    }
    // A path read whole before the cursor, a blank after it: the cursor is
    // on a word of its own.
    i += read.taken;
  }
}

}  // namespace velmora
