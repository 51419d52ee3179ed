// Fuzz target: the path-answer reader. Any line is read without going past
// it; and any name, written as a person may type it (in double quotes, in
// single quotes, or with backslashes, each where the name allows it) and
// followed by more answers, reads back exactly as that name, the answers
// after it left for the next prompt. Through the console's input a name
// over the limit is never shortened to one within it.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "console.h"
#include "input.h"
#include "path_answer.h"

namespace velmora {
namespace {

[[noreturn]] void Broken(const char* promise) {
  __builtin_trap();
  static_cast<void>(promise);
}

// Reads `typed` as a path answer and wants `name`, with `taken` characters
// of the line taken.
void ExpectReadsAs(const std::string& typed, const std::string& name,
                   const PathSyntax& syntax) {
  const PathAnswer read = ParsePathAnswer(typed + " 7\n", true, syntax);
  if (read.path != name) Broken("a name typed reads back as itself");
  if (read.taken != typed.size()) Broken("the next answer is left whole");
}

// `name` behind a backslash where escapes are read, if it can be typed so.
bool Escaped(const std::string& name, std::string* typed) {
  typed->clear();
  for (const char c : name) {
    if (c == '\n' || (IsWhitespace(c) && c != ' ' && c != '\t')) return false;
    if (IsEscapedInPaths(c)) *typed += '\\';
    *typed += c;
  }
  return !name.empty();
}

void CheckName(const std::string& name, const PathSyntax& syntax) {
  if (name.find('\n') != std::string::npos) return;
  if (name.find('"') == std::string::npos) {
    ExpectReadsAs('"' + name + '"', name, syntax);
  }
  if (syntax.single_quotes && name.find('\'') == std::string::npos) {
    ExpectReadsAs('\'' + name + '\'', name, syntax);
  }
  std::string typed;
  if (syntax.backslash_escapes && Escaped(name, &typed)) {
    ExpectReadsAs(typed, name, syntax);
  }
}

// Through the console's input: a quoted name of more than 199 characters
// is never read as one of 199 or fewer.
void CheckNeverShortened(const std::string& name) {
  if (name.find('"') != std::string::npos ||
      name.find('\n') != std::string::npos) {
    return;
  }
  std::istringstream in("\"" + name + "\" 7\n");
  std::ostringstream out;
  UseConsoleStreams(in, out);
  PathRead read;
  if (!ReadPath(&read)) Broken("a path is read");
  if (name.size() > 199 && read.length <= 199) Broken("never shortened");
  if (name.size() <= 199 && read.name != name) Broken("read as typed");
}

}  // namespace
}  // namespace velmora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace velmora;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (const PathSyntax& syntax : {kPosixPathSyntax, kWindowsPathSyntax}) {
    for (const bool ends_line : {true, false}) {
      const PathAnswer read = ParsePathAnswer(bytes, ends_line, syntax);
      if (read.taken > bytes.size()) Broken("nothing read past the line");
    }
    CheckName(bytes, syntax);
  }
  CheckNeverShortened(bytes);
  // Names past the limit, as long as the input makes them.
  if (!bytes.empty() && bytes.size() < 64) {
    std::string longer;
    while (longer.size() < 300) longer += bytes;
    CheckNeverShortened(longer);
  }
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }
