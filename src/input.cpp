#include "input.h"

#include <streambuf>

#include "console_run.h"
#include "output.h"
#include "path_answer.h"
#include "platform.h"

namespace {

using Traits = std::char_traits<char>;

// How far a path answer's line is read ahead for the quote that closes
// it: a path named by more would be refused anyway.
constexpr std::size_t kPathLookahead = std::size_t{64} * 1024;

bool IsSpace(Traits::int_type c) {
  return c != Traits::eof() && IsWhitespace(Traits::to_char_type(c));
}

bool IsDigit(Traits::int_type c) { return c >= '0' && c <= '9'; }

// How much of the input is read at a time.
constexpr std::size_t kInputChunk = 4096;

// Appends to `queue` one line of the test stream, its line end included,
// or its first kInputChunk characters, asking for nothing after them;
// false at its end.
bool ReadStreamLine(std::streambuf* in, std::string* queue) {
  std::size_t read = 0;
  for (Traits::int_type c = in->sbumpc(); c != Traits::eof();
       c = in->sbumpc()) {
    queue->push_back(Traits::to_char_type(c));
    if (c == '\n' || ++read == kInputChunk) return true;
  }
  return read > 0;
}

// Appends to the queue a line typed with the line editor, which writes the
// held row as its prompt; false at the end of input.
bool ReadTypedLine(ConsoleRun& run) {
  std::string line;
  const bool read =
      ReadEditedLine(run.editor.get(), HeldRow(), run.reading_path, &line);
  ForgetHeldRow();
  run.queue += line;
  return read;
}

// Drops from the queue what the answers have taken.
void DropTaken(ConsoleRun& run) {
  run.queue.erase(0, run.queue_start);
  run.queue_start = 0;
}

// Reads more input behind what the queue holds: a line of the test stream,
// a line typed with the editor, or what standard input gives. False at the
// end of input.
bool Refill() {
  ConsoleRun& run = CurrentRun();
  DropTaken(run);
  if (run.stream_input != nullptr) {
    return ReadStreamLine(run.stream_input, &run.queue);
  }
  if (run.line_editing && !run.editor) run.editor = OpenLineEditor();
  if (run.editor) return ReadTypedLine(run);
  SendHeldRow();  // no editor to be had: the prompt shows as written
  run.line_editing = false;
  char chunk[kInputChunk];
  const long n = ReadStandardInput(chunk, sizeof chunk);
  if (n <= 0) return false;
  run.queue.append(chunk, static_cast<std::size_t>(n));
  return true;
}

// The next character of the input, left there; eof at its end.
Traits::int_type Peek() {
  ConsoleRun& run = CurrentRun();
  if (run.queue_start == run.queue.size() && !Refill()) return Traits::eof();
  return Traits::to_int_type(run.queue[run.queue_start]);
}

// Takes the current character, without waiting for the one after it: at a
// terminal that one is on the next line, not typed yet.
void Consume() {
  ConsoleRun& run = CurrentRun();
  if (run.queue_start < run.queue.size()) ++run.queue_start;
}

// Takes the current character and returns the one after it.
Traits::int_type Advance() {
  Consume();
  return Peek();
}

// Skips whitespace and returns the first other character, or eof.
Traits::int_type SkipWhitespace() {
  Traits::int_type c = Peek();
  while (IsSpace(c)) c = Advance();
  return c;
}

// Discards the rest of the line, its line end included, and nothing after.
void DiscardRestOfLine() {
  for (Traits::int_type c = Peek(); c != Traits::eof(); c = Advance()) {
    if (c == '\n') {
      Consume();
      return;
    }
  }
}

// The rest of the current line, up to its line end included, or at most
// `limit` characters of it, read into the queue without taking any. Sets
// `ends_line` when nothing follows it on its line.
std::string_view LineAhead(std::size_t limit, bool* ends_line) {
  ConsoleRun& run = CurrentRun();
  while (true) {
    const std::string_view ahead =
        std::string_view(run.queue).substr(run.queue_start);
    const std::size_t line_end = ahead.find('\n');
    if (line_end != std::string_view::npos && line_end < limit) {
      *ends_line = true;
      return ahead.substr(0, line_end + 1);
    }
    if (ahead.size() >= limit) {
      *ends_line = false;
      return ahead.substr(0, limit);
    }
    if (!Refill()) {
      *ends_line = true;  // the input ends there
      return std::string_view(run.queue).substr(run.queue_start);
    }
  }
}

// Discards what is left of a word cut short: up to the next whitespace,
// escaped blanks included.
void DiscardRestOfPathWord(const PathSyntax& syntax) {
  Traits::int_type c = Peek();
  while (c != Traits::eof() && !IsSpace(c)) {
    const bool escape = c == '\\' && syntax.backslash_escapes;
    c = Advance();
    if (escape && c != Traits::eof() &&
        IsEscapedInPaths(Traits::to_char_type(c))) {
      c = Advance();
    }
  }
}

// Takes a quoted path whose closing quote lies past what the path answer
// holds of its line: its opening quote, then everything up to and with the
// quote that closes it, read and dropped as it comes, so that a line of any
// length is read in bounded memory. Where no quote closes it on its line,
// the line is taken up to its line end: it cannot be held for the next
// answers.
void SkipLongQuotedPath() {
  const Traits::int_type quote = Peek();
  Traits::int_type c = Advance();
  while (c != Traits::eof() && c != '\n') {
    const bool closing = c == quote;
    c = Advance();
    if (closing && (c == Traits::eof() ||
                    ClosesQuotedPath(Traits::to_char_type(c)))) {
      return;
    }
  }
}

// Reads the numeric answer of a key prompt into `key`; with `whole_word`,
// a number followed directly by anything but whitespace is no number, and
// its line is discarded. An answer that yields no number is reported.
bool ReadKeyAnswer(std::int32_t& key, bool whole_word) {
  std::int32_t number = key;
  bool read = ReadNumber(number);
  if (read && whole_word) {
    const Traits::int_type next = Peek();
    if (next != Traits::eof() && !IsSpace(next)) {
      DiscardRestOfLine();
      read = false;
    }
  }
  if (read) {
    key = number;
  } else if (!InputEnded()) {
    ReportFailure("Cle invalide : entrez un nombre entier.");
  }
  return read;
}

}  // namespace

bool ReadNumber(std::int32_t& value) {
  Traits::int_type c = SkipWhitespace();
  if (c == Traits::eof()) {
    CurrentRun().input_ended = true;
    return false;
  }
  const bool negative = (c == '-');
  if (c == '+' || c == '-') c = Advance();
  if (!IsDigit(c)) {
    DiscardRestOfLine();
    return false;
  }
  // The magnitude is capped just past the largest one allowed, so that a
  // long run of digits is consumed whole without overflowing.
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t magnitude = 0;
  for (; IsDigit(c); c = Advance()) {
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > limit) magnitude = limit + 1;
  }
  if (magnitude > limit) {
    DiscardRestOfLine();
    return false;
  }
  value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return true;
}

bool ReadKey(std::int32_t& key) { return ReadKeyAnswer(key, false); }

bool ReadWholeKey(std::int32_t& key) { return ReadKeyAnswer(key, true); }

std::size_t ReadWord(char* buffer, std::size_t size) {
  Traits::int_type c = SkipWhitespace();
  if (c == Traits::eof()) {
    CurrentRun().input_ended = true;
    return 0;
  }
  std::size_t length = 0;
  for (; c != Traits::eof() && !IsSpace(c); c = Advance()) {
    if (length < size) buffer[length] = Traits::to_char_type(c);
    ++length;
  }
  return length;
}

bool ReadPath(std::string* path) {
  ConsoleRun& run = CurrentRun();
  run.reading_path = true;
  const bool found = SkipWhitespace() != Traits::eof();
  bool ends_line = false;
  const std::string_view line =
      found ? LineAhead(kPathLookahead, &ends_line) : std::string_view();
  PathAnswer answer = ParsePathAnswer(line, ends_line, run.path_syntax);
  if (found && !ends_line && IsPathQuote(line[0], run.path_syntax) &&
      !answer.quoted) {
    // Closed, if at all, past the lookahead: a path far too long, refused.
    answer.path.assign(line.substr(1));
    SkipLongQuotedPath();
  } else {
    run.queue_start += answer.taken;
    if (found && !ends_line && answer.taken == line.size()) {
      DiscardRestOfPathWord(run.path_syntax);
    }
  }
  run.reading_path = false;
  if (!found) run.input_ended = true;
  *path = std::move(answer.path);
  return found;
}

bool InputEnded() { return CurrentRun().input_ended; }

void KeepForNextAnswers(std::string_view bytes) {
  ConsoleRun& run = CurrentRun();
  DropTaken(run);
  run.queue += bytes;
}
