#include "input.h"

#include <streambuf>
#include <utility>

#include "answer_kind.h"
#include "input_queue.h"
#include "path_names.h"
#include "platform.h"
#include "utf8.h"
#include "writer.h"

namespace velmora {

namespace {

// How far a path answer's line is read ahead for the quote that closes
// it: a path named by more would be refused anyway.
constexpr std::size_t kPathLookahead = std::size_t{64} * 1024;

bool IsDigit(Traits::int_type c) { return c >= '0' && c <= '9'; }

InputState& state = TheInput();

// Takes a path word that goes on past what the path answer reads of its
// line, reading and dropping it as it comes, so that a line of any length
// takes bounded memory: up to the next whitespace outside quotes, as
// ParsePathAnswer reads a word. A quote that opens a part is followed to
// the quote that closes it; where none does on its line, the line is taken
// up to its line end: it cannot be held for the next answers.
void SkipLongPathWord(const AnswerReader& reader, const PathSyntax& syntax) {
  Traits::int_type c = reader.Peek();
  for (std::size_t at = 0; c != Traits::eof() && !IsSpace(c); ++at) {
    const char first = Traits::to_char_type(c);
    c = reader.Advance();
    if (OpensQuote(first, at, syntax)) {
      while (c != Traits::eof() && c != '\n' &&
             c != Traits::to_int_type(first)) {
        c = reader.Advance();
      }
      if (c != Traits::to_int_type(first)) return;
      c = reader.Advance();
    } else if (first == '\\' && syntax.backslash_escapes &&
               c != Traits::eof() &&
               IsEscapedInPaths(Traits::to_char_type(c))) {
      c = reader.Advance();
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
    const AnswerReader reader(AnswerKind::kNumber);
    const Traits::int_type next = reader.Peek();
    if (next != Traits::eof() && !IsSpace(next)) {
      reader.DiscardRestOfLine();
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

// Whether a word follows on the current line, in what was read of it.
bool MoreWordsOnLine() {
  for (std::size_t i = state.queue_start; i < state.queue.size(); ++i) {
    const char c = state.queue[i];
    if (c == '\n') return false;
    if (!IsWhitespace(c)) return true;
  }
  return false;
}

}  // namespace

void BeginInput(const InputSetup& setup) {
  state = InputState();
  state.setup = setup;
}

bool ReadNumber(std::int32_t& value) {
  const AnswerReader reader(AnswerKind::kNumber);
  Traits::int_type c = reader.SkipWhitespace();
  if (c == Traits::eof()) return false;
  const bool negative = (c == '-');
  if (c == '+' || c == '-') c = reader.Advance();
  if (!IsDigit(c)) {
    reader.DiscardRestOfLine();
    return false;
  }
  // The magnitude is capped just past the largest one allowed, so that a
  // long run of digits is consumed whole without overflowing.
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t magnitude = 0;
  for (; IsDigit(c); c = reader.Advance()) {
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > limit) magnitude = limit + 1;
  }
  if (magnitude > limit) {
    reader.DiscardRestOfLine();
    return false;
  }
  value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return true;
}

bool ReadKey(std::int32_t& key) { return ReadKeyAnswer(key, false); }

bool ReadWholeKey(std::int32_t& key) { return ReadKeyAnswer(key, true); }

std::size_t ReadWord(char* buffer, std::size_t size, std::string* lacking) {
  const AnswerReader reader(AnswerKind::kWord);
  Traits::int_type c = reader.SkipWhitespace();
  if (c == Traits::eof()) return 0;
  // As typed, as far as `size` characters can take; the rest discarded.
  const std::optional<Alphabet>& alphabet = state.setup.word_alphabet;
  const std::size_t kept = alphabet ? size * kUtf8LongestCharacter : size;
  std::string typed;
  std::size_t length = 0;
  for (; c != Traits::eof() && !IsSpace(c); c = reader.Advance(), ++length) {
    if (typed.size() < kept) typed += Traits::to_char_type(c);
  }
  if (!alphabet) {
    typed.copy(buffer, size);
    return length;
  }
  const std::size_t kept_bytes = Utf8PrefixBytes(typed, size);
  const std::string bytes =
      TypedBytes(typed.substr(0, kept_bytes), *alphabet, lacking);
  bytes.copy(buffer, size);
  const bool cut = length > kept || kept_bytes < typed.size();
  return cut ? size + 1 : bytes.size();
}

bool ReadPath(PathRead* path) {
  const AnswerReader reader(AnswerKind::kPath);
  if (reader.SkipWhitespace() == Traits::eof()) return false;
  const PathSyntax& syntax = state.setup.path_syntax;
  bool ends_line = false;
  const std::string_view line = reader.LineAhead(kPathLookahead, &ends_line);
  PathAnswer answer = ParsePathAnswer(line, ends_line, syntax);
  path->typed.assign(line.substr(0, answer.taken));
  if (answer.complete) {
    Take(answer.taken);
  } else {
    // Longer than the lookahead: far too long a path, refused; its rest is
    // read and dropped.
    SkipLongPathWord(reader, syntax);
  }
  path->more_words = MoreWordsOnLine();
  // Counted as typed: characters in Unicode, else bytes.
  path->length =
      state.setup.unicode ? Utf8Characters(answer.path) : answer.path.size();
  if (state.setup.unicode) {
    path->name = std::move(answer.path);
  } else if (!NameFromTypedBytes(answer.path, &path->name)) {
    path->name.clear();
  }
  // "~/" as the shells read it; the length counted is the name as typed.
  if (answer.home_prefix > 0 && state.setup.files != nullptr) {
    path->name =
        WithHomeFolder(*state.setup.files, path->name, answer.home_prefix);
  }
  return true;
}

bool ReadLine(std::string* line) {
  const AnswerReader reader(AnswerKind::kLine);
  if (state.taken_on_line) reader.DiscardRestOfLine();
  line->clear();
  Traits::int_type c = reader.Peek();
  for (; c != Traits::eof() && c != '\n'; c = reader.Advance()) {
    line->push_back(Traits::to_char_type(c));
  }
  if (c == '\n') {
    AnswerReader::Consume();
  } else if (line->empty()) {
    state.ended = true;
    return false;
  }
  return true;
}

std::string_view RestOfTypedLine() {
  const std::string_view rest =
      std::string_view(state.queue).substr(state.queue_start);
  return rest.substr(0, rest.find('\n'));
}

void DiscardRestOfTypedLine() {
  if (!state.setup.is_terminal) return;
  // What is left of the line was typed with it: no more is waited for.
  const std::size_t line_end = state.queue.find('\n', state.queue_start);
  Take(line_end == std::string::npos ? state.queue.size() - state.queue_start
                                     : line_end + 1 - state.queue_start);
}

unsigned WordCodePage() {
  return state.setup.word_alphabet ? state.setup.word_code_page : 0;
}

bool InputEnded() { return state.ended; }

bool InputIsTerminal() { return state.setup.is_terminal; }

void KeepForNextAnswers(std::string_view bytes) {
  DropTaken();
  state.queue += bytes;
}

std::string_view PendingInput() {
  return std::string_view(state.queue).substr(state.queue_start);
}

}  // namespace velmora
