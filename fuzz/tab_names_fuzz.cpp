// Fuzz target: Tab's name rules on both platforms. Over any folder of names
// and anything typed before the cursor, the name that Tab writes in place
// of what was typed reads back, as a path answer, as the file it names.
#include <cstdint>
#include <string>
#include <vector>

#include "name_cycle.h"
#include "path_answer.h"
#include "path_completion.h"
#include "path_names.h"

namespace velmora {
namespace {

[[noreturn]] void Broken() { __builtin_trap(); }

// The input: what is typed before the cursor, then the names in its folder,
// each after a zero byte.
struct Case {
  std::string typed;
  std::vector<std::string> names;
};

Case Split(const std::string& bytes) {
  Case split;
  std::size_t end = bytes.find('\0');
  split.typed = bytes.substr(0, end);
  while (end != std::string::npos) {
    const std::size_t start = end + 1;
    end = bytes.find('\0', start);
    const std::string name = bytes.substr(start, end - start);
    if (!name.empty() && name.find('/') == std::string::npos) {
      split.names.push_back(name);
    }
  }
  return split;
}

// POSIX: a unique name completed, with the quote it is typed in closed
// after a folder, reads back as that name.
void CheckPosix(const Case& c) {
  if (c.typed.find('\n') != std::string::npos) return;
  const TypedPath typed = PathBeforeCursor(c.typed, kPosixPathSyntax);
  std::vector<FolderEntry> entries;
  for (std::size_t i = 0; i < c.names.size(); ++i) {
    entries.push_back({c.names[i], i % 2 == 1});
  }
  const Completion completion = Complete(typed, entries, kPosixPathSyntax);
  if (completion.insert.empty() || !completion.choices.empty()) return;
  const bool open = typed.quote != '\0' && completion.insert.back() == '/';
  const std::string word = c.typed.substr(typed.start) + completion.insert +
                           (open ? std::string(1, typed.quote) : "");
  const PathAnswer read = ParsePathAnswer(word + "\n", true, kPosixPathSyntax);
  // The folder typed, then one of its names, a folder's with its "/".
  const std::string folder = Folder(typed.name, kCompletedSeparators);
  if (read.path.compare(0, folder.size(), folder) != 0) Broken();
  std::string named = read.path.substr(folder.size());
  const bool as_folder = !named.empty() && named.back() == '/';
  if (as_folder) named.pop_back();
  bool found = false;
  for (const FolderEntry& entry : entries) {
    found = found || (entry.name == named && entry.folder == as_folder);
  }
  if (!found) Broken();
}

// Windows: every name of the cycle written reads back as that name. Names
// Windows cannot hold (a double quote, a control character) are left out.
void CheckWindows(const Case& c) {
  std::vector<CycleName> entries;
  for (std::size_t i = 0; i < c.names.size(); ++i) {
    const std::string& name = c.names[i];
    bool windows = true;
    for (const char ch : name) {
      if (ch == '"' || static_cast<unsigned char>(ch) < 0x20 || ch == '\\' ||
          ch == ':') {
        windows = false;
      }
    }
    if (windows) entries.push_back({name, name, i % 2 == 1});
  }
  if (c.typed.find('\n') != std::string::npos) return;
  const TypedPath typed = PathBeforeCursor(c.typed, kWindowsPathSyntax);
  const std::string folder = Folder(typed.name, kWindowsSeparators);
  NameCycle cycle =
      StartCycle(c.typed, entries, typed.name.substr(folder.size()), false);
  for (std::size_t turn = 0; turn < cycle.names.size(); ++turn) {
    const CycleName& name = cycle.names[cycle.at];
    const std::string written = CycleText(cycle);
    const TypedPath read = PathBeforeCursor(written, kWindowsPathSyntax);
    if (read.name != folder + name.name + (name.folder ? "\\" : "")) Broken();
    StepCycle(&cycle, false);
  }
}

}  // namespace
}  // namespace velmora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace velmora;
  const Case c = Split(std::string(reinterpret_cast<const char*>(data), size));
  CheckPosix(c);
  CheckWindows(c);
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }
