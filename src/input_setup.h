// How a run's answers are read: where they come from and how they are
// typed. The console sets it up; input.h's BeginInput takes it.
#ifndef VELMORA_INPUT_SETUP_H_
#define VELMORA_INPUT_SETUP_H_

#include <iosfwd>
#include <optional>

#include "alphabet.h"
#include "path_answer.h"

namespace velmora {

class FileSystem;

struct InputSetup {
  // Where answers come from: standard input, or in tests a stream, read a
  // line at a time as a terminal gives it.
  std::streambuf* stream = nullptr;
  bool is_terminal = false;   // standard input is a terminal
  bool line_editing = false;  // typed with the line editor (line_editor.h)
  // Where the editor's Tab lists folders, and a path's "~" finds home
  // folders.
  FileSystem* files = nullptr;
  PathSyntax path_syntax;
  // Where words are typed as characters: the alphabet that gives back the
  // bytes they stand for. Empty: a word's bytes are taken as typed.
  std::optional<Alphabet> word_alphabet;
  unsigned word_code_page = 0;  // the code page of that alphabet
  // Answers come as Unicode characters, held in UTF-8 (the Windows
  // console): a path names its file by the characters typed. Otherwise a
  // path's bytes are read as the platform takes bytes from a pipe.
  bool unicode = false;
};

}  // namespace velmora

#endif  // VELMORA_INPUT_SETUP_H_
