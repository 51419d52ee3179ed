#include "console.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <string>

#include "platform.h"

namespace {

using Traits = std::char_traits<char>;

// Where the console reads and writes, and what it knows about them.
std::streambuf* input = nullptr;
std::ostream* output = nullptr;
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

Traits::int_type Peek() { return input->sgetc(); }

// Consumes the current character and returns the one after it.
Traits::int_type Advance() { return input->snextc(); }

// Skips whitespace and returns the first other character, or eof.
Traits::int_type SkipWhitespace() {
  Traits::int_type c = Peek();
  while (IsSpace(c)) c = Advance();
  return c;
}

// Sends what was written on its way; a failure is remembered and the stream
// made usable again, so that the dialogue goes on.
void Flush() {
  output->flush();
  if (!output->good()) {
    output_lost = true;
    output->clear();
  }
}

void DiscardRestOfLine() {
  for (Traits::int_type c = Peek(); c != Traits::eof(); c = Advance()) {
    if (c == '\n') {
      input->sbumpc();
      return;
    }
  }
}

}  // namespace

void UseStandardConsole() {
  PrepareStandardStreams();
  input = StandardInputBuffer();
  output = &StandardOutput();
  error_output = &StandardError();
  input_is_terminal = StandardInputIsTerminal();
  output_is_terminal = StandardOutputIsTerminal();
  input_ended = false;
  failure_reported = false;
  output_lost = false;
  HandleEndingSignals();
}

void UseConsoleStreams(std::istream& in, std::ostream& out) {
  input = in.rdbuf();
  output = &out;
  error_output = &StandardError();
  input_is_terminal = false;
  output_is_terminal = false;
  input_ended = false;
  failure_reported = false;
  output_lost = false;
  progress_width = 0;
}

void Write(std::string_view text) {
  output->write(text.data(), static_cast<std::streamsize>(text.size()));
  Flush();
}

void WriteLine(std::string_view text) {
  output->write(text.data(), static_cast<std::streamsize>(text.size()));
  output->put('\n');
  Flush();
}

void WriteByte(unsigned char byte) {
  output->put(static_cast<char>(byte));
  Flush();
}

void WriteNumber(std::int32_t value) { Write(std::to_string(value)); }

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
  std::string text = "\r";
  text += line;
  // Blanks pad a line shorter than the one it replaces.
  if (line.size() < progress_width) {
    text.append(progress_width - line.size(), ' ');
  }
  progress_width = std::max(progress_width, line.size());
  EraseOnInterrupt(progress_width);
  Write(text);
}

void EraseProgress() {
  if (progress_width == 0) return;
  std::string blank(progress_width + 2, ' ');
  blank.front() = '\r';
  blank.back() = '\r';
  Write(blank);
  progress_width = 0;
  EraseOnInterrupt(0);
}

void ClearScreen() {
  if (output_is_terminal) {
    Flush();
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
  if (input_is_terminal) WaitForKeyPress();
  WriteLine();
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

bool ReadKey(std::int32_t& key) {
  if (ReadNumber(key)) return true;
  if (!InputEnded()) ReportFailure("Cle invalide : entrez un nombre entier.");
  return false;
}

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
