#include "input.h"

#include <streambuf>
#include <utility>

#include "answer_kind.h"
#include "line_editor.h"
#include "path_names.h"
#include "platform.h"
#include "utf8.h"
#include "writer.h"

namespace velmora {

namespace {

using Traits = std::char_traits<char>;

// How far a path answer's line is read ahead for the quote that closes
// it: a path named by more would be refused anyway.
constexpr std::size_t kPathLookahead = std::size_t{64} * 1024;

// How much of the input is read at a time.
constexpr std::size_t kInputChunk = 4096;

struct InputState {
  InputSetup setup;
  LineEditorHandle editor;  // opened for the first edited line
  // The one input queue: the bytes read that no answer has taken yet,
  // from queue_start on.
  std::string queue;
  std::size_t queue_start = 0;
  // Something other than whitespace was taken from the current line: its
  // line end closes an answer, where a line without it answers nothing.
  bool taken_on_line = false;
  bool ended = false;
};

InputState state;

bool IsSpace(Traits::int_type c) {
  return c != Traits::eof() && IsWhitespace(Traits::to_char_type(c));
}

bool IsDigit(Traits::int_type c) { return c >= '0' && c <= '9'; }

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
bool ReadTypedLine(AnswerKind kind) {
  std::string line;
  const bool read =
      ReadEditedLine(state.editor.get(), TakeHeldRow(), kind, &line);
  state.queue += line;
  return read;
}

// Takes the next `count` characters of the queue, all there.
void Take(std::size_t count) {
  for (const char c :
       std::string_view(state.queue).substr(state.queue_start, count)) {
    if (c == '\n') {
      state.taken_on_line = false;
    } else if (!IsWhitespace(c)) {
      state.taken_on_line = true;
    }
  }
  state.queue_start += count;
}

// Drops from the queue what the answers have taken.
void DropTaken() {
  state.queue.erase(0, state.queue_start);
  state.queue_start = 0;
}

// Reads more input behind what the queue holds, for an answer of `kind`: a
// line of the test stream, a line typed with the editor, or what standard
// input gives. False at the end of input.
bool Refill(AnswerKind kind) {
  DropTaken();
  if (state.setup.stream != nullptr) {
    return ReadStreamLine(state.setup.stream, &state.queue);
  }
  if (state.setup.line_editing && !state.editor) {
    state.editor = OpenLineEditor(state.setup.files);
    if (!state.editor) {
      // No editor to be had: the prompt shows as written.
      state.setup.line_editing = false;
      StopHoldingRows();
    }
  }
  if (state.editor) return ReadTypedLine(kind);
  char chunk[kInputChunk];
  const long n = ReadStandardInput(chunk, sizeof chunk);
  if (n <= 0) return false;
  state.queue.append(chunk, static_cast<std::size_t>(n));
  return true;
}

// The characters of one answer of a kind, read from the queue.
class AnswerReader {
 public:
  explicit AnswerReader(AnswerKind kind) : kind_(kind) {}

  // The next character of the input, left there; eof at its end.
  Traits::int_type Peek() const {
    if (state.queue_start == state.queue.size() && !Refill(kind_)) {
      return Traits::eof();
    }
    return Traits::to_int_type(state.queue[state.queue_start]);
  }

  // Takes the current character, without waiting for the one after it: at
  // a terminal that one is on the next line, not typed yet.
  static void Consume() {
    if (state.queue_start < state.queue.size()) Take(1);
  }

  // Takes the current character and returns the one after it.
  Traits::int_type Advance() const {
    Consume();
    return Peek();
  }

  // Skips whitespace and returns the first other character, or eof, which
  // it takes note of as the end of the input. At a terminal, a line that
  // held nothing else shows the answer's prompt again on the new row.
  Traits::int_type SkipWhitespace() const {
    Traits::int_type c = Peek();
    while (IsSpace(c)) {
      const bool empty_line = c == '\n' && !state.taken_on_line;
      Consume();
      if (empty_line && state.setup.is_terminal) WriteRowAgain();
      c = Peek();
    }
    if (c == Traits::eof()) state.ended = true;
    return c;
  }

  // Discards the rest of the line, its line end included, and nothing
  // after.
  void DiscardRestOfLine() const {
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
  std::string_view LineAhead(std::size_t limit, bool* ends_line) const {
    while (true) {
      const std::string_view ahead =
          std::string_view(state.queue).substr(state.queue_start);
      const std::size_t line_end = ahead.find('\n');
      if (line_end != std::string_view::npos && line_end < limit) {
        *ends_line = true;
        return ahead.substr(0, line_end + 1);
      }
      if (ahead.size() >= limit) {
        *ends_line = false;
        return ahead.substr(0, limit);
      }
      if (!Refill(kind_)) {
        *ends_line = true;  // the input ends there
        return std::string_view(state.queue).substr(state.queue_start);
      }
    }
  }

 private:
  AnswerKind kind_;
};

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
