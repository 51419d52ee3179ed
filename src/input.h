// The answers, read from the one input that every answer shares: whatever
// an answer leaves on the typed line is what the next answer reads first.
// An answer never waits for more input than it needs: after the line end
// that closes it no further character is awaited. Each kind of answer is
// read its own way (answer_kind.h): numbers and paths as typed, a text
// screen's word back to the bytes its characters stand for.
#ifndef VELMORA_INPUT_H_
#define VELMORA_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "input_setup.h"

namespace velmora {

// Begins a run's input afresh: nothing of an earlier run carries over.
void BeginInput(const InputSetup& setup);

// Reads a signed decimal integer: leading whitespace skipped, an optional
// sign, digits up to the first character that cannot continue the number,
// which stays in the input. Returns false when no number is read: then
// `value` is unchanged and, unless the input has ended, the rest of that
// line, its line end included, is discarded.
bool ReadNumber(std::int32_t& value);

// Reads the numeric answer of a key prompt. An answer that yields no number
// is reported as a failure, and the caller's screen ends without a result.
bool ReadKey(std::int32_t& key);

// Reads the key of a file screen, which must be a whole word: a number
// followed directly by anything but whitespace ("2024.vel", "12abc") is no
// number, so that a path typed with a blank never lends its second half as
// the key. Otherwise as ReadKey.
bool ReadWholeKey(std::int32_t& key);

// Reads a text screen's word, a run of non-whitespace characters, leading
// whitespace skipped, into buffer[0..size) as the bytes its characters
// stand for (one byte a character where they are typed as characters);
// characters past size are discarded up to the next whitespace, which
// stays in the input. Returns the length of the word in bytes (so a result
// above size means it was cut), or 0 when the input ended before a word.
// `lacking`, where given, receives the characters kept that the alphabet
// lacks and that were read as `?` (alphabet.h's TypedBytes).
std::size_t ReadWord(char* buffer, std::size_t size,
                     std::string* lacking = nullptr);

// The code page of the alphabet that words are typed in, 0 for none.
unsigned WordCodePage();

// A path answer as read: what was typed, for the lines that name it, and
// the name the file system takes.
struct PathRead {
  // The file it names, as the file system takes names (file_system.h);
  // empty when its bytes make no name.
  std::string name;
  // The length of the path named, quotes and escapes left out, in the
  // characters it was typed in (POSIX and pipes: bytes).
  std::size_t length = 0;
  // More words followed it on its line: a name with a blank, say, typed
  // without quotes.
  bool more_words = false;
  // The answer as typed, quotes and escapes included (where it is longer
  // than the input is read ahead for a path, what was read of it).
  std::string typed;
  // At a terminal, where more words followed it: its line as typed from
  // the path to the end (line_answer.h's ReadPathAlone). It names no file.
  std::string let_go;
};

// Reads a path answer, leading whitespace skipped, as path_answer.h reads
// one: quoted parts joined, escapes, a word. At a terminal Tab completes
// file names meanwhile. The path named may be longer than any path the
// caller accepts; one longer than 64 KiB is cut, and its rest discarded as
// it is read. A quote is looked for on the whole line: one closed far
// along a longer line names a path that long, and one past 64 KiB closed
// nowhere on it takes the whole line. False when the input ended before a
// path.
bool ReadPath(PathRead* path);

// Reads the answer to a question, a whole line, into `*line`, its line end
// left out; first passes over what is left of the line an answer was
// taken from. False when the input ended before a line.
bool ReadLine(std::string* line);

// What is left of the current line where the input has read it already,
// its line end left out: at a terminal, the rest of the line typed with the
// answer just read. Never waits for input.
std::string_view RestOfTypedLine();

// At a terminal, discards what is left of the line typed, its line end
// included, so that what the screen says of the answer stays on it until
// the next line is typed; through a pipe or a file, leaves it for the next
// answer.
void DiscardRestOfTypedLine();

// True once an answer met the end of input (or an input error).
bool InputEnded();

// Whether standard input is a terminal, from which a key can be awaited.
bool InputIsTerminal();

// Puts bytes that arrived during the pause behind those not yet taken,
// for the next answers.
void KeepForNextAnswers(std::string_view bytes);

// What was read from the input and no answer has taken yet.
std::string_view PendingInput();

}  // namespace velmora

#endif  // VELMORA_INPUT_H_
