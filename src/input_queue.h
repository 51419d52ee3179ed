// The one input queue: the bytes read from the input that no answer has
// taken yet, refilled a line at a time (the test stream, a line typed with
// the editor) or as standard input gives them; and the reader through which
// an answer takes its characters. The answers themselves are input.h's.
#ifndef VELMORA_INPUT_QUEUE_H_
#define VELMORA_INPUT_QUEUE_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "answer_kind.h"
#include "input_setup.h"
#include "line_editor.h"
#include "writer.h"

namespace velmora {

using Traits = std::char_traits<char>;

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

// The run's input: one queue, owned here.
InputState& TheInput();

// Whether `c` is whitespace between answers.
bool IsSpace(Traits::int_type c);

// Takes the next `count` characters of the queue, all there.
void Take(std::size_t count);

// Drops from the queue what the answers have taken.
void DropTaken();

// Reads more input behind what the queue holds, for an answer of `kind`: a
// line of the test stream, a line typed with the editor, or what standard
// input gives. False at the end of input.
bool Refill(AnswerKind kind);

// The characters of one answer of a kind, read from the queue.
class AnswerReader {
 public:
  explicit AnswerReader(AnswerKind kind) : kind_(kind) {}

  // The next character of the input, left there; eof at its end.
  Traits::int_type Peek() const {
    if (TheInput().queue_start == TheInput().queue.size() && !Refill(kind_)) {
      return Traits::eof();
    }
    return Traits::to_int_type(TheInput().queue[TheInput().queue_start]);
  }

  // Takes the current character, without waiting for the one after it: at
  // a terminal that one is on the next line, not typed yet.
  static void Consume() {
    if (TheInput().queue_start < TheInput().queue.size()) Take(1);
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
      const bool empty_line = c == '\n' && !TheInput().taken_on_line;
      Consume();
      if (empty_line && TheInput().setup.is_terminal) WriteRowAgain();
      c = Peek();
    }
    if (c == Traits::eof()) TheInput().ended = true;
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
          std::string_view(TheInput().queue).substr(TheInput().queue_start);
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
        return std::string_view(TheInput().queue)
            .substr(TheInput().queue_start);
      }
    }
  }

 private:
  AnswerKind kind_;
};

}  // namespace velmora

#endif  // VELMORA_INPUT_QUEUE_H_
