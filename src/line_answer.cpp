/*
 * Wraps the word, key and path readers so that leftovers on a typed line cannot answer the next
 * prompt. Each function first lets the plain reader take its answer, then, only at a terminal,
 * inspects what remains on the line and either keeps it or discards it.
 */
#include "line_answer.h"

#include <string>

#include "path_answer.h"
#include "writer.h"

namespace velmora {

namespace {

// Lets go of what is left of the line typed, saying what it held after
// `said`.
void LetGoOfRestOfLine(std::string_view said) {
  const std::string_view rest = Trimmed(RestOfTypedLine());
  // Blanks alone go unannounced, but the line is still discarded below, its end included.
  if (!rest.empty()) WriteErrorLine(std::string(said) + ShownOnError(rest));
  DiscardRestOfTypedLine();
}

}  // namespace

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsWhitespace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsWhitespace(text.back())) text.remove_suffix(1);
  return text;
}

bool BeginsWithWholeNumber(std::string_view text) {
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  const std::size_t digits = at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  // At least one digit is needed: for "-", `at` and `digits` are both 1, so it fails. "3abc" stops
  // at 'a' and fails too.
  return at > digits && (at == text.size() || IsWhitespace(text[at]));
}

std::size_t ReadTextWord(char* buffer, std::size_t size, AfterWord after) {
  if (!InputIsTerminal()) return ReadWord(buffer, size);
  std::string lacking;
  const std::size_t length = ReadWord(buffer, size, &lacking);
  if (length == 0) return length;
  if (!lacking.empty()) {
    WriteErrorLine(
        "velmora : ces caracteres ne peuvent pas etre chiffres et sont lus "
        "comme ? : " +
        ShownOnError(lacking));
  }
  // The length counts characters past the buffer, so 101 typed for a size of 100 returns 101:
  // callers must bound it before indexing.
  if (length > size) {
    WriteErrorLine("velmora : mot coupe a " + std::to_string(size) +
                   " caracteres");
  }
  const std::string_view rest = Trimmed(RestOfTypedLine());
  // After "Bonjour 3" a kKey caller keeps " 3" for ReadTextKey. An empty rest is no number, so the
  // bare line end goes too.
  if (after != AfterWord::kKey || !BeginsWithWholeNumber(rest)) {
    LetGoOfRestOfLine(
        "velmora : un seul mot est lu, le reste de la ligne est ignore : ");
  }
  return length;
}

bool ReadTextKey(std::int32_t& key) {
  if (!ReadKey(key)) return false;
  const std::string_view rest = RestOfTypedLine();
  if (InputIsTerminal() && !rest.empty() && !IsWhitespace(rest.front())) {
    LetGoOfRestOfLine("velmora : la cle lue est " + std::to_string(key) +
                      ", le reste est ignore : ");
  }
  return true;
}

bool ReadPathAlone(PathRead* path) {
  if (!ReadPath(path)) return false;
  if (InputIsTerminal() && path->more_words) {
    // Built from `typed`, not `name`, so quotes survive: "a b" c is shown as entered.
    path->let_go =
        std::string(Trimmed(path->typed + std::string(RestOfTypedLine())));
    DiscardRestOfTypedLine();
  }
  return true;
}

}  // namespace velmora
