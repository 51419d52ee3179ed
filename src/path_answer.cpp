#include "path_answer.h"

#include <cstring>

namespace velmora {

namespace {

// Where the quote that opens `line` is closed on that line: the index of
// the closing quote, or npos.
std::size_t ClosingQuote(std::string_view line, bool ends_line) {
  const char quote = line[0];
  for (std::size_t i = 1; i < line.size() && line[i] != '\n'; ++i) {
    if (line[i] != quote) continue;
    const bool last = i + 1 == line.size();
    if (last ? ends_line : ClosesQuotedPath(line[i + 1])) return i;
  }
  return std::string_view::npos;
}

}  // namespace

bool ClosesQuotedPath(char next) {
  return next == ' ' || next == '\t' || next == '\r' || next == '\n';
}

bool IsWhitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

bool IsPathQuote(char c, const PathSyntax& syntax) {
  return c == '"' || (c == '\'' && syntax.single_quotes);
}

bool IsEscapedInPaths(char c) {
  return c != '\0' && std::strchr(" \t'\"()[{}<>|&;$#?*=@`\\", c) != nullptr;
}

PathAnswer ParsePathAnswer(std::string_view line, bool ends_line,
                           const PathSyntax& syntax) {
  if (!line.empty() && IsPathQuote(line[0], syntax)) {
    const std::size_t closing = ClosingQuote(line, ends_line);
    if (closing != std::string_view::npos) {
      return {std::string(line.substr(1, closing - 1)), closing + 1, true};
    }
  }
  PathAnswer answer;
  std::size_t i = 0;
  while (i < line.size() && !IsWhitespace(line[i])) {
    if (line[i] == '\\' && syntax.backslash_escapes && i + 1 < line.size() &&
        IsEscapedInPaths(line[i + 1])) {
      ++i;
    }
    answer.path += line[i++];
  }
  answer.taken = i;
  return answer;
}

}  // namespace velmora
