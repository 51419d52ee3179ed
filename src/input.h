// The answers, read from the one input that every answer shares: whatever
// an answer leaves on the typed line is what the next answer reads first.
// An answer never waits for more input than it needs: after the line end
// that closes it no further character is awaited.
#ifndef VELMORA_INPUT_H_
#define VELMORA_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

// Reads a run of non-whitespace characters, leading whitespace skipped, into
// buffer[0..size); characters past size are discarded up to the next
// whitespace, which stays in the input. Returns the full length of the word
// as typed (so a result above size means it was cut), or 0 when the input
// ended before a word.
std::size_t ReadWord(char* buffer, std::size_t size);

// Reads a path answer, leading whitespace skipped, as path_answer.h reads
// one: in quotes, with escapes, or a word. At a terminal Tab completes file
// names meanwhile. The path named may be longer than any path the caller
// accepts; one longer than 64 KiB is cut, and its rest discarded as it is
// read. A quote is looked for on the whole line: one that opens a line
// longer than that and is closed far along it names a path that long, and
// one closed nowhere on it takes the whole line. False when the input
// ended before a path.
bool ReadPath(std::string* path);

// True once an answer met the end of input (or an input error).
bool InputEnded();

// Puts bytes that arrived during the pause behind those not yet taken,
// for the next answers.
void KeepForNextAnswers(std::string_view bytes);

#endif  // VELMORA_INPUT_H_
