/*
 * Turns the text before a cursor into a ring of matching names. CycleFrom lists the typed folder
 * and keys its entries, and StartCycle filters and sorts them. After that StepCycle moves only the
 * index `at` and CycleText rebuilds the text from the stored parts, so further steps don't list
 * the folder again.
 */
#include "name_cycle.h"

#include <algorithm>

#include "path_answer.h"
#include "path_names.h"

namespace velmora {

NameCycle StartCycle(std::string_view before_cursor,
                     std::vector<CycleName> entries,
                     std::string_view prefix_key, bool backwards) {
  const TypedPath typed = PathBeforeCursor(before_cursor, kWindowsPathSyntax);
  NameCycle cycle;
  cycle.typed = std::string(before_cursor);
  cycle.head = std::string(before_cursor.substr(0, typed.start));
  cycle.folder = Folder(typed.name, kWindowsSeparators);
  for (CycleName& entry : entries) {
    if (entry.name == "." || entry.name == "..") continue;
    // A key shorter than the prefix compares unequal and is dropped; an empty prefix keeps every
    // name.
    if (entry.key.compare(0, prefix_key.size(), prefix_key) != 0) continue;
    cycle.names.push_back(std::move(entry));
  }
  std::sort(cycle.names.begin(), cycle.names.end(),
            [](const CycleName& a, const CycleName& b) {
              // Names with equal keys, such as those differing only in case, fall back to the name
              // itself, so their order is fixed.
              return a.key != b.key ? a.key < b.key : a.name < b.name;
            });
  if (backwards && !cycle.names.empty()) cycle.at = cycle.names.size() - 1;
  return cycle;
}

NameCycle CycleFrom(FileSystem& files, std::string_view before_cursor,
                    const NameKey& key, bool backwards, Status* listing) {
  const TypedPath typed = PathBeforeCursor(before_cursor, kWindowsPathSyntax);
  const std::string folder = Folder(typed.name, kWindowsSeparators);
  // With `src\ma` typed, the folder is `src\` and the prefix `ma`.
  const std::string_view prefix =
      std::string_view(typed.name).substr(folder.size());
  // Every name in the folder: the cycle keeps those whose key fits, as
  // the system compares names without regard to case.
  std::vector<FolderEntry> entries;
  *listing = files.ListFolder(folder.c_str(), "", &entries);
  std::vector<CycleName> names;
  if (listing->ok()) {
    for (FolderEntry& entry : entries) {
      // The key is taken first, because the next statement moves the name away.
      std::string entry_key = key(entry.name);
      names.push_back(
          {std::move(entry.name), std::move(entry_key), entry.folder});
    }
  }
  return StartCycle(before_cursor, std::move(names), key(prefix), backwards);
}

std::string CycleText(const NameCycle& cycle) {
  if (cycle.names.empty()) return cycle.typed;
  const CycleName& name = cycle.names[cycle.at];
  std::string path = cycle.folder + name.name;
  if (name.folder) path += '\\';
  // In quotes where a character of it would end a path answer's word: a
  // blank, and any other whitespace the answer reads so.
  const bool quoted = std::any_of(path.begin(), path.end(),
                                  [](char c) { return IsWhitespace(c); });
  return quoted ? cycle.head + '"' + path + '"' : cycle.head + path;
}

void StepCycle(NameCycle* cycle, bool backwards) {
  const std::size_t count = cycle->names.size();
  if (count == 0) return;
  // Adding count first keeps the unsigned index from wrapping below zero: with 3 names, back from
  // 0 gives (0 + 3 - 1) % 3 = 2.
  cycle->at =
      backwards ? (cycle->at + count - 1) % count : (cycle->at + 1) % count;
}

}  // namespace velmora
