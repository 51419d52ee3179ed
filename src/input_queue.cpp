#include "input_queue.h"

#include <streambuf>

#include "path_answer.h"
#include "platform.h"
#include "writer.h"

namespace velmora {

namespace {

// How much of the input is read at a time.
constexpr std::size_t kInputChunk = 4096;

InputState state;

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

}  // namespace

InputState& TheInput() { return state; }

bool IsSpace(Traits::int_type c) {
  return c != Traits::eof() && IsWhitespace(Traits::to_char_type(c));
}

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

void DropTaken() {
  state.queue.erase(0, state.queue_start);
  state.queue_start = 0;
}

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

}  // namespace velmora
