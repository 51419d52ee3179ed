// At a terminal, a line answers its prompt. Every answer is read from one
// input, so what a line holds past its answer goes to the answers that
// follow: through a pipe that is how a script gives several answers on a
// line, and it stays so. At a terminal it turns a person's typing against
// them: "deja vu" at a text screen has "vu" answer the next prompt, and a
// name with a blank typed without quotes ("rapport 2024.txt") opens the
// file named by its first half and hands the second to the next answer.
// So where standard input is a terminal, what a line holds past a text
// screen's word is let go (a Caesar key that follows it excepted) and said
// on standard error, a text screen never changes a word without a word,
// and a path followed by more words names no file. Through a pipe or a
// file these read exactly as input.h does.
#ifndef VELMORA_LINE_ANSWER_H_
#define VELMORA_LINE_ANSWER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "input.h"

namespace velmora {

// What a text screen's word may be followed by on its line.
enum class AfterWord {
  kNothing,  // the saw-tooth screen: the rest of the line is let go
  kKey,      // a Caesar screen: a whole number that follows is its key
};

// Reads a text screen's word into buffer[0..size), as input.h's ReadWord.
// At a terminal, the rest of its line is kept only where `after` is kKey
// and it begins with a whole number (an optional sign and digits, then a
// blank or the line end); otherwise it is let go, and said. A word cut at
// `size` characters, and characters that the alphabet lacks, read as `?`,
// are said too.
std::size_t ReadTextWord(char* buffer, std::size_t size, AfterWord after);

// Reads a Caesar key, as input.h's ReadKey. At a terminal, characters that
// follow the number directly ("3abc") are let go with the rest of the line,
// and said; answers after a blank stay for the next prompts.
bool ReadTextKey(std::int32_t& key);

// Reads a path answer, as input.h's ReadPath. At a terminal, where more
// words follow it on its line, the line is let go and `path->let_go` holds
// what was typed from the path to its end: it names no file. False when
// the input ended before a path.
bool ReadPathAlone(PathRead* path);

// `text` without the whitespace around it.
std::string_view Trimmed(std::string_view text);

// Whether `text` begins with a whole number: an optional sign and digits,
// then whitespace or its end.
bool BeginsWithWholeNumber(std::string_view text);

}  // namespace velmora

#endif  // VELMORA_LINE_ANSWER_H_
