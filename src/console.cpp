#include "console.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <string>

#include "interrupt.h"
#include "platform.h"
#include "terminal_text.h"

namespace {

using Traits = std::char_traits<char>;

// The one input that every answer reads: the bytes read from standard
// input that no answer has taken yet, from queue_start on; or, in tests,
// the stream given in place of standard input.
std::string queue;
std::size_t queue_start = 0;
std::streambuf* stream_input = nullptr;

// Where the console writes: the process's standard output, or in tests the
// stream given in its place; and what it knows about its ends.
std::ostream* stream_output = nullptr;
bool input_is_terminal = false;
bool output_is_terminal = false;
std::ostream* error_output = nullptr;
bool input_ended = false;
bool failure_reported = false;
bool output_lost = false;
std::size_t progress_width = 0;  // characters of the progress line shown

bool IsSpace(Traits::int_type c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

bool IsDigit(Traits::int_type c) { return c >= '0' && c <= '9'; }

// Reads more of standard input into the emptied queue; false at its end.
bool Refill() {
  char chunk[4096];
  const long n = ReadStandardInput(chunk, sizeof chunk);
  if (n <= 0) return false;
  queue.assign(chunk, static_cast<std::size_t>(n));
  queue_start = 0;
  return true;
}

// The next character of the input, left there; eof at its end.
Traits::int_type Peek() {
  if (stream_input != nullptr) return stream_input->sgetc();
  if (queue_start == queue.size() && !Refill()) return Traits::eof();
  return Traits::to_int_type(queue[queue_start]);
}

// Takes the current character, without waiting for the one after it: at a
// terminal that one is on the next line, not typed yet.
void Consume() {
  if (stream_input != nullptr) {
    stream_input->sbumpc();
  } else if (queue_start < queue.size()) {
    ++queue_start;
  }
}

// Takes the current character and returns the one after it.
Traits::int_type Advance() {
  if (stream_input != nullptr) return stream_input->snextc();
  if (queue_start < queue.size()) ++queue_start;
  return Peek();
}

// Puts bytes that arrived during the pause behind those not yet taken.
void Enqueue(std::string_view bytes) {
  queue.erase(0, queue_start);
  queue_start = 0;
  queue += bytes;
}

// Skips whitespace and returns the first other character, or eof.
Traits::int_type SkipWhitespace() {
  Traits::int_type c = Peek();
  while (IsSpace(c)) c = Advance();
  return c;
}

// Sends `size` bytes on their way at once. A failure is remembered, and
// the dialogue goes on.
void Send(const char* data, std::size_t size) {
  if (stream_output == nullptr) {
    if (!WriteStandardOutput(data, size)) output_lost = true;
    return;
  }
  stream_output->write(data, static_cast<std::streamsize>(size));
  stream_output->flush();
  if (!stream_output->good()) {
    output_lost = true;
    stream_output->clear();
  }
}

// Connects the console to its ends for a new run, with nothing of an
// earlier one left: no input queued, no failure, no progress line.
void StartRun(std::streambuf* in, std::ostream* out) {
  queue.clear();
  queue_start = 0;
  stream_input = in;
  stream_output = out;
  error_output = &StandardError();
  input_ended = false;
  failure_reported = false;
  output_lost = false;
  progress_width = 0;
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

}  // namespace

void UseStandardConsole() {
  PrepareStandardStreams();
  StartRun(nullptr, nullptr);
  input_is_terminal = StandardInputIsTerminal();
  output_is_terminal = StandardOutputIsTerminal();
  HandleEndingSignals();
}

void UseConsoleStreams(std::istream& in, std::ostream& out) {
  StartRun(in.rdbuf(), &out);
  input_is_terminal = false;
  output_is_terminal = false;
}

void Write(std::string_view text) { Send(text.data(), text.size()); }

void WriteLine(std::string_view text) {
  std::string line(text);
  line += '\n';
  Send(line.data(), line.size());
}

void WriteByte(unsigned char byte) {
  const char c = static_cast<char>(byte);
  Send(&c, 1);
}

void WriteNumber(std::int32_t value) { Write(std::to_string(value)); }

void WriteLatin1Line(std::string_view text) {
  if (output_is_terminal) {
    WriteToTerminal(text);
    WriteLine();
  } else {
    WriteLine(text);
  }
}

void ReportFailure(std::string_view message) {
  WriteLine(message);
  failure_reported = true;
}

bool FailureReported() { return failure_reported; }

bool ReportLostOutput() {
  if (!output_lost) return false;
  *error_output << "velmora : la sortie standard n'a pas pu etre ecrite."
                << std::endl;
  return true;
}

void ShowProgress(std::string_view line) {
  if (!output_is_terminal) return;
  const std::size_t columns = TerminalColumns();
  // A terminal narrowed since the last line re-flowed it onto more rows:
  // those go first.
  if (RowsTaken(progress_width, columns) > 1) EraseProgress();
  // One column to spare: a line that reached the last column would wrap,
  // and a wrapped line cannot be taken back with a carriage return.
  const std::size_t room = columns > 1 ? columns - 1 : 0;
  line = line.substr(0, room);
  std::string text = "\r";
  text += line;
  // Blanks pad a line shorter than the one it replaces.
  const std::size_t shown = std::min(progress_width, room);
  if (line.size() < shown) text.append(shown - line.size(), ' ');
  progress_width = std::max(shown, line.size());
  EraseOnInterrupt(progress_width);
  Write(text);
}

void EraseProgress() {
  if (progress_width == 0) return;
  EraseTerminalRows(RowsTaken(progress_width, TerminalColumns()));
  progress_width = 0;
  EraseOnInterrupt(0);
}

void ClearScreen() {
  if (output_is_terminal) {
    ClearTerminal();
  } else {
    Write("\f");
  }
}

void ScreenHeader(int empty_lines) {
  WriteLine("---------------------------");
  WriteLine("Velmora 1.3 by Tandrel");
  WriteLine("---------------------------");
  for (int i = 0; i < empty_lines; ++i) WriteLine();
}

void PromptMarker() { Write(">"); }

void Pause() {
  Write("Appuyez sur une touche pour continuer...");
  std::string typed_ahead;
  std::string with_key;
  if (input_is_terminal && WaitForKeyPress(&typed_ahead, &with_key)) {
    // The key ends the pause; everything else is kept for the answers.
    Enqueue(typed_ahead);
    Enqueue(std::string_view(with_key).substr(KeyLength(with_key)));
  }
  WriteLine();
}

std::size_t KeyLength(std::string_view bytes) {
  if (bytes.empty()) return 0;
  const auto first = static_cast<unsigned char>(bytes[0]);
  std::size_t length = 1;
  if (first == 0x1B && bytes.size() > 1) {
    // An escape sequence: ESC [ parameters final, ESC O final, or ESC and
    // one character (Alt with a key).
    if (bytes[1] == '[') {
      length = 2;
      while (length < bytes.size() &&
             !(bytes[length] >= 0x40 && bytes[length] <= 0x7E)) {
        ++length;
      }
      return std::min(length + 1, bytes.size());
    }
    return std::min<std::size_t>(bytes[1] == 'O' ? 3 : 2, bytes.size());
  }
  // A UTF-8 character: its lead byte says how many continuation bytes
  // follow; only those that are there count.
  const std::size_t continuation = first >= 0xF0   ? 3
                                   : first >= 0xE0 ? 2
                                   : first >= 0xC0 ? 1
                                                   : 0;
  while (length <= continuation && length < bytes.size() &&
         (static_cast<unsigned char>(bytes[length]) & 0xC0) == 0x80) {
    ++length;
  }
  return length;
}

bool ReadNumber(std::int32_t& value) {
  Traits::int_type c = SkipWhitespace();
  if (c == Traits::eof()) {
    input_ended = true;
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

namespace {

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

bool ReadKey(std::int32_t& key) { return ReadKeyAnswer(key, false); }

bool ReadWholeKey(std::int32_t& key) { return ReadKeyAnswer(key, true); }

std::size_t ReadWord(char* buffer, std::size_t size) {
  Traits::int_type c = SkipWhitespace();
  if (c == Traits::eof()) {
    input_ended = true;
    return 0;
  }
  std::size_t length = 0;
  for (; c != Traits::eof() && !IsSpace(c); c = Advance()) {
    if (length < size) buffer[length] = Traits::to_char_type(c);
    ++length;
  }
  return length;
}

bool InputEnded() { return input_ended; }
