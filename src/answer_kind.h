// The kinds of answer that the screens read, each its own way, from the
// one input that every answer shares.
#ifndef VELMORA_ANSWER_KIND_H_
#define VELMORA_ANSWER_KIND_H_

namespace velmora {

enum class AnswerKind {
  kNumber,  // a menu choice or a key
  kWord,    // a text screen's word, made of bytes
  kPath,    // a file's path
  kLine,    // a question's answer, a whole line, which no history keeps
};

}  // namespace velmora

#endif  // VELMORA_ANSWER_KIND_H_
