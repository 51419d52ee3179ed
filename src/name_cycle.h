// Tab completion of a path answer as the Windows command processor does
// it: the name being typed is replaced by the first file or folder name
// that begins with it, in alphabetical order and without regard to case;
// each further Tab writes the next, Shift+Tab the one before, round the
// names. A folder gets its "\", and a path that holds a blank is written in
// double quotes, so that every name written opens the file it names.
#ifndef VELMORA_NAME_CYCLE_H_
#define VELMORA_NAME_CYCLE_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "file_system.h"
#include "status.h"

namespace velmora {

// A name in a folder, with the key it is compared by: its characters as
// the system compares names without regard to case (Windows: upper case).
struct CycleName {
  std::string name;
  std::string key;
  bool folder = false;
};

// What separates a typed path's folders where it is read: "\", "/", and
// the ":" after a drive (path_names.h's Folder).
inline constexpr std::string_view kWindowsSeparators = "\\/:";

// The names written in turn at one place of a line.
struct NameCycle {
  std::string typed;             // the line before the cursor, as typed
  std::string head;              // the line before the path, kept as typed
  std::string folder;            // the path's folder part, as typed
  std::vector<CycleName> names;  // the names that fit, in order
  std::size_t at = 0;            // the one written now
};

// Starts a cycle for the path typed before the cursor of `before_cursor`
// over `entries`, the names in its folder: those whose key begins with
// `prefix_key` (the key of the name typed past the folder part), in the
// order of their keys; `backwards` (Shift+Tab) starts from the last.
// Without a name that fits, `names` is empty.
NameCycle StartCycle(std::string_view before_cursor,
                     std::vector<CycleName> entries,
                     std::string_view prefix_key, bool backwards);

// A name's key: its characters as the system compares names without
// regard to case.
using NameKey = std::function<std::string(std::string_view)>;

// Starts a cycle, as StartCycle does, over the names in the typed path's
// folder as `files` lists them, keyed by `key`. A listing that fails starts
// a cycle without names, and `*listing` says why.
NameCycle CycleFrom(FileSystem& files, std::string_view before_cursor,
                    const NameKey& key, bool backwards, Status* listing);

// The text before the cursor with the cycle's name written in place of
// the path typed; as typed where no name fits.
std::string CycleText(const NameCycle& cycle);

// Moves to the next name, or with `backwards` to the one before, round the
// names.
void StepCycle(NameCycle* cycle, bool backwards);

}  // namespace velmora

#endif  // VELMORA_NAME_CYCLE_H_
